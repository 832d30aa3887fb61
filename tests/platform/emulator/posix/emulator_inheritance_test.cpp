// What the emulator's process takes over: folders and files named by what was opened, whatever
// their paths come to name; left open across the exec only from the hand-over on; variables set
// for the exec and put back after a refusal.
#include "platform/emulator/emulator_inheritance.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::EmulatorInheritance;

// The descriptor a name of /proc/self/fd/N stands for.
int descriptorOf(const std::string& name) {
    const std::string prefix = "/proc/self/fd/";
    EXPECT_TRUE(name.starts_with(prefix)) << name;
    return std::stoi(name.substr(prefix.size()));
}

bool closesOnExec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The folder looked at is the folder used: one renamed, and another put at its old name, does
// not change what the name leads to; a file likewise.
TEST(EmulatorInheritance, NamesWhatWasOpenedWhateverItsPathNamesLater) {
    const testing_support::TempDir dir;
    dir.write("Spiel: Über & 100%/MENUE.EXE", "checked");
    dir.write("Spiel: Über & 100%/dosbox.conf", "[cpu]\n");
    EmulatorInheritance inheritance;
    const auto folder = inheritance.keepFolder(dir.path() / "Spiel: Über & 100%");
    const auto file = inheritance.keepFile(dir.path() / "Spiel: Über & 100%" / "dosbox.conf");
    ASSERT_FALSE(folder.failed());
    ASSERT_FALSE(file.failed());
    fs::rename(dir.path() / "Spiel: Über & 100%", dir.path() / "elsewhere");
    dir.write("Spiel: Über & 100%/MENUE.EXE", "decoy");
    dir.write("Spiel: Über & 100%/dosbox.conf", "decoy");
    EXPECT_EQ(readAll(fs::path(folder.value()) / "MENUE.EXE"), "checked");
    EXPECT_EQ(readAll(file.value()), "[cpu]\n");
    EXPECT_EQ(readAll(inheritance.keepEmptyFile().value()), "");
}

TEST(EmulatorInheritance, IsLeftOpenAcrossTheExecOnlyFromTheHandOverToATakeBack) {
    const testing_support::TempDir dir;
    int fd = -1;
    {
        EmulatorInheritance inheritance;
        fd = descriptorOf(inheritance.keepFolder(dir.path()).value());
        EXPECT_TRUE(closesOnExec(fd));
        inheritance.handOver();
        EXPECT_FALSE(closesOnExec(fd));
        inheritance.takeBack();
        EXPECT_TRUE(closesOnExec(fd));
        EmulatorInheritance moved = std::move(inheritance);
        EXPECT_GE(::fcntl(fd, F_GETFD), 0) << "still kept by the one it went to";
    }
    EXPECT_LT(::fcntl(fd, F_GETFD), 0) << "closed with it";
}

TEST(EmulatorInheritance, SetsItsVariablesForTheExecAndPutsThemBack) {
    ::setenv("VARNOK_TEST_KEPT", "before", 1);
    ::unsetenv("VARNOK_TEST_NEW");
    EmulatorInheritance inheritance;
    inheritance.setVariable("VARNOK_TEST_KEPT", "x11");
    inheritance.setVariable("VARNOK_TEST_NEW", "wayland");
    inheritance.handOver();
    EXPECT_STREQ(std::getenv("VARNOK_TEST_KEPT"), "x11");
    EXPECT_STREQ(std::getenv("VARNOK_TEST_NEW"), "wayland");
    inheritance.takeBack();
    EXPECT_STREQ(std::getenv("VARNOK_TEST_KEPT"), "before");
    EXPECT_EQ(std::getenv("VARNOK_TEST_NEW"), nullptr);
    ::unsetenv("VARNOK_TEST_KEPT");
}

TEST(EmulatorInheritance, NamesTheFolderAndTheReasonItCannotOpen) {
    const testing_support::TempDir dir;
    dir.write("file", "");
    EmulatorInheritance inheritance;
    for (const fs::path& missing : {dir.path() / "gone", dir.path() / "file"}) {
        const auto kept = inheritance.keepFolder(missing);
        ASSERT_TRUE(kept.failed());
        EXPECT_EQ(kept.failure().number, platform::FailureNumber::pathNotFound);
        ASSERT_TRUE(kept.failure().cause);
        const auto* refusal = std::get_if<platform::HostRefusal>(&*kept.failure().cause);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->path, missing.string());
        EXPECT_TRUE(refusal->error);
    }
    EXPECT_EQ(inheritance.keepFile(dir.path() / "gone").failure().number, platform::FailureNumber::fileNotFound);
}

} // namespace
