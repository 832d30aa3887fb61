// The settings file, the temporary files and the sound setting file.
#include "files/settings_files.h"

#include "files/line_records.h"
#include "platform/dos/dos.h"
#include "platform/host/failure.h"

namespace files {
namespace {

// All functions here share this channel, so one file must be closed before the next is opened.
constexpr int channel = 1;
// The settings in the game directory must outlive a power cut; the temp drive's files are made
// anew before every game.
constexpr auto settingsDurability = platform::Durability::flushed;

} // namespace

// The records carry no names, only their order, so asking for the temp drive reads the launch flag
// too. The target holds references: values land in the caller's variables, and those beyond
// `count` stay untouched.
void readSettings(platform::Dos& dos, int count, SettingsTarget target) {
    // The open stands outside the try because a failed open leaves no file to close.
    dos.openFile(settingsFileName, platform::OpenMode::input, channel);
    try {
        if (count >= 1) target.launchFlag = readNumberItem(dos, channel);
        if (count >= 2) target.tempDrive = readTextItem(dos, channel);
        if (count >= 3) target.startMode = readTextItem(dos, channel);
    } catch (const platform::Failure&) {
        dos.closeFile(channel);
        throw;
    }
    dos.closeFile(channel);
}

// The order of the records is the file format; the game program, for one, takes the second as its
// temp drive. readSettings goes no further than the third.
void writeSettings(platform::Dos& dos, std::int16_t launchFlag, std::string_view tempDrive,
                   std::string_view startMode) {
    dos.openFile(settingsFileName, platform::OpenMode::output, channel, settingsDurability);
    writeIntegerRecord(dos, channel, launchFlag);
    writeTextRecord(dos, channel, tempDrive);
    writeTextRecord(dos, channel, startMode);
    writeTextRecord(dos, channel, nameFieldText);
    writeIntegerRecord(dos, channel, 0);
    dos.closeFile(channel);
}

void writeSettingsShort(platform::Dos& dos, float launchFlag, std::string_view tempDrive, std::string_view startMode) {
    dos.openFile(settingsFileName, platform::OpenMode::output, channel, settingsDurability);
    // A whole flag gives the same text as the integer record of writeSettings: 1.0 is written as
    // 1.
    writeNumberRecord(dos, channel, launchFlag);
    writeTextRecord(dos, channel, tempDrive);
    writeTextRecord(dos, channel, startMode);
    dos.closeAllFiles();
}

void writeLevelRecord(platform::Dos& dos, std::string_view tempDrive) {
    // The name is simply appended, so tempDrive must bring its own trailing backslash, as in C:\.
    dos.openFile(std::string(tempDrive) + "Data.lab", platform::OpenMode::output, channel);
    writeTextRecord(dos, channel, levelText);
    dos.closeAllFiles();
}

// Writing and deleting both take their names from here, which keeps the two in step. `k` is not
// checked against the range.
std::string coinFileName(std::string_view tempDrive, int k) {
    return std::string(tempDrive) + "Muenze" + std::to_string(k) + ".lab";
}

void writeCoinFiles(platform::Dos& dos, std::string_view tempDrive) {
    for (int k = 1; k <= coinFileCount; ++k) {
        dos.openFile(coinFileName(tempDrive, k), platform::OpenMode::output, channel);
        // Each record is a 0 with CR LF, so a coin file is 300 bytes long. If a file fails, those
        // finished before it remain.
        for (int record = 0; record < coinFileRecords; ++record) writeIntegerRecord(dos, channel, 0);
        dos.closeFile(channel);
    }
}

void deleteTempFiles(platform::Dos& dos, std::string_view tempDrive) {
    for (int k = 1; k <= coinFileCount; ++k) dos.deleteFiles(coinFileName(tempDrive, k));
    dos.deleteFiles(std::string(tempDrive) + "data.lab");
    // The game program writes this marker as it ends, so this last step succeeds only after a game
    // has run to its end.
    dos.deleteFiles(std::string(tempDrive) + "ende.lab");
}

float readSoundSetting(platform::Dos& dos) {
    dos.openFile(soundSettingFileName, platform::OpenMode::input, channel);
    // The number is returned as read; whether it is one of the known settings is left to the
    // caller.
    const float value = readNumberItem(dos, channel);
    dos.closeFile(channel);
    return value;
}

void writeSoundSetting(platform::Dos& dos, float soundSetting) {
    dos.openFile(soundSettingFileName, platform::OpenMode::output, channel, settingsDurability);
    writeNumberRecord(dos, channel, soundSetting);
    dos.closeFile(channel);
}

} // namespace files
