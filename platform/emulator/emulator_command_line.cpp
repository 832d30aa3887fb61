// The emulator's commands, and the names and paths that cannot be put to it safely.
#include "platform/emulator/emulator_command_line.h"

#include <string_view>

namespace platform {

namespace fs = std::filesystem;

namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Text as the emulator's batch processor reads it back: "%%" stands for one "%", a lone one
// would start the name of a variable.
std::string batchText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

// A host path the emulator can take between double quotes: inside them blanks, & | ; < > and
// the like are plain characters, and only a double quote or a line break could end the
// argument or the command.
bool fitsHostPath(const fs::path& path) {
    const std::string text = path.string();
    if (!path.is_absolute() || text.size() > maximumEmulatorPathLength) return false;
    for (const char c : text) {
        if (c == '"' || isControl(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// A DOS name component in 8.3 form that the emulator's command interpreter reads as one plain
// word and finds under the same name: the host spells names in UTF-8 where the launcher holds
// code page 437, so only ASCII is the same name on both sides, and a longer host name has
// another short name in the emulator.
bool fitsDosComponent(std::string_view component) {
    static constexpr std::string_view refused = "\"*+,./:;<=>?[\\]|";
    const auto point = component.find('.');
    const std::string_view base = component.substr(0, point);
    const std::string_view extension =
        point == std::string_view::npos ? std::string_view{} : component.substr(point + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    for (const std::string_view part : {base, extension}) {
        for (const char c : part) {
            const auto u = static_cast<unsigned char>(c);
            if (u <= 0x20 || u >= 0x7F || refused.find(c) != std::string_view::npos) return false;
        }
    }
    return true;
}

// A word of the program's command line: blanks are the separators DOS's command line has
// anyway; redirections and quotes would change what is run.
bool fitsArgument(std::string_view argument) {
    for (const char c : argument) {
        if (isControl(static_cast<unsigned char>(c)) || c == '"' || c == '<' || c == '>' || c == '|') return false;
    }
    return true;
}

bool fitsDosPath(const std::vector<std::string>& components) {
    for (const auto& component : components) {
        if (!fitsDosComponent(component)) return false;
    }
    return true;
}

// "\GAMES\MENUE.EXE", "\" for the root; the components have passed fitsDosComponent.
std::string dosPath(const std::vector<std::string>& components) {
    std::string out;
    for (const auto& component : components) out += "\\" + component;
    return out.empty() ? "\\" : out;
}

} // namespace

EmulatorCommandLine emulatorCommandLine(const EmulatorRun& run) {
    std::vector<std::string> commands;
    bool currentDriveGiven = false;
    bool programDriveGiven = false;
    for (const auto& drive : run.drives) {
        // Z: holds the emulator's own programs (MOUNT among them) and cannot be replaced.
        if (drive.letter < 'A' || drive.letter >= 'Z') continue;
        if (!fitsHostPath(drive.root)) return {{}, true};
        std::string mount = "MOUNT " + std::string(1, drive.letter) + " \"" + batchText(drive.root.string()) + "\"";
        // DOS's floppy drives: the emulator then reports a medium's change as a floppy drive does.
        if (drive.letter == 'A' || drive.letter == 'B') mount += " -t floppy";
        commands.push_back(std::move(mount));
        currentDriveGiven = currentDriveGiven || drive.letter == run.currentDrive;
        programDriveGiven = programDriveGiven || drive.letter == run.program.drive;
    }
    if (!currentDriveGiven || !programDriveGiven) return {{}, true};
    if (!fitsDosPath(run.currentDirectory) || !fitsDosPath(run.program.components) || run.program.components.empty())
        return {{}, true};

    std::string tail;
    for (const auto& argument : run.arguments) {
        if (!fitsArgument(argument)) return {{}, true};
        tail += " " + argument;
    }
    if (tail.size() > maximumCommandTail) return {{}, true};

    commands.push_back(std::string(1, run.currentDrive) + ":");
    if (!run.currentDirectory.empty()) commands.push_back("CD " + batchText(dosPath(run.currentDirectory)));
    commands.push_back(batchText(std::string(1, run.program.drive) + ":" + dosPath(run.program.components) + tail));
    commands.push_back("EXIT");
    if (commands.size() > maximumEmulatorCommands) return {{}, true};

    EmulatorCommandLine line;
    for (auto& command : commands) {
        line.arguments.push_back("-c");
        line.arguments.push_back(std::move(command));
    }
    return line;
}

} // namespace platform
