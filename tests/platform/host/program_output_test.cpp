// A program run for its output: what it writes, its exit status, the deadline that ends one that
// hangs, and none of the launcher's descriptors or held signals passed on.
#include "platform/host/program_output.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::host::runForOutput;

fs::path script(const testing_support::TempDir& dir, const std::string& name, const std::string& body) {
    dir.write(name, "#!/bin/sh\n" + body);
    ::chmod((dir.path() / name).c_str(), 0755);
    return dir.path() / name;
}

TEST(ProgramOutput, IsWhatTheProgramWritesWithItsExitStatus) {
    testing_support::TempDir dir;
    const auto said =
        runForOutput(script(dir, "say", "echo \"$1|$2\"; echo hidden >&2; exit 3\n"), {"a b", "--version"});
    EXPECT_EQ(said.output, "a b|--version\n");
    EXPECT_EQ(said.exitStatus, 3);
    EXPECT_EQ(runForOutput(dir.path() / "missing", {}).exitStatus, -1);
    EXPECT_EQ(runForOutput(script(dir, "long", "head -c 100000 /dev/zero\n"), {}).output.size(),
              platform::host::programOutputLimit);
}

TEST(ProgramOutput, AProgramThatHangsIsKilledAtTheDeadline) {
    testing_support::TempDir dir;
    // It closes its output first, so only the wait for its end can hold the caller.
    const auto hung = runForOutput(script(dir, "hang", "echo started\nexec >&- ; exec sleep 60\n"), {},
                                   std::chrono::milliseconds(200));
    EXPECT_EQ(hung.output, "started\n");
    EXPECT_EQ(hung.exitStatus, -1);
}

TEST(ProgramOutput, TheProgramGetsNoDescriptorAndNoHeldSignalOfTheCaller) {
    testing_support::TempDir dir;
    // Without close-on-exec, and above the descriptors the listing itself uses.
    const int null = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    const int open = ::fcntl(null, F_DUPFD, 50);
    ::close(null);
    ASSERT_GE(open, 50);
    sigset_t held, before;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &held, &before);
    const auto seen = runForOutput(
        script(dir, "look", "ls /proc/self/fd | sort -n | tr '\\n' ' '; grep SigBlk /proc/self/status\n"), {});
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::close(open);
    // 0, 1, 2 and the descriptor ls reads its folder through.
    EXPECT_EQ(seen.output.substr(0, 6), "0 1 2 ") << seen.output;
    EXPECT_EQ(seen.output.find(" " + std::to_string(open) + " "), std::string::npos) << seen.output;
    EXPECT_NE(seen.output.find("SigBlk:\t0000000000000000"), std::string::npos) << seen.output;
}

} // namespace
