// The command-line answers that need no terminal: `--version` and `--help` print and end without
// touching the terminal or any file.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace {

using LauncherRun = testing_support::ShellRun;

// Runs the launcher in `directory` with standard input from /dev/null and its output to a pipe.
LauncherRun runLauncher(const std::filesystem::path& directory, const std::string& arguments,
                        const std::string& environment = {}) {
    return testing_support::runShell("cd " + testing_support::quoted(directory) + " && " + environment +
                                     " '" VARNOK_BINARY "' " + arguments + " </dev/null");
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

TEST(CommandLine, HelpPrintsTheUsageInThePlayersLanguageAndTouchesNoFile) {
    const testing_support::TempDir game;
    const testing_support::TempDir home;
    const std::string quietHome = "HOME='" + home.path().string() + "' XDG_CONFIG_HOME= XDG_STATE_HOME=";
    struct Case {
        std::string environment;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"LC_ALL=C.UTF-8",
         {"Usage: varnok", "Ctrl+C ends Varnok", "/.config/varnok/game",
          "/.config/varnok/dosdevices/d:", "/.local/state/varnok/dosbox.log", "130 Ctrl+C",
          "DOSBox Staging, DOSBox-X or DOSBox", "VARNOK_EMULATOR", "/.config/varnok/varnok.conf chooses one"}},
        {"LC_ALL=C.UTF-8 LANGUAGE=de",
         {"Aufruf: varnok", "Strg+C beendet Varnok", "Rückgabewert", "VARNOK_EMULATOR", "/.config/varnok/varnok.conf"}},
    };
    for (const Case& c : cases) {
        const LauncherRun run = runLauncher(game.path(), "--help", quietHome + " " + c.environment);
        EXPECT_EQ(run.status, 0) << c.environment;
        for (const auto& text : c.shown)
            EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
        EXPECT_EQ(run.output.find("\x1b"), std::string::npos) << "no terminal sequence";
    }
    EXPECT_TRUE(std::filesystem::is_empty(game.path()));
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

// An answer that cannot be written (here to a full disk) is no success.
TEST(CommandLine, AnAnswerThatCannotBeWrittenEndsWithAFailure) {
    const testing_support::TempDir game;
    for (const char* arguments : {"--help >/dev/full", "--version >/dev/full"}) {
        const LauncherRun run = runLauncher(game.path(), arguments);
        EXPECT_EQ(run.status, 1) << arguments;
    }
    EXPECT_TRUE(std::filesystem::is_empty(game.path()));
}

TEST(CommandLine, HelpAmongOtherArgumentsGoesToTheGame) {
    const testing_support::TempDir game;
    const LauncherRun run = runLauncher(game.path(), "--help extra");
    EXPECT_EQ(run.output.find("Usage:"), std::string::npos) << run.output;
    EXPECT_EQ(run.status, 1) << "no game here";
}

} // namespace
