// A command run through /bin/sh for the tests that drive host tools (cmake, dpkg, man, the
// launcher with no terminal): its exit status and what it printed.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

struct ShellRun {
    int status = -1;    // the exit status; -1 when it did not exit (a signal) or did not start
    std::string output; // standard output and standard error together
};

ShellRun runShell(const std::string& command);

// `path` in single quotes for a command line (the tests' paths hold no quote).
std::string quoted(const std::filesystem::path& path);

} // namespace testing_support
