// The command-line answers that need no terminal: `--version` prints and ends without touching
// the terminal or any file.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

struct LauncherRun {
    int status = -1;
    std::string output;
};

// Runs the launcher in `directory` with standard input from /dev/null and standard output to a pipe.
LauncherRun runLauncher(const std::filesystem::path& directory, const std::string& arguments) {
    LauncherRun run;
    const std::string command =
        "cd '" + directory.string() + "' && '" VARNOK_BINARY "' " + arguments + " </dev/null 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(CommandLine, VersionPrintsTheVersionAndTouchesNoFile) {
    const testing_support::TempDir game;
    const LauncherRun run = runLauncher(game.path(), "--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "varnok " VARNOK_VERSION "\n");
    EXPECT_TRUE(std::filesystem::is_empty(game.path()));
}

TEST(CommandLine, VersionAmongOtherArgumentsIsNotAnsweredHere) {
    // Any other arguments belong to the game program: the launcher starts (here it finds no
    // terminal and says so).
    const testing_support::TempDir game;
    const LauncherRun run = runLauncher(game.path(), "--version extra");
    EXPECT_NE(run.output, "varnok " VARNOK_VERSION "\n");
}

} // namespace
