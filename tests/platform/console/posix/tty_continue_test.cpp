// The real terminal back end meets SIGCONT (after a stop it could not catch, or sent by anyone):
// it takes the terminal again only while it holds it and is in the terminal's foreground; a
// terminal given back at the end, or the shell's after the launcher went to the background, keeps
// the modes it has. The launcher here ignores SIGTTOU (inherited so from whoever started it), so
// nothing stops it from changing the modes of a terminal that is not its own.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/console/posix/tty_terminal.h"
#include "support/child_pty.h"

namespace {

using testing_support::await;
using testing_support::Pty;
using testing_support::tell;

enum class Scene { inFront, givenBackAtTheEnd, theShellsAfterBg };
enum Verdict { raw = 0, asTheShellLeftThem = 1, harnessFault = 91 };

bool isRaw(const termios& t) { return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0; }

// The child: the launcher's terminal in `scene`, the modes then set as a shell sets its own, a
// SIGCONT from the test, and what the modes are after it.
int afterContinue(Scene scene, int toParent, int toChild) {
    ::signal(SIGTTOU, SIG_IGN);
    termios shells{};
    if (::tcgetattr(STDIN_FILENO, &shells) != 0) return harnessFault;
    platform::SystemClock clock;
    platform::TtyTerminal terminal(clock, {"xterm-256color", ""}, platform::takeTerminal().value());
    pid_t shell = -1;
    if (scene == Scene::givenBackAtTheEnd) terminal.release(platform::Release::atEnd);
    if (scene == Scene::theShellsAfterBg) {
        // A process group of the session that has the terminal now, as the shell has after `bg`.
        shell = ::fork();
        if (shell == 0) {
            ::setpgid(0, 0);
            for (;;) ::pause();
        }
        ::setpgid(shell, shell);
        if (::tcsetpgrp(STDIN_FILENO, shell) != 0) return harnessFault;
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &shells);
    tell(toParent);
    // The SIGCONT comes before the word that it has been sent; the wait it cuts short goes on.
    while (!await(toChild)) {}
    termios now{};
    const int got = ::tcgetattr(STDIN_FILENO, &now);
    if (shell > 0) {
        ::kill(shell, SIGKILL);
        ::waitpid(shell, nullptr, 0);
    }
    if (got != 0) return harnessFault;
    return isRaw(now) ? raw : asTheShellLeftThem;
}

TEST(TtyContinue, TakesTheTerminalAgainOnlyWhileItHoldsItInTheForeground) {
    struct Case {
        const char* what;
        Scene scene;
        Verdict after;
    };
    for (const Case& c :
         {Case{"in the foreground, the modes changed while it was stopped", Scene::inFront, raw},
          Case{"given back at the end", Scene::givenBackAtTheEnd, asTheShellLeftThem},
          Case{"the shell's, the launcher in the background", Scene::theShellsAfterBg, asTheShellLeftThem}}) {
        SCOPED_TRACE(c.what);
        Pty pty([&](int toParent, int toChild) { return afterContinue(c.scene, toParent, toChild); });
        ASSERT_GT(pty.pid, 0);
        ASSERT_TRUE(await(pty.toParent[0])) << "the terminal never started";
        ASSERT_EQ(::kill(pty.pid, SIGCONT), 0);
        tell(pty.toChild[1]);
        std::optional<int> status;
        ASSERT_TRUE(pty.drainUntil([&] { return (status = pty.status()).has_value(); }));
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), c.after);
    }
}

} // namespace
