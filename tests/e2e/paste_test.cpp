// A paste far larger than the key queue on the title screen: the keys are decoded as they come,
// at the same cost per byte however many wait, and the Enter after them starts the game.
#include "support/e2e_game.h"
#include "support/vterm_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using testing_support::E2eGame;
using testing_support::TerminalSession;
using testing_support::thisBuild;

TEST(Paste, TwoMebibytesOnTheTitleThenEnterStartsTheGame) {
    E2eGame game{thisBuild()};
    TerminalSession session(game.program());
    ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
    // The launcher takes the paste as fast as it decodes it: half a second in a release build,
    // about ten in a debug build under the sanitizers, where the default limit left no room for
    // a busy machine. A minute still ends a run whose decoding does not keep up.
    session.sendKeys(std::string(2 * 1024 * 1024, 'a'), std::chrono::minutes(1));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("Bitte Warten...")) << session.screen().dump();
    ASSERT_TRUE(session.waitForText("Spiel zu Ende? Weiter mit Enter...")) << session.screen().dump();
}

} // namespace
