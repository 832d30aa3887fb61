// The two-second sleep of the drive notice in a real terminal: a key typed during it ends it at
// once and is the first key of the prompt; keys typed before it do not end it.
#include <gtest/gtest.h>

#include <chrono>

#include "support/e2e_game.h"

namespace {

using namespace std::chrono_literals;
using testing_support::E2eGame;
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
    TerminalSession session(game.program());
    session.sendKeys("d"); // typed before the notice appears
    ASSERT_TRUE(session.waitForText("Fehler!"));
    const auto notice = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.waitForText(prompt + "d"));
    EXPECT_GE(std::chrono::steady_clock::now() - notice, 1800ms) << "the whole sleep";
    session.sendKeys("\x03");
}

} // namespace
