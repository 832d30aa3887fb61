/*
 * Runs a shell command to its end and collects what it prints.
 */
#include "support/shell_run.h"

#include <sys/wait.h>

#include <cstdio>

namespace testing_support {

ShellRun runShell(const std::string& command) {
    ShellRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    // Reading up to the end of file before pclose keeps a command with much output from blocking
    // on a full pipe.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

} // namespace testing_support
