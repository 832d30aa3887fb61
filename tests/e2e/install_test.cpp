// The installation: `cmake --install` of this build into a scratch prefix puts the program, its
// manual page, its desktop entry and its icons in place, and the manual page renders without a
// warning.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using testing_support::quoted;
using testing_support::runShell;
using testing_support::ShellRun;

// One installation serves the whole suite: it is made once before the first test, and the tests
// only read the tree through `at()`. Every test first asserts `installed_.status`, so a failed
// installation shows its own output instead of a row of missing files.
class Install : public ::testing::Test {
protected:
    // The prefix must exist before the command line is put together from its path. The result is
    // kept rather than judged here, so that each test can report it.
    static void SetUpTestSuite() {
        prefix_ = new testing_support::TempDir;
        installed_ = runShell("cmake --install " + quoted(VARNOK_BUILD_DIR) + " --prefix " + quoted(prefix_->path()));
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    static fs::path at(const char* relative) { return prefix_->path() / relative; }

    // A pointer, so that the directory is made in SetUpTestSuite and ended in TearDownTestSuite,
    // not at the program's static initialisation and exit.
    static testing_support::TempDir* prefix_;
    static ShellRun installed_;
};

testing_support::TempDir* Install::prefix_ = nullptr;
ShellRun Install::installed_;

TEST_F(Install, PutsTheProgramTheManualPageTheDesktopEntryAndTheIconsInPlace) {
    ASSERT_EQ(installed_.status, 0) << installed_.output;
    struct stat program {};
    ASSERT_EQ(::stat(at(VARNOK_INSTALL_BINDIR "/varnok").c_str(), &program), 0);
    EXPECT_TRUE(program.st_mode & S_IXUSR);
    for (const char* file : {"share/man/man6/varnok.6", "share/applications/varnok.desktop",
                             "share/icons/hicolor/scalable/apps/varnok.svg"})
        EXPECT_TRUE(fs::is_regular_file(at(file))) << file;
    // The PNG header's width and height, big-endian at bytes 16 and 20.
    const std::string png =
        runShell("od -An -tx1 -j16 -N8 " + quoted(at("share/icons/hicolor/48x48/apps/varnok.png"))).output;
    EXPECT_EQ(png, " 00 00 00 30 00 00 00 30\n");
}

// The installed launcher finds its German messages in ../share/locale, wherever it is installed.
TEST_F(Install, TheGermanMessagesAreInstalledAndFoundBesideTheProgram) {
    ASSERT_EQ(installed_.status, 0) << installed_.output;
    EXPECT_TRUE(fs::is_regular_file(at("share/locale/de/LC_MESSAGES/varnok.mo")));
    const ShellRun help =
        runShell("LC_ALL=C.UTF-8 LANGUAGE=de " + quoted(at(VARNOK_INSTALL_BINDIR "/varnok")) + " --help </dev/null");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Aufruf: varnok", 0), 0u) << help.output;
}

TEST_F(Install, TheDesktopEntryRunsVarnokInATerminalWithItsIcon) {
    ASSERT_EQ(installed_.status, 0) << installed_.output;
    const std::string entry = runShell("cat " + quoted(at("share/applications/varnok.desktop"))).output;
    // With a start position of 0, `rfind` can match only at the very beginning, so this is a
    // prefix test.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    // The leading newline ties each key to the start of a line. Where a newline also follows, the
    // whole value is fixed; Keywords and the German comment are compared only as far as given.
    for (const char* line : {"\nType=Application\n", "\nName=Varnok\n", "\nExec=varnok\n", "\nTerminal=true\n",
                             "\nIcon=varnok\n", "\nKeywords=", "\nComment[de]=Startprogramm des Spiels Varnok"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
}

// The manual pages: English, and German where man looks for a German reader's (man -L de).
struct ManualPage {
    const char* file;
    std::vector<const char*> sections;
};
const ManualPage manualPages[] = {
    {"share/man/man6/varnok.6", {"NAME", "DRIVE MAP", "TERMINAL", "AUDIO", "FILES", "dosdevices", "Data/data.lab"}},
    {"share/man/de/man6/varnok.6",
     {"BEZEICHNUNG", "LAUFWERKE", "TERMINAL", "TON", "DATEIEN", "UMGEBUNG", "RÜCKGABEWERT", "dosdevices",
      "Data/data.lab", "Spielverzeichnis"}},
};

TEST_F(Install, TheManualPagesHeadersCarryTheVersion) {
    ASSERT_EQ(installed_.status, 0) << installed_.output;
    for (const ManualPage& manual : manualPages) {
        const std::string page = runShell("cat " + quoted(at(manual.file))).output;
        const auto header = page.find("\n.TH VARNOK 6 ");
        ASSERT_NE(header, std::string::npos) << manual.file << ": " << page.substr(0, 200);
        const std::string line = page.substr(header + 1, page.find('\n', header + 1) - header - 1);
        EXPECT_NE(line.find(" \"varnok " VARNOK_VERSION "\" "), std::string::npos) << manual.file << ": " << line;
    }
}

TEST_F(Install, TheManualPagesRenderWithoutWarnings) {
    ASSERT_EQ(installed_.status, 0) << installed_.output;
    if (runShell("command -v groff").status != 0) GTEST_SKIP() << "groff is not installed";
    for (const ManualPage& manual : manualPages) {
        SCOPED_TRACE(manual.file);
        const fs::path page = at(manual.file);
        // -k: the page's UTF-8 read as man reads it (preconv).
        const ShellRun warnings = runShell("groff -k -man -Tutf8 -ww -z " + quoted(page));
        EXPECT_EQ(warnings.status, 0);
        EXPECT_EQ(warnings.output, "");
        const ShellRun text = runShell("groff -k -man -Tutf8 -P-cbou " + quoted(page));
        ASSERT_EQ(text.status, 0);
        for (const char* section : manual.sections) EXPECT_NE(text.output.find(section), std::string::npos) << section;
    }
}

// `sudo make install` builds the player's build as root when it is not there yet, and installs
// from it: the folder is given back to the user who called sudo, who can build in it again
// (their next `make demo`). Stands in for sudo with SUDO_UID and SUDO_GID of a user of its own.
TEST(SudoMakeInstall, LeavesThePlayersBuildToThePlayer) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, as sudo gives it";
    const testing_support::TempDir scratch;
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    const fs::path build = scratch.path() / "build-player";
    const fs::path prefix = scratch.path() / "prefix";
    const std::string player = "4242", group = "4243";
    const ShellRun installed = runShell("make --no-print-directory -C " + quoted(VARNOK_SOURCE_DIR) +
                                        " -o deps-player BUILD_PLAYER=" + quoted(build) + " PREFIX=" + quoted(prefix) +
                                        " JOBS=4 SUDO_UID=" + player + " SUDO_GID=" + group + " install");
    ASSERT_EQ(installed.status, 0) << installed.output;
    EXPECT_TRUE(fs::is_regular_file(prefix / "bin/varnok")) << "the player's build installs into bin/";
    const ShellRun foreign = runShell("find " + quoted(build) + " ! -user " + player + " -o ! -group " + group);
    EXPECT_EQ(foreign.output, "") << "left to root";
    // The player's next build writes in it: the program is linked anew. (Only where that user can
    // read the source tree: inside the package build it lies in a folder of root's alone.)
    const std::string asPlayer = "setpriv --reuid=" + player + " --regid=" + group + " --clear-groups ";
    if (runShell(asPlayer + "test -r " + quoted(fs::path(VARNOK_SOURCE_DIR) / "CMakeLists.txt")).status == 0) {
        fs::remove(build / "varnok");
        const ShellRun rebuilt = runShell(asPlayer + "cmake --build " + quoted(build) + " --target varnok");
        EXPECT_EQ(rebuilt.status, 0) << rebuilt.output;
    }
}

} // namespace
