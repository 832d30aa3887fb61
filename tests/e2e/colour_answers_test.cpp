// The real launcher asks the terminal about its colours when terminfo and COLORTERM leave them
// open, draws at once with what it knows, and redraws in the better depth when an answer comes;
// the game then starts. A terminal whose description already says 256 colours is not asked.
#include "support/e2e_game.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::E2eGame;
using testing_support::Rgb;
using testing_support::TerminalSession;
using testing_support::thisBuild;
using testing_support::VtermScreen;

const std::string nameQuestion = "\x1b[>q";

TEST(ColourAnswers, AnAnswerAfterTheTitleRedrawsItIn24BitAndTheGameStarts) {
    E2eGame game{thisBuild()};
    TerminalSession session(game.program(std::nullopt, "xterm"));
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    // The questions went out once, before the device attributes request that ends them.
    const std::string& sent = session.received();
    ASSERT_NE(sent.find(nameQuestion), std::string::npos);
    EXPECT_LT(sent.find("\x1bP+q636f6c6f7273\x1b\\"), sent.find("\x1b[c"));
    EXPECT_LT(sent.find("\x1b]4;255;?\x1b\\"), sent.find("\x1b[c"));
    // Drawn at once in terminfo's eight colours: yellow is bold ANSI 3.
    EXPECT_EQ(session.cell(9, 35).fgIndex, 3);

    session.sendKeys("\x1bP>|XTerm(379)\x1b\\");
    ASSERT_TRUE(session.waitForScreen(
        [](const VtermScreen& s) {
            return !s.cell(9, 35).fgIndex && s.cell(9, 35).fg == Rgb{0xFF, 0xFF, 0x55};
        },
        testing_support::defaultTimeout, "the title in the VGA's yellow"));
    expectLine(session.screen(), {13, 25, "Enter --> Spiel starten", 15, 0});
    session.sendKeys("\r");
    EXPECT_TRUE(session.waitForText("Spiel zu Ende? Weiter mit Enter...")) << "no graphics notice";
}

TEST(ColourAnswers, ATerminalDescribedWith256ColoursIsNotAsked) {
    E2eGame game{thisBuild()};
    TerminalSession session(game.program(std::nullopt, "xterm-256color"));
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    EXPECT_EQ(session.received().find(nameQuestion), std::string::npos);
    EXPECT_EQ(session.received().find("\x1b]4;"), std::string::npos);
}

} // namespace
