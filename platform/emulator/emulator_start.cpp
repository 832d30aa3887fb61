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

// Every sandbox has a /dev/null of its own: the file that holds nothing, for DOSBox.
const fs::path sandboxEmptyFile = "/dev/null";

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

Failure missing(const EmulatorSettings& settings, const std::string& program) {
    if (settings.choice.empty()) return cannotStart(EmulatorMissing{program});
    return cannotStart(ChosenEmulatorMissing{settings.choice, settings.choiceSource});
}

bool answers(const DisplaySocket& socket) { return socketAnswers(socket); }

} // namespace

std::optional<Emulator> settledEmulator(const EmulatorSettings& settings) {
    if (settings.found) return settings.found;
    return findEmulator(settings.choice, hostEmulatorLookup(settings.places, settings.findProgram));
}

FailureOr<EmulatorWindow> emulatorWindow(const EmulatorSettings& settings, const fs::path& programFile) {
    const std::string program = programFile.string();
    const DisplayNames names = hostDisplayNames(settings.display);
    if (!namesADisplay(names)) return cannotStart(NoDisplay{program});
    const auto emulator = settledEmulator(settings);
    if (!emulator) return missing(settings, program);
    const WindowDisplay display = windowDisplay(*emulator, names, answers);
    if (!display.answers) return cannotStart(DisplayNotAnswering{program, display.looked});
    return EmulatorWindow{*emulator, display.videoDriver};
}

FailureOr<std::optional<Emulator>> provenEmulator(const EmulatorSettings& settings, const fs::path& programFile) {
    const std::string program = programFile.string();
    const DisplayNames names = hostDisplayNames(settings.display);
    if (settings.found || !namesADisplay(names)) {
        auto window = emulatorWindow(settings, programFile);
        if (window.failed()) return window.failure();
        return std::optional<Emulator>(window->emulator);
    }
    const auto possible = possibleEmulators(settings.choice, hostEmulatorLookup(settings.places, settings.findProgram));
    if (possible.empty()) return missing(settings, program);
    // Each socket is asked once, whichever emulators would use it.
    std::vector<std::pair<DisplaySocket, bool>> asked;
    auto answersOnce = [&](const DisplaySocket& socket) {
        for (const auto& [known, answer] : asked)
            if (known == socket) return answer;
        return asked.emplace_back(socket, answers(socket)).second;
    };
    const WindowDisplay display = windowDisplay(possible.front(), names, answersOnce);
    for (const Emulator& other : possible) {
        // Where the answer changes what the display allows (DOSBox opens no window on Wayland),
        // the `dosbox` is asked now.
        if (windowDisplay(other, names, answersOnce).answers == display.answers) continue;
        auto window = emulatorWindow(settings, programFile);
        if (window.failed()) return window.failure();
        return std::optional<Emulator>(window->emulator);
    }
    if (!display.answers) return cannotStart(DisplayNotAnswering{program, display.looked});
    if (possible.size() == 1) return std::optional<Emulator>(possible.front());
    return std::optional<Emulator>();
}

FailureOr<EmulatorStart> emulatorStart(EmulatorRun run, const EmulatorSettings& settings) {
    auto window = emulatorWindow(settings, run.programFile);
    if (window.failed()) return window.failure();
    const Emulator& emulator = window->emulator;
    const std::string program = run.programFile.string();

    EmulatorStart start{emulator, {}, {}};
    const fs::path gameFile = gameConfigFile(emulator.kind, run.gameDirectory);
    const fs::path playerFile = playerConfigFile(emulator, settings.home, settings.configHome);
    EmulatorConfiguration configuration;
    if (emulator.installation == EmulatorInstallation::native) {
        auto kept = inherited(run, gameFile, playerFile, start.inheritance);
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
        // The player's file lies in the sandbox's own folder of the home, which it always sees.
        if (!playerFile.empty()) configuration.playerFile = resolved(playerFile).string();
        configuration.gameFile = gameConfigFile(emulator.kind, run.gameDirectory).string();
        if (emulator.kind == EmulatorKind::dosbox && configuration.playerFile.empty() && configuration.gameFile.empty())
            configuration.emptyFile = sandboxEmptyFile.string();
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
