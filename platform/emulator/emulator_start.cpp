// The emulator found, its sandbox's folders, its configuration file and its whole command.
#include "platform/emulator/emulator_start.h"

#include "platform/emulator/emulator_invocation.h"
#include "platform/host/text_case.h"

#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The game directory's own emulator settings, in any case: dosbox.conf, DOSBOX.CONF ...; empty
// when there are none.
fs::path gameConfigFile(const fs::path& gameDirectory) {
    std::error_code ec;
    for (fs::directory_iterator it(gameDirectory, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (host::asciiLowered(it->path().filename().string()) == "dosbox.conf" && it->is_regular_file(typeError))
            return it->path();
    }
    return {};
}

// Where the links of `path` lead; `path` itself when it cannot be resolved.
fs::path resolved(const fs::path& path) {
    std::error_code ec;
    fs::path target = fs::canonical(path, ec);
    return ec ? path : target;
}

Failure cannotStart(HostCause cause) { return {FailureNumber::fileNotFound, std::move(cause)}; }

// The folders the emulator must see: the game directory's and every drive's it mounts.
std::vector<fs::path> foldersOf(const EmulatorRun& run) {
    std::vector<fs::path> folders;
    if (!run.gameDirectory.empty()) folders.push_back(run.gameDirectory);
    for (const auto& drive : run.drives) {
        if (drive.letter >= 'A' && drive.letter < 'Z') folders.push_back(drive.root);
    }
    return folders;
}

} // namespace

FailureOr<EmulatorStart> emulatorStart(EmulatorRun run, const EmulatorSettings& settings) {
    const std::string program = run.programFile.string();
    if (!settings.display) return cannotStart(NoDisplay{program});
    const auto emulator = findEmulator(settings.choice, hostEmulatorLookup(settings.places, settings.findProgram));
    if (!emulator && settings.choice.empty()) return cannotStart(EmulatorMissing{program});
    if (!emulator) return cannotStart(ChosenEmulatorMissing{settings.choice, settings.choiceSource});

    // A sandbox sees the folders it is given, and no link out of them: the mounts and the shared
    // folders name where the links lead (a drive link in the home to a stick under /media).
    if (emulator->installation != EmulatorInstallation::native) {
        for (auto& drive : run.drives) drive.root = resolved(drive.root);
        run.gameDirectory = resolved(run.gameDirectory);
    }
    const EmulatorCommandLine line = emulatorCommandLine(run);
    if (line.unfit) return cannotStart(EmulatorUnfit{program});
    // The home resolved too, as the folders are (on some systems /home is a link to /var/home).
    const EmulatorInvocation invocation = emulatorInvocation(
        *emulator, line.arguments, gameConfigFile(run.gameDirectory), foldersOf(run), resolved(settings.home));
    if (invocation.refused()) {
        std::string title(emulatorTitle(emulator->kind));
        std::string folder = invocation.hiddenFolder.string();
        if (emulator->installation == EmulatorInstallation::snap)
            return cannotStart(SnapCannotRead{std::move(title), std::move(folder)});
        return cannotStart(FlatpakCannotShare{std::move(title), std::move(folder)});
    }
    return EmulatorStart{*emulator, invocation.argv};
}

} // namespace platform
