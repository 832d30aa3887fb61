// No process outlives the launcher: with a display but no session bus, the alarm tune's sound
// system must not start a bus of its own that stays behind. After a tune and the hand-off, the
// game program is the only process of the launcher's session.
#include "support/e2e_game.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testing_support::E2eGame;
using testing_support::TerminalSession;
using testing_support::thisBuild;

// A virtual X display for one test; `display` is empty when it could not be started.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (!fs::exists("/usr/bin/Xvfb") || ::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    std::string display;

private:
    pid_t pid_ = -1;
};

// The processes of session `sid`, from /proc: pid and command.
std::vector<std::pair<long, std::string>> sessionMembers(long sid) {
    std::vector<std::pair<long, std::string>> members;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid pgrp session ...: the command may hold blanks and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        long ppid = 0, pgrp = 0, session = 0;
        rest >> state >> ppid >> pgrp >> session;
        if (session == sid) members.emplace_back(std::stol(name), line.substr(0, close + 1));
    }
    return members;
}

TEST(LeftoverProcesses, AfterATuneAndTheHandOffOnlyTheGameProgramRemainsInTheSession) {
    if (!fs::exists("/usr/bin/dbus-launch")) GTEST_SKIP() << "dbus-launch (dbus-x11) is not installed";
    VirtualDisplay x;
    if (x.display.empty()) GTEST_SKIP() << "no virtual display (Xvfb) could be started";

    E2eGame game{thisBuild()};
    game.write("Menue.snd", ""); // the not-found notice and its alarm tune
    auto program = game.program();
    program.environment.push_back({"DISPLAY", x.display});
    program.environment.push_back({"DBUS_SESSION_BUS_ADDRESS", std::nullopt});
    TerminalSession session(program);
    ASSERT_TRUE(session.waitForText("Varnok"));
    session.sendKeys("\r");
    ASSERT_TRUE(session.waitForText("Prozess:", std::chrono::seconds(30)));
    EXPECT_EQ(testing_support::reportedProcessId(session.screen()), session.pid())
        << "the game took the launcher's place";

    const auto members = sessionMembers(session.pid());
    for (const auto& [pid, command] : members)
        EXPECT_EQ(pid, session.pid()) << "left behind in the launcher's session: " << command;
    EXPECT_EQ(members.size(), 1u);
    session.sendKeys("\r");
    session.waitForExit();
    // What a failing run left behind is not left for the next.
    for (const auto& [pid, command] : sessionMembers(session.pid()))
        if (pid != session.pid()) ::kill(static_cast<pid_t>(pid), SIGTERM);
}

} // namespace
