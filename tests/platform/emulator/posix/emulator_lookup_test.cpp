// The lookup on real files: PATH, the export folders of a user's and a system's Flatpak
// installation, a stand-in `flatpak` that answers `info` for one app, Snap commands, and the
// version text of stand-in emulators; where Flatpak keeps its installations, and whether a
// window can open.
#include "platform/emulator/emulator_lookup.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using platform::Emulator;
using platform::EmulatorInstallation;
using platform::EmulatorKind;

class EmulatorLookupOnTheHost : public ::testing::Test {
protected:
    fs::path program(const std::string& relative, const std::string& body) {
        dir_.write(relative, "#!/bin/sh\n" + body);
        ::chmod((dir_.path() / relative).c_str(), 0755);
        return dir_.path() / relative;
    }
    platform::EmulatorPlaces places() const {
        return {.searchPath = (dir_.path() / "bin").string() + ":" + (dir_.path() / "usr").string(),
                .flatpakInstallations = {dir_.path() / "user-flatpak", dir_.path() / "system-flatpak"},
                .snapDirectory = dir_.path() / "snap"};
    }
    testing_support::TempDir dir_;
};

TEST_F(EmulatorLookupOnTheHost, FindsTheExportedAppAndAsksFlatpakOnlyForAChosenOne) {
    const fs::path flatpak = program("usr/flatpak", "[ \"$1\" = info ] && [ \"$2\" = org.example.Dos ]\n");
    // As `flatpak install` leaves it: a launcher script in the installation's exports/bin.
    program("system-flatpak/exports/bin/com.dosbox_x.DOSBox-X", "exec flatpak run com.dosbox_x.DOSBox-X \"$@\"\n");
    const auto lookup = platform::hostEmulatorLookup(places());
    EXPECT_EQ(platform::findEmulator("", lookup),
              (Emulator{EmulatorKind::dosboxX, EmulatorInstallation::flatpak, flatpak, "com.dosbox_x.DOSBox-X"}));
    EXPECT_EQ(platform::findEmulator("org.example.Dos", lookup),
              (Emulator{EmulatorKind::dosbox, EmulatorInstallation::flatpak, flatpak, "org.example.Dos"}));
    EXPECT_EQ(platform::findEmulator("org.example.Other", lookup), std::nullopt);
}

// A `dosbox` is asked its version so that DOSBox Staging writes no default settings file for it
// (a plain --version would), and the version is kept: it names DOSBox's settings file.
TEST_F(EmulatorLookupOnTheHost, TellsADosboxByItsVersionAndFindsSnaps) {
    const fs::path dosbox = program("bin/dosbox", "[ \"$*\" = '--noprimaryconf --version' ] && "
                                                  "echo 'dosbox-staging, version 0.83.0-RC1 (d1802)'\n");
    const fs::path snapX = program("snap/dosbox-x", "exit 0\n");
    const auto lookup = platform::hostEmulatorLookup(places());
    EXPECT_EQ(platform::findEmulator("", lookup),
              (Emulator{EmulatorKind::staging, EmulatorInstallation::native, dosbox, {}, "0.83.0-RC1"}));
    EXPECT_EQ(platform::findEmulator("dosbox-x", lookup),
              (Emulator{EmulatorKind::dosboxX, EmulatorInstallation::snap, snapX, {}}));

    program("bin/dosbox", "echo 'DOSBox version 0.74-3, copyright 2002-2019 DOSBox Team.'\n");
    EXPECT_EQ(platform::findEmulator("", lookup), // DOSBox-X's Snap comes before DOSBox
              (Emulator{EmulatorKind::dosboxX, EmulatorInstallation::snap, snapX, {}}));
    fs::remove(snapX);
    EXPECT_EQ(platform::findEmulator("", lookup),
              (Emulator{EmulatorKind::dosbox, EmulatorInstallation::native, dosbox, {}, "0.74-3"}));
}

} // namespace

namespace {

TEST(SearchPath, FindsTheFirstExecutableFileAndPassesOverRelativeEntries) {
    testing_support::TempDir dir;
    dir.write("plain/dosbox", "data");       // not executable
    dir.write("here/dosbox", "#!/bin/sh\n"); // reached only through a relative entry
    dir.write("bin/dosbox", "#!/bin/sh\n");
    dir.write("later/dosbox", "#!/bin/sh\n");
    fs::create_directories(dir.path() / "dir" / "dosbox"); // a directory of that name
    for (const char* d : {"here", "bin", "later"}) ::chmod((dir.path() / d / "dosbox").c_str(), 0755);
    const std::string p = dir.path().string();
    const std::string path = "::here:" + p + "/plain:" + p + "/dir:" + p + "/missing:" + p + "/bin:" + p + "/later";
    EXPECT_EQ(platform::findOnSearchPath("dosbox", path), dir.path() / "bin" / "dosbox");
    EXPECT_EQ(platform::findOnSearchPath("dosbox", p + "/plain:here"), fs::path());
    EXPECT_EQ(platform::findOnSearchPath("dosbox", ""), fs::path());
    EXPECT_EQ(platform::findOnSearchPath("bin/dosbox", "/" + p), fs::path());
}

TEST(FlatpakInstallations, AreTheUsersThenTheSystemsAsFlatpakFindsThem) {
    using P = std::vector<std::filesystem::path>;
    EXPECT_EQ(platform::flatpakInstallations(nullptr, nullptr, "/home/p", nullptr),
              (P{"/home/p/.local/share/flatpak", "/var/lib/flatpak"}));
    EXPECT_EQ(platform::flatpakInstallations(nullptr, "/data", "/home/p", nullptr),
              (P{"/data/flatpak", "/var/lib/flatpak"}));
    EXPECT_EQ(platform::flatpakInstallations(nullptr, "relative", "/home/p", ""),
              (P{"/home/p/.local/share/flatpak", "/var/lib/flatpak"}));
    EXPECT_EQ(platform::flatpakInstallations("/u", "/data", "/home/p", "/s"), (P{"/u", "/s"}));
    EXPECT_EQ(platform::flatpakInstallations(nullptr, nullptr, nullptr, nullptr), (P{"/var/lib/flatpak"}));
}

} // namespace
