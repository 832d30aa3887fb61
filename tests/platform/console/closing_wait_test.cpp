// Whether a start's window closes with the launcher, from the start's facts and the environment's
// remote login: only a session the terminal opened for the launcher, not over SSH, and not
// started by a shell or another program that stays on the terminal.
#include "platform/console/closing_wait.h"

#include <gtest/gtest.h>

namespace {

using platform::RemoteLogin;
using platform::StartFacts;

TEST(ClosingWait, OnlyAWindowOpenedForTheLauncherClosesWithIt) {
    const StartFacts desktop{"/dev/pts/4", true, "gnome-terminal-", false};
    struct Case {
        const char* what;
        StartFacts facts;
        RemoteLogin remote;
        bool closes;
    };
    auto with = [&](auto change) {
        StartFacts facts = desktop;
        change(facts);
        return facts;
    };
    const Case cases[] = {
        {"a desktop entry's terminal runs it", desktop, {}, true},
        {"standard error is no terminal", with([](StartFacts& f) { f.errorTerminal.clear(); }), {}, false},
        {"a shell of the terminal leads the session", with([](StartFacts& f) { f.leadsSession = false; }), {}, false},
        {"ssh -t host varnok", with([](StartFacts& f) { f.parentName = "sshd"; }), {"/dev/pts/4", true}, false},
        {"a remote login that names no terminal", desktop, {"", true}, false},
        {"a window opened from an SSH session's desktop", desktop, {"/dev/pts/1", true}, true},
        {"a shell started it in a session of its own", with([](StartFacts& f) { f.parentName = "bash"; }), {}, false},
        {"sh -c", with([](StartFacts& f) { f.parentName = "sh"; }), {}, false},
        {"another program of the same terminal started it (su -c)",
         with([](StartFacts& f) {
             f.parentName = "su";
             f.parentOnTheTerminal = true;
         }),
         {},
         false},
        {"a terminal emulator whose name holds a shell's",
         with([](StartFacts& f) { f.parentName = "bash-term"; }),
         {},
         true},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::windowClosesAtTheEnd(c.facts, c.remote), c.closes) << c.what;
}

TEST(ClosingWait, KnowsTheShellsByTheirNames) {
    for (const char* shell : {"sh", "bash", "dash", "zsh", "ksh", "mksh", "fish", "tcsh", "busybox"})
        EXPECT_TRUE(platform::isShellName(shell)) << shell;
    for (const char* other : {"", "xterm", "sshd", "kitty", "bashful", "tmux: server"})
        EXPECT_FALSE(platform::isShellName(other)) << other;
}

} // namespace
