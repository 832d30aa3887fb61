// The two-second sleep of the drive notice in a real terminal: a key typed during it ends it at
// once and is the first key of the prompt; keys typed before it do not end it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "support/e2e_game.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing_support::E2eGame;
using testing_support::Program;
using testing_support::TerminalSession;
using testing_support::thisBuild;

const std::string prompt = "bitte geben sie ein andren Laufwerksbuchstaben an: ";

TEST(SleepKeys, AKeyDuringTheSleepEndsItAndIsTheFirstTypedCharacter) {
    E2eGame game{thisBuild()};
    game.writeSettings("0", "A:\\", "Auto"); // A: has no disk: the drive notice sleeps two seconds
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Fehler!"));
    const auto notice = std::chrono::steady_clock::now();
    session.pump(1000ms);
    EXPECT_FALSE(session.screenText().find(prompt) != std::string::npos) << "still asleep after one second";
    session.sendKeys("c");
    ASSERT_TRUE(session.waitForText(prompt + "c"));
    const auto woke = std::chrono::steady_clock::now() - notice;
    EXPECT_LT(woke, 1800ms) << "the key ended the sleep";
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("aktives Laufwerk: c:\\"));
    session.sendKeys("\x03");
}

TEST(SleepKeys, KeysTypedBeforeTheSleepDoNotEndItAndStayQueued) {
    E2eGame game{thisBuild()};
    game.writeSettings("0", "A:\\", "Auto");
    // The key must be in the terminal's input before the launcher starts: the shell waits on a
    // FIFO until the terminal has echoed it (a busy machine may hand typed bytes on late).
    const fs::path go = game.configHome() / "go";
    fs::create_directories(go.parent_path());
    ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
    Program program = game.program();
    program.args = {"-c", "read -r line < '" + go.string() + "'; exec '" + program.path.string() + "'"};
    program.path = "/bin/sh";
    TerminalSession session(program);
    session.sendKeys("d"); // typed before the notice appears
    ASSERT_TRUE(session.waitForText("d")) << "the terminal took the key";
    testing_support::writeFile(go, "go\n");
    ASSERT_TRUE(session.waitForText("Fehler!"));
    const auto notice = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.waitForText(prompt + "d"));
    EXPECT_GE(std::chrono::steady_clock::now() - notice, 1800ms) << "the whole sleep";
    session.sendKeys("\x03");
}

} // namespace
