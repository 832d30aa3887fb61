// The Debian package, as `make deb` builds it (tools/deb.sh with the tests, which compile with
// Debian's hardening flags and run inside the package build; then lintian, which must find no
// error and no warning), installed with dpkg into a throwaway root and removed from it again; the
// installed /usr/games/varnok reaches its title screen from a game directory, tells the package's
// version, and man finds its page and the package its README. The source tree and the folder
// above it stay as they were, and every dpkg run works on the throwaway root's database alone.
//
// One test, since every step needs the package and building it is the cost: each CTest test
// runs in a process of its own.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/e2e_game.h"
#include "support/package_build.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::E2eGame;
using testing_support::TerminalSession;

using testing_support::quoted;
using testing_support::runShell;
using testing_support::ShellRun;

// What must stay as it was: the source tree's status and the package files beside it. The
// machine's own dpkg database is not compared: another apt or dpkg may install or remove varnok
// there meanwhile (a player's `make deb` and `apt install`), which says nothing of this test,
// whose dpkg runs all carry --root; the throwaway root's database shows where they went.
struct TreeState {
    std::string status;        // git status of the source tree
    std::string besideTheTree; // package files in the folder above it
};

TreeState treeState() {
    const fs::path source = VARNOK_SOURCE_DIR;
    return {runShell("git -C " + quoted(source) + " status --porcelain --untracked-files=all").output,
            runShell("ls -d " + quoted(source.parent_path()) + "/varnok_* " + quoted(source.parent_path()) +
                     "/varnok-dbgsym_* 2>/dev/null")
                .output};
}

TEST(Package, BuildsCleanForLintianAndInstallsARunningLauncherThatItRemovesAgain) {
    if (testing_support::insidePackageBuild()) GTEST_SKIP() << "the package is not built inside its own build";
    if (runShell("command -v dpkg-buildpackage").status != 0)
        GTEST_SKIP() << "dpkg-buildpackage is missing (Debian package dpkg-dev; `make deps` installs it)";

    const TreeState before = treeState();
    const testing_support::TempDir scratch;
    // The package tools' and the compiler's temporary files stay in this test's scratch.
    fs::create_directory(scratch.path() / "tmp");
    ::setenv("TMPDIR", (scratch.path() / "tmp").c_str(), 1);
    const fs::path out = scratch.path() / "deb";
    const fs::path root = scratch.path() / "root";
    const fs::path source = VARNOK_SOURCE_DIR;

    const std::string version =
        runShell("dpkg-parsechangelog -l " + quoted(source / "debian/changelog") + " -S Version").output;
    ASSERT_EQ(version, VARNOK_VERSION "\n") << "debian/changelog and CMake name different versions";
    std::string architecture = runShell("dpkg --print-architecture").output;
    if (!architecture.empty() && architecture.back() == '\n') architecture.pop_back();
    const fs::path debFile = out / ("varnok_" VARNOK_VERSION "_" + architecture + ".deb");
    const fs::path changes = out / ("varnok_" VARNOK_VERSION "_" + architecture + ".changes");

    // Built with its tests, as a fresh clone's `make deb` builds it, four jobs at most; then linted.
    const ShellRun built =
        runShell("DEB_BUILD_OPTIONS='parallel=4' " + quoted(source / "tools/deb.sh") + " " + quoted(out));
    ASSERT_TRUE(fs::is_regular_file(debFile)) << built.output;
    ASSERT_TRUE(fs::is_regular_file(changes)) << built.output;
    EXPECT_EQ(built.status, 0) << built.output;
    EXPECT_NE(built.output.find("\nlintian: no error, no warning\n"), std::string::npos) << "lintian did not run";

    // A root of its own with an empty dpkg database; dpkg's log stays out of the machine's.
    fs::create_directories(root / "var/lib/dpkg/info");
    fs::create_directories(root / "var/lib/dpkg/updates");
    testing_support::writeFile(root / "var/lib/dpkg/status", "");
    const std::string dpkg = "dpkg --root=" + quoted(root) + " --log=/dev/null --force-not-root ";
    const ShellRun installed = runShell(dpkg + "--force-depends -i " + quoted(debFile));
    ASSERT_EQ(installed.status, 0) << installed.output;
    const std::string status =
        "dpkg-query --admindir=" + quoted(root / "var/lib/dpkg") + " -W -f='${db:Status-Abbrev}' varnok";
    EXPECT_EQ(runShell(status).output, "ii ") << "installed into the throwaway root's database";
    for (const char* file :
         {"usr/games/varnok", "usr/share/man/man6/varnok.6.gz", "usr/share/man/de/man6/varnok.6.gz",
          "usr/share/applications/varnok.desktop", "usr/share/icons/hicolor/scalable/apps/varnok.svg",
          "usr/share/icons/hicolor/48x48/apps/varnok.png", "usr/share/doc/varnok/copyright",
          "usr/share/doc/varnok/changelog.gz", "usr/share/doc/varnok/README.md.gz"})
        EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
    const fs::path program = root / "usr/games/varnok";

    EXPECT_EQ(runShell(quoted(program) + " --version </dev/null").output, "varnok " + version);

    const fs::path manPath = root / "usr/share/man";
    const ShellRun page = runShell("MANPATH=" + quoted(manPath) + " man -w 6 varnok");
    EXPECT_EQ(page.output, (manPath / "man6/varnok.6.gz").string() + "\n");
    const ShellRun german = runShell("MANPATH=" + quoted(manPath) + " man -L de -w 6 varnok");
    EXPECT_EQ(german.output, (manPath / "de/man6/varnok.6.gz").string() + "\n");

    // Every DOS game needs an emulator: the package recommends one of those Debian has.
    EXPECT_EQ(runShell("dpkg-deb -f " + quoted(debFile) + " Recommends").output,
              "libsdl2-2.0-0, dosbox | dosbox-x | dosbox-staging\n");

    {
        E2eGame game{{VARNOK_SOURCE_DIR, VARNOK_BUILD_DIR, program}};
        TerminalSession session(game.program());
        ASSERT_TRUE(session.waitForText("Enter --> Spiel starten"));
        EXPECT_EQ(session.text(9, 35, 6), "Varnok");
    }

    const ShellRun removed = runShell(dpkg + "--purge varnok");
    EXPECT_EQ(removed.status, 0) << removed.output;
    EXPECT_FALSE(fs::exists(root / "usr")) << runShell("find " + quoted(root / "usr")).output;
    EXPECT_NE(runShell(status).output, "ii ") << "removed from the throwaway root's database";

    const TreeState after = treeState();
    EXPECT_EQ(after.status, before.status)
        << "the source tree changed while the package was built from it (a file edited meanwhile, or one the "
           "build wrote into the tree): git status before and after";
    EXPECT_EQ(after.besideTheTree, before.besideTheTree)
        << "package files appeared beside the source tree: the build wrote outside its scratch copy";
}

} // namespace
