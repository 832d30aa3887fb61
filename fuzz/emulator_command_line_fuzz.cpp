// Fuzzes the emulator's command line: the input builds a run (drives and their host paths, the
// current drive and directory, the program's DOS name, its arguments), each part up to a byte 0,
// the first bytes choosing letters and counts. The run is refused as unfit, or every name and
// path stays one argument of one command: a host path only inside its quotes and without one,
// no line break or other control character anywhere, every '%' doubled, no redirection or pipe
// outside quotes, no more commands than the emulator runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emulator/emulator_command_line.h"

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    unsigned byte() { return at < size ? data[at++] : 0; }
    std::string part() {
        std::string text;
        while (at < size && data[at] != 0) text += static_cast<char>(data[at++]);
        ++at;
        return text;
    }
    std::vector<std::string> parts(unsigned count) {
        std::vector<std::string> out;
        for (unsigned k = 0; k < count; ++k) out.push_back(part());
        return out;
    }
};

// What a command holds outside the double quotes of its host path.
std::string outsideQuotes(std::string_view command) {
    std::string out;
    bool quoted = false;
    for (const char c : command) {
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted) out += c;
    }
    if (quoted) std::abort(); // a quote left open
    return out;
}

void check(const std::string& command) {
    if (command.empty()) std::abort();
    for (const char c : command)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    for (std::size_t i = 0; i < command.size();) {
        if (command[i] != '%') {
            ++i;
            continue;
        }
        std::size_t run = 0;
        while (i < command.size() && command[i] == '%') ++run, ++i;
        if (run % 2 != 0) std::abort();
    }
    const std::string bare = outsideQuotes(command);
    std::size_t quotes = 0;
    for (const char c : command) quotes += c == '"';
    if (quotes != 0 && (quotes != 2 || !command.starts_with("MOUNT "))) std::abort();
    if (bare.find_first_of("<>|") != std::string::npos) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    platform::EmulatorRun run;
    const unsigned drives = in.byte() % 10;
    for (unsigned k = 0; k < drives; ++k) {
        const char letter = static_cast<char>('A' + in.byte() % 26);
        run.drives.push_back({letter, in.part()});
    }
    run.currentDrive = static_cast<char>('A' + in.byte() % 26);
    run.currentDirectory = in.parts(in.byte() % 5);
    run.program.drive = static_cast<char>('A' + in.byte() % 26);
    run.program.components = in.parts(1 + in.byte() % 4);
    run.arguments = in.parts(in.byte() % 6);

    const auto line = platform::emulatorCommandLine(run);
    if (line.unfit) {
        if (!line.arguments.empty()) std::abort();
        return 0;
    }
    if (line.arguments.empty() || line.arguments.size() % 2 != 0) std::abort();
    if (line.arguments.size() / 2 > platform::maximumEmulatorCommands) std::abort();
    for (std::size_t i = 0; i < line.arguments.size(); i += 2) {
        if (line.arguments[i] != "-c") std::abort();
        check(line.arguments[i + 1]);
    }
    if (line.arguments.back() != "EXIT") std::abort();
    return 0;
}
