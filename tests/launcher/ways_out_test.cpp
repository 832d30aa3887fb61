// The player's ways out on the scripted platform: Ctrl+C in each stretch of the flow ends the
// launcher at once with 130 (after "*Unterbrochen*" and its key prompt in the line editor); in
// the waits that end the launcher anyway it is the key; Ctrl+Z asks the terminal to stop.
#include <sys/stat.h>

#include <chrono>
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

// Behind the size notice (the window made too small) every other key is dropped, but Ctrl+C
// still ends each wait at once: the line editor's entry with "*Unterbrochen*" and its key
// prompt, a fatal notice's wait and the fatal report's key prompt.
TEST(WaysOut, CtrlCEndsTheWaitsForAKeyBehindTheSizeNotice) {
    struct Wait {
        const char* name;
        std::function<void(FlowHarness&)> prepare; // the scene and the keys that lead to the wait
        double hiddenFrom;                         // when the window becomes too small
        int status;
        bool unterbrochen;
    };
    const Wait waits[] = {
        {"drive prompt", [](FlowHarness& h) { h.writeSettings("0", "A:\\", "Auto"); }, 1.0, 130, true},
        {"path prompt",
         [](FlowHarness& h) {
             ::chmod((h.game.path() / "Data/data.lab").c_str(), 0444);
             h.type(keys::esc);
             h.typeAt(1.0, std::string(keys::down) + std::string(keys::down));
             h.typeAt(1.5, keys::enter);
         },
         2.0, 130, true},
        {"fatal notice",
         [](FlowHarness& h) {
             h.terminal.setCanShow256Colours(false);
             h.type("\r");
         },
         1.0, 2, false},
        {"fatal report",
         [](FlowHarness& h) {
             h.writeSettings("0", "A:\\", "Auto");
             ::chmod((h.game.path() / "Data/data.lab").c_str(), 0444);
             h.typeAt(2.5, "c\r");
         },
         3.0, 3, false},
    };
    for (const Wait& w : waits) {
        SCOPED_TRACE(w.name);
        FlowHarness h;
        w.prepare(h);
        h.terminal.hidePictureFrom(
            std::chrono::duration_cast<platform::Monotonic>(std::chrono::duration<double>(w.hiddenFrom)));
        h.typeAt(w.hiddenFrom + 3.0, "x\r"); // typed unseen: dropped
        h.typeAt(w.hiddenFrom + 4.0, keys::ctrlC);
        // The line editor's key prompt: only Ctrl+C reaches it too.
        if (w.unterbrochen) h.typeAt(w.hiddenFrom + 5.0, std::string("y") + std::string(keys::ctrlC));
        ASSERT_EQ(h.run(), FlowHarness::End::exited) << h.dump();
        EXPECT_EQ(h.exitCode, w.status);
        EXPECT_EQ(h.terminal.showed("*Unterbro"), w.unterbrochen) << h.dump();
        EXPECT_FALSE(h.terminal.scriptLeft()) << "each Ctrl+C ended its wait at once";
    }
}

TEST(WaysOut, CtrlZAsksTheTerminalToStopAndIsNoKey) {
    FlowHarness h;
    h.type("\x1a");
    h.typeAt(0.5, "\r");
    ASSERT_EQ(h.run(), FlowHarness::End::handedOff) << h.dump();
    EXPECT_EQ(h.terminal.suspends(), 1);
}

} // namespace
