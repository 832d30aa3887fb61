// Which display an emulator's window opens on and which back end SDL is held to, for each
// emulator and installation, from the variables and which sockets answer.
#include "platform/emulator/emulator_display.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using platform::DisplayNames;
using platform::DisplaySocket;
using platform::Emulator;
using platform::EmulatorInstallation;
using platform::EmulatorKind;

const Emulator staging{EmulatorKind::staging, EmulatorInstallation::native, "/usr/bin/dosbox-staging", {}};
const Emulator dosboxX{EmulatorKind::dosboxX, EmulatorInstallation::native, "/usr/bin/dosbox-x", {}};
const Emulator dosbox{EmulatorKind::dosbox, EmulatorInstallation::native, "/usr/bin/dosbox", {}};
const Emulator stagingApp{EmulatorKind::staging, EmulatorInstallation::flatpak, "/usr/bin/flatpak",
                          "io.github.dosbox-staging"};

// What answers: the X server of ":0" (by its file socket) and the compositor at
// /run/user/1000/wayland-0.
constexpr const char* xSocket = "/tmp/.X11-unix/X0";
constexpr const char* waylandAt = "/run/user/1000/wayland-0";

struct DisplayCase {
    std::string name;
    Emulator emulator;
    DisplayNames names;
    std::set<std::string> answering; // socket addresses that answer
    bool answers;
    std::string videoDriver;
    std::string looked;
};

std::ostream& operator<<(std::ostream& out, const DisplayCase& c) { return out << c.name; }

class WindowDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(WindowDisplay, OpensWhereAServerTheEmulatorCanUseAnswers) {
    const auto& c = GetParam();
    const auto display = platform::windowDisplay(c.emulator, c.names, [&](const DisplaySocket& socket) {
        return socket.kind == DisplaySocket::Kind::file && c.answering.count(socket.address) > 0;
    });
    EXPECT_EQ(display.answers, c.answers);
    EXPECT_EQ(display.videoDriver, c.videoDriver);
    if (!c.answers) {
        EXPECT_EQ(display.looked, c.looked);
    }
}

const DisplayNames x11Only{":0", "", "/run/user/1000", ""};
const DisplayNames waylandOnly{"", "wayland-0", "/run/user/1000", ""};
const DisplayNames both{":0", "wayland-0", "/run/user/1000", ""};

INSTANTIATE_TEST_SUITE_P(
    Displays, WindowDisplay,
    ::testing::Values(
        // One server answers: a native emulator is held to it.
        DisplayCase{"X11HoldsStagingToX11", staging, x11Only, {xSocket}, true, "x11", {}},
        DisplayCase{"WaylandHoldsDosboxXToWayland", dosboxX, waylandOnly, {waylandAt}, true, "wayland", {}},
        DisplayCase{"BothNamedOnlyWaylandAnswers", staging, both, {waylandAt}, true, "wayland", {}},
        // Both answer: SDL's own order decides.
        DisplayCase{"BothAnswerSdlChooses", staging, both, {xSocket, waylandAt}, true, "", {}},
        // DOSBox's SDL 1.2 opens on X only: Wayland neither counts nor is held to.
        DisplayCase{"DosboxOnX11", dosbox, both, {xSocket, waylandAt}, true, "x11", {}},
        DisplayCase{"DosboxCannotUseWayland", dosbox, waylandOnly, {waylandAt}, false, "", "WAYLAND_DISPLAY=wayland-0"},
        // Nothing answers: the variables looked at are named.
        DisplayCase{"DeadX11", staging, x11Only, {}, false, "", "DISPLAY=:0"},
        DisplayCase{"BothDead", dosboxX, both, {}, false, "", "DISPLAY=:0, WAYLAND_DISPLAY=wayland-0"},
        DisplayCase{"WaylandWithoutRuntimeFolder",
                    staging,
                    DisplayNames{"", "wayland-0", "", ""},
                    {waylandAt},
                    false,
                    "",
                    "WAYLAND_DISPLAY=wayland-0"},
        // A sandbox decides which servers it sees: never held.
        DisplayCase{"FlatpakNotHeld", stagingApp, x11Only, {xSocket}, true, "", {}},
        // The player's SDL_VIDEODRIVER stands: x11 and wayland are looked at, any other believed.
        DisplayCase{"PlayersX11Answers",
                    staging,
                    DisplayNames{":0", "wayland-0", "/run/user/1000", "x11"},
                    {xSocket},
                    true,
                    "",
                    {}},
        DisplayCase{"PlayersWaylandDead",
                    staging,
                    DisplayNames{":0", "wayland-0", "/run/user/1000", "wayland"},
                    {xSocket},
                    false,
                    "",
                    "DISPLAY=:0, WAYLAND_DISPLAY=wayland-0, SDL_VIDEODRIVER=wayland"},
        DisplayCase{"PlayersListFindsX11",
                    staging,
                    DisplayNames{":0", "wayland-0", "/run/user/1000", "wayland,x11"},
                    {xSocket},
                    true,
                    "",
                    {}},
        DisplayCase{"PlayersWaylandForDosbox",
                    dosbox,
                    DisplayNames{"", "wayland-0", "/run/user/1000", "wayland"},
                    {waylandAt},
                    false,
                    "",
                    "WAYLAND_DISPLAY=wayland-0, SDL_VIDEODRIVER=wayland"},
        DisplayCase{"PlayersOwnBackEndBelieved", dosboxX, DisplayNames{"", "", "", "kmsdrm"}, {}, true, "", {}},
        DisplayCase{"PlayersDummyBelieved", dosbox, DisplayNames{":0", "", "", "dummy"}, {}, true, "", {}}),
    [](const ::testing::TestParamInfo<DisplayCase>& c) { return c.param.name; });

TEST(DisplayNamed, ByAnyOfItsVariables) {
    EXPECT_FALSE(platform::namesADisplay({}));
    EXPECT_FALSE(platform::namesADisplay({"", "", "/run/user/1000", ""})) << "a runtime folder names no display";
    EXPECT_TRUE(platform::namesADisplay({":0", "", "", ""}));
    EXPECT_TRUE(platform::namesADisplay({"", "wayland-0", "", ""}));
    EXPECT_TRUE(platform::namesADisplay({"", "", "", "dummy"}));
}

// DOSBox is never asked about a Wayland socket, and a display's sockets are asked in their order
// until one answers.
TEST(WindowDisplayAsks, OnlyWhatTheEmulatorCouldUse) {
    std::vector<std::string> asked;
    const auto record = [&](const DisplaySocket& socket) {
        asked.push_back(socket.address);
        return socket.kind == DisplaySocket::Kind::file;
    };
    platform::windowDisplay(dosbox, both, record);
    EXPECT_EQ(asked, (std::vector<std::string>{xSocket, xSocket})) << "the abstract socket, then the file";
}

} // namespace
