// Runs a host program for what it says: no shell, no terminal, a bounded wait. The launcher asks
// an emulator its version and Flatpak whether an app is installed this way.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::host {

struct ProgramOutput {
    int exitStatus = -1; // the program's exit status; -1 when it could not start, was killed or took too long
    std::string output;  // the first bytes of its standard output
};

// The longest a program run for its output may take; one that takes longer is killed.
inline constexpr std::chrono::milliseconds programOutputDeadline{3000};
// The most of its output that is kept.
inline constexpr std::size_t programOutputLimit = 4096;

// Runs `program` with `arguments` (argv[1] on) and the launcher's environment, its standard input
// /dev/null, its standard error discarded, and no other descriptor of the launcher's; waits until
// it ends or `deadline` has passed (then it is killed).
ProgramOutput runForOutput(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           std::chrono::milliseconds deadline = programOutputDeadline);

} // namespace platform::host
