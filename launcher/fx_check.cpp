// The check of the game's FX sound files, and the switch to speaker sound when one is bad.
#include <new>

#include "files/settings_files.h"
#include "launcher/flow.h"
#include "launcher/texts.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"

namespace launcher {
namespace {

constexpr const char* fxSoundFiles[] = {"Menue.snd", "Bigscore.snd"};
constexpr int fxCheckRetryLimit = 3;
// The most records the FX table is dimensioned for.
constexpr int fxTableLimit = 2184;

} // namespace

void Flow::resizeFxTable(int records) {
    if (records < 1 || records > fxTableLimit) platform::raiseFailure(platform::FailureNumber::indexOutOfRange);
    try {
        state_.fxTable.assign(static_cast<std::size_t>(records) + 1, FxRecord{});
    } catch (const std::bad_alloc&) {
        platform::raiseFailure(platform::FailureNumber::outOfMemory);
    }
}

void Flow::runFxChecks() {
    auto& console = services_.console;
    for (const std::string name : fxSoundFiles) {
        try {
            step([&] { resizeFxTable(500); });
            const FxFileCheck result = checkFxFile(name);
            if (result == FxFileCheck::empty) {
                console.setColor(12, 0);
                printAt(11, 20, texts::errorBanner);
                console.setColor(4, 0);
                printAt(12, 14, std::string(texts::fileWord) + name + std::string(texts::notFound));
                printAt(13, 14, texts::fxUnusable);
                speakerFallback();
            } else if (result == FxFileCheck::badMagic || result == FxFileCheck::badVersion) {
                console.setColor(12, 0);
                printAt(10, 20, texts::errorBanner);
                console.setColor(4, 0);
                printAt(11, 14, name + std::string(texts::wrongFormat));
                printAt(12, 14, texts::fileFormat);
                printAt(13, 14, texts::fxUnusable);
                speakerFallback();
            }
        } catch (const SkipFxFile&) {
            // The FX-failure notice has been shown for this file; the next one is checked.
        }
    }
}

Flow::FxFileCheck Flow::checkFxFile(const std::string& name) {
    auto& dos = services_.dos;
    // A missing file is created empty here (the game then plays speaker sound); once the real
    // one is back in another spelling, the empty one goes, as DOS would only ever have had one.
    dos.removeEmptyTwin(name);
    step([&] { dos.openFile(name, platform::OpenMode::binary, 1); });
    if (step([&] { return dos.fileLength(1); }) == 0) {
        step([&] { dos.closeFile(1); });
        return FxFileCheck::empty;
    }
    const std::string header = step([&] { return dos.readBytes(1, 4); });
    if (header[0] != 'S' || header[1] != 'L') {
        step([&] { dos.closeFile(1); });
        return FxFileCheck::badMagic;
    }
    if (header[2] != '1' || header[3] != '0') {
        step([&] { dos.closeFile(1); });
        return FxFileCheck::badVersion;
    }
    const std::string count = step([&] { return dos.readBytes(1, 2); });
    const auto records =
        static_cast<std::int16_t>(static_cast<unsigned char>(count[0]) | (static_cast<unsigned char>(count[1]) << 8));
    // A count the table cannot take marks a damaged file: it gets the wrong-format notice
    // instead of a failure with the file still open.
    if (records < 1 || records > fxTableLimit) {
        step([&] { dos.closeFile(1); });
        return FxFileCheck::badVersion;
    }
    step([&] { resizeFxTable(records); });
    for (int k = 1; k <= records; ++k) {
        const std::string record = step([&] { return dos.readBytes(1, 30); });
        std::copy(record.begin(), record.end(), state_.fxTable[static_cast<std::size_t>(k)].begin());
        step([&] { return dos.readBytes(1, 20); }); // the entry name, not needed here
    }
    step([&] { dos.closeFile(1); });
    return FxFileCheck::valid;
}

Ending Flow::fxFailureNotice() {
    auto& console = services_.console;
    console.setColor(12, 0);
    printAt(10, 20, texts::errorBanner);
    console.setColor(4, 0);
    printAt(11, 14, texts::fxFailure1);
    printAt(12, 14, texts::fxFailure2);
    printAt(13, 14, texts::fxFailure3);
    // A failure with the FX sound file still open ends that file's check: the file is closed
    // first, so that the speaker fallback finds channel 1 free. Only the FX sound file (the one
    // file opened for binary access) is closed; a sound setting file left open by a failed read
    // stays, and the fallback's failure on it names what went wrong.
    const bool fileWasOpen = services_.dos.channelMode(1) == platform::OpenMode::binary;
    if (fileWasOpen) step([&] { services_.dos.closeFile(1); }, places::fxFailureClose);
    speakerFallback();
    if (fileWasOpen || failures_.retriesOfFailedStep >= fxCheckRetryLimit) return Ending::skipFxFile;
    return Ending::retry;
}

void Flow::speakerFallback() {
    auto& console = services_.console;
    auto& dos = services_.dos;
    step([&] { state_.soundSetting = files::readSoundSetting(dos); }, places::speakerFallbackRead);
    playAlarm();
    if (state_.soundSetting == 2) {
        state_.soundSetting = 1;
        printAt(14, 24, texts::speakerSound);
        step([&] { files::writeSoundSetting(dos, state_.soundSetting); }, places::speakerFallbackWrite);
    }
    markClock();
    emptyKeyboard();
    console.waitForKeyUntil(state_.clockMarkMonotonic + std::chrono::seconds(5));
    state_.key = console.pollKey();
    console.setColor(15, 0);
    console.clearScreen();
    printAt(13, 30, texts::pleaseWait);
}

} // namespace launcher
