// The player's ways out on the scripted platform: Ctrl+C in each stretch of the flow ends the
// launcher at once with 130 (after "*Unterbrochen*" and its key prompt in the line editor); in
// the waits that end the launcher anyway it is the key; Ctrl+Z asks the terminal to stop.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "support/flow_harness.h"

namespace {

using testing_support::cp437;
using testing_support::FlowHarness;
namespace keys = testing_support::keys;

struct Stretch {
    const char* name;
    std::function<void(FlowHarness&)> prepare; // the scene and the keys before Ctrl+C
    double at;                                 // when Ctrl+C comes, in virtual seconds
};

TEST(WaysOut, CtrlCEndsEachStretchAtOnce) {
    const Stretch stretches[] = {
        {"title screen", [](FlowHarness&) {}, 0.5},
        {"setup menu", [](FlowHarness& h) { h.type(keys::esc); }, 0.5},
        {"drive-failure notice", [](FlowHarness& h) { h.writeSettings("0", "A:\\", "Auto"); }, 1.0},
        {"setup-failure notice",
         [](FlowHarness& h) {
             h.type(keys::esc);
             h.typeAt(0.2, "\r"); // A: cannot be written
         },
         3.0},
        {"Bitte Warten", [](FlowHarness& h) { h.type("\r"); }, 0.5},
        {"FX notice",
         [](FlowHarness& h) {
             std::filesystem::remove(h.game.path() / "Menue.snd");
             h.type("\r");
         },
         3.0},
    };
    for (const Stretch& s : stretches) {
        SCOPED_TRACE(s.name);
        FlowHarness h;
        s.prepare(h);
        h.typeAt(s.at, keys::ctrlC);
        ASSERT_EQ(h.run(), FlowHarness::End::exited) << h.dump();
        EXPECT_EQ(h.exitCode, 130);
        EXPECT_LT(h.elapsed(), s.at + 0.1) << "at once";
        EXPECT_FALSE(h.terminal.showed(cp437("Beliebige Taste zum Fortsetzen drücken")));
        EXPECT_TRUE(h.terminal.released());
        EXPECT_FALSE(h.game.exists("MUENZE1.LAB"));
    }
}

TEST(WaysOut, CtrlCInTheLineEditorEndsAfterUnterbrochenAndItsKeyPrompt) {
    FlowHarness h;
    h.writeSettings("0", "A:\\", "Auto");
    h.typeAt(2.5, keys::ctrlC);
    h.typeAt(4.0, keys::ctrlC); // the key prompt's key: only a key here
    ASSERT_EQ(h.run(), FlowHarness::End::exited) << h.dump();
    EXPECT_EQ(h.exitCode, 130);
    EXPECT_TRUE(h.terminal.showed("*Unterbro")) << "at the end of the entry, wrapping at column 80";
    EXPECT_TRUE(h.terminal.showed(cp437("Beliebige Taste zum Fortsetzen drücken")));
    EXPECT_FALSE(h.terminal.scriptLeft());
}

TEST(WaysOut, CtrlCAfterAFatalNoticeIsTheKeyAndTheStatusStaysTwo) {
    FlowHarness h;
    h.terminal.setCanShow256Colours(false);
    h.type("\r");
    h.typeAt(5.0, keys::ctrlC);
    ASSERT_EQ(h.run(), FlowHarness::End::exited) << h.dump();
    EXPECT_EQ(h.exitCode, 2);
    EXPECT_GE(h.elapsed(), 5.0);
}

TEST(WaysOut, CtrlZAsksTheTerminalToStopAndIsNoKey) {
    FlowHarness h;
    h.type("\x1a");
    h.typeAt(0.5, "\r");
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << h.dump();
    EXPECT_EQ(h.terminal.suspends(), 1);
}

} // namespace
