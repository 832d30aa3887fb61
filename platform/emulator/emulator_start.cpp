// The emulator found with a display that answers, what it mounts and reads, and its whole command.
#include "platform/emulator/emulator_start.h"

#include "platform/emulator/display_check.h"
#include "platform/emulator/emulator_configuration.h"
#include "platform/emulator/emulator_display.h"
#include "platform/emulator/emulator_invocation.h"

#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Where the links of `path` lead; `path` itself when it cannot be resolved.
fs::path resolved(const fs::path& path) {
    std::error_code ec;
    fs::path target = fs::canonical(path, ec);
    return ec ? path : target;
}

Failure cannotStart(HostCause cause) { return {FailureNumber::fileNotFound, std::move(cause)}; }

bool mounted(const EmulatorDrive& drive) { return drive.letter >= 'A' && drive.letter < 'Z'; }

// The folders the emulator must see: the game directory's and every drive's it mounts.
std::vector<fs::path> foldersOf(const EmulatorRun& run) {
    std::vector<fs::path> folders;
    if (!run.gameDirectory.empty()) folders.push_back(run.gameDirectory);
    for (const auto& drive : run.drives) {
        if (mounted(drive)) folders.push_back(drive.root);
    }
    return folders;
}

// A native emulator's drives named by the folders it inherits, and its settings files: the
// player's by its own path, as the emulator would open it itself, the game's inherited.
FailureOr<EmulatorConfiguration> inherited(EmulatorRun& run, const fs::path& gameFile, const fs::path& playerFile,
                                           EmulatorInheritance& inheritance) {
    for (auto& drive : run.drives) {
        if (!mounted(drive)) continue;
        auto name = inheritance.keepFolder(drive.root);
        if (name.failed()) return name.failure();
        drive.root = name.value();
    }
    EmulatorConfiguration configuration;
    configuration.playerFile = playerFile.string();
    if (!gameFile.empty()) {
        auto name = inheritance.keepFile(gameFile);
        if (name.failed()) return name.failure();
        configuration.gameFile = name.value();
    }
    return configuration;
}

} // namespace

FailureOr<EmulatorWindow> emulatorWindow(const EmulatorSettings& settings, const fs::path& programFile) {
    const std::string program = programFile.string();
    if (!namesADisplay(settings.display)) return cannotStart(NoDisplay{program});
    const auto emulator =
        settings.found ? settings.found
                       : findEmulator(settings.choice, hostEmulatorLookup(settings.places, settings.findProgram));
    if (!emulator && settings.choice.empty()) return cannotStart(EmulatorMissing{program});
    if (!emulator) return cannotStart(ChosenEmulatorMissing{settings.choice, settings.choiceSource});
    const WindowDisplay display =
        windowDisplay(*emulator, settings.display, [](const DisplaySocket& socket) { return socketAnswers(socket); });
    if (!display.answers) return cannotStart(DisplayNotAnswering{program, display.looked});
    return EmulatorWindow{*emulator, display.videoDriver};
}

FailureOr<EmulatorStart> emulatorStart(EmulatorRun run, const EmulatorSettings& settings) {
    auto window = emulatorWindow(settings, run.programFile);
    if (window.failed()) return window.failure();
    const Emulator& emulator = window->emulator;
    const std::string program = run.programFile.string();

    EmulatorStart start{emulator, {}, {}};
    const fs::path gameFile = gameConfigFile(emulator.kind, run.gameDirectory);
    EmulatorConfiguration configuration;
    if (emulator.installation == EmulatorInstallation::native) {
        auto kept =
            inherited(run, gameFile, playerConfigFile(emulator, settings.home, settings.configHome), start.inheritance);
        if (kept.failed()) return kept.failure();
        configuration = kept.value();
        if (emulator.kind == EmulatorKind::dosbox && configuration.playerFile.empty() &&
            configuration.gameFile.empty()) {
            if (auto empty = start.inheritance.keepEmptyFile(); !empty.failed())
                configuration.emptyFile = empty.value();
        }
        if (!window->videoDriver.empty()) start.inheritance.setVariable("SDL_VIDEODRIVER", window->videoDriver);
    } else {
        // A sandbox sees the folders it is given, and no link out of them: the mounts and the
        // shared folders name where the links lead (a drive link in the home to a stick under /media).
        for (auto& drive : run.drives) drive.root = resolved(drive.root);
        run.gameDirectory = resolved(run.gameDirectory);
        configuration.gameFile = gameConfigFile(emulator.kind, run.gameDirectory).string();
    }
    const EmulatorCommandLine line = emulatorCommandLine(run);
    if (line.unfit) return cannotStart(EmulatorUnfit{program});
    // The home resolved too, as the folders are (on some systems /home is a link to /var/home).
    const EmulatorInvocation invocation =
        emulatorInvocation(emulator, line.arguments, configuration, foldersOf(run), resolved(settings.home));
    if (invocation.refused()) {
        std::string title(emulatorTitle(emulator.kind));
        std::string folder = invocation.hiddenFolder.string();
        if (emulator.installation == EmulatorInstallation::snap)
            return cannotStart(SnapCannotRead{std::move(title), std::move(folder)});
        return cannotStart(FlatpakCannotShare{std::move(title), std::move(folder)});
    }
    start.argv = invocation.argv;
    return start;
}

} // namespace platform
