// DISPLAY and WAYLAND_DISPLAY read as the client libraries read them: every form of DISPLAY to
// the sockets tried in order, and the Wayland socket in the runtime folder.
#include "platform/emulator/display_sockets.h"

#include <gtest/gtest.h>

namespace {

using platform::DisplaySocket;
using Kind = DisplaySocket::Kind;
using Sockets = std::vector<DisplaySocket>;

struct X11Case {
    std::string display;
    Sockets sockets;
};

std::ostream& operator<<(std::ostream& out, const X11Case& c) { return out << "DISPLAY=" << c.display; }

class X11Sockets : public ::testing::TestWithParam<X11Case> {};

TEST_P(X11Sockets, AreTheSocketsTheXLibraryTriesInItsOrder) {
    const auto& c = GetParam();
    EXPECT_EQ(platform::x11Sockets(c.display, "/tmp/.X11-unix"), c.sockets);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, X11Sockets,
    ::testing::Values(
        // The local display: the abstract socket, the file, then TCP on this host.
        X11Case{":0",
                {{Kind::abstract, "/tmp/.X11-unix/X0", 0},
                 {Kind::file, "/tmp/.X11-unix/X0", 0},
                 {Kind::tcp, "localhost", 6000}}},
        X11Case{":12.1",
                {{Kind::abstract, "/tmp/.X11-unix/X12", 0},
                 {Kind::file, "/tmp/.X11-unix/X12", 0},
                 {Kind::tcp, "localhost", 6012}}},
        // "unix" as host or protocol: the local sockets only.
        X11Case{"unix:3", {{Kind::abstract, "/tmp/.X11-unix/X3", 0}, {Kind::file, "/tmp/.X11-unix/X3", 0}}},
        X11Case{"unix/:3", {{Kind::abstract, "/tmp/.X11-unix/X3", 0}, {Kind::file, "/tmp/.X11-unix/X3", 0}}},
        // ssh -X's display, another host, a numeric address, IPv6 in brackets: TCP port 6000 + N.
        X11Case{"localhost:10.0", {{Kind::tcp, "localhost", 6010}}},
        X11Case{"spielhalle.example:2", {{Kind::tcp, "spielhalle.example", 6002}}},
        X11Case{"tcp/192.168.1.5:1", {{Kind::tcp, "192.168.1.5", 6001}}},
        X11Case{"[::1]:4", {{Kind::tcp, "::1", 6004}}},
        // A path is the socket itself; a screen after a path that is none is left off.
        X11Case{"/run/user/1000/x11/X0", {{Kind::file, "/run/user/1000/x11/X0", 0}}},
        X11Case{"/tmp/launch-x/org.xquartz:0", {{Kind::file, "/tmp/launch-x/org.xquartz:0", 0}}},
        X11Case{"/tmp/xsock.2", {{Kind::file, "/tmp/xsock.2", 0}, {Kind::file, "/tmp/xsock", 0}}},
        // Nothing a client could connect to.
        X11Case{"", {}}, X11Case{"0", {}}, X11Case{":", {}}, X11Case{":x", {}}, X11Case{":1.", {}},
        X11Case{":99999", {}}, X11Case{"decnet/host:0", {}}, X11Case{"tcp/:0", {}}),
    [](const ::testing::TestParamInfo<X11Case>& c) { return "Case" + std::to_string(c.index); });

TEST(WaylandSocket, LiesInTheRuntimeFolderUnlessItIsAPath) {
    EXPECT_EQ(platform::waylandSocket("wayland-0", "/run/user/1000"),
              (DisplaySocket{Kind::file, "/run/user/1000/wayland-0", 0}));
    EXPECT_EQ(platform::waylandSocket("/run/sway/wl", "/run/user/1000"),
              (DisplaySocket{Kind::file, "/run/sway/wl", 0}));
    EXPECT_EQ(platform::waylandSocket("/run/sway/wl", ""), (DisplaySocket{Kind::file, "/run/sway/wl", 0}));
    EXPECT_FALSE(platform::waylandSocket("wayland-0", ""));
    EXPECT_FALSE(platform::waylandSocket("", "/run/user/1000"));
}

} // namespace
