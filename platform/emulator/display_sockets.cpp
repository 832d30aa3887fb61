// DISPLAY and WAYLAND_DISPLAY read as the X and Wayland client libraries read them.
#include "platform/emulator/display_sockets.h"

#include <charconv>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The display number of "N" or "N.S"; nullopt for anything else.
std::optional<int> displayNumber(std::string_view text) {
    // Without a point `find` gives npos and `substr` takes the whole text, so "0" and "0.1" both
    // leave "0" here.
    const std::string_view number = text.substr(0, text.find('.'));
    if (number.empty()) return std::nullopt;
    int value = 0;
    // `from_chars` stops at the first character it cannot use and still reports success, so `end`
    // must be compared too: "1a" would otherwise pass as display 1. A number too large for an int
    // comes back as an error.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    // The number is shorter than the text only when a point follows it. The screen must be a
    // number but is then dropped, as the sockets belong to the display; "0." has an empty screen
    // and is refused.
    if (number.size() < text.size()) {
        const std::string_view screen = text.substr(number.size() + 1);
        int ignored = 0;
        const auto [screenEnd, screenError] = std::from_chars(screen.data(), screen.data() + screen.size(), ignored);
        if (screen.empty() || screenError != std::errc{} || screenEnd != screen.data() + screen.size())
            return std::nullopt;
    }
    // A port above 65535 names nothing.
    if (value > 65535 - x11FirstPort) return std::nullopt;
    return value;
}

// "/tmp/.X11-unix/X0" itself, and without a screen number after it, "/tmp/.X11-unix/X0.1".
std::vector<DisplaySocket> pathSockets(std::string_view display) {
    // The path as given comes first, since a socket file's own name may end in a point and digits.
    std::vector<DisplaySocket> sockets{{DisplaySocket::Kind::file, std::string(display), 0}};
    const auto point = display.rfind('.');
    const auto slash = display.rfind('/');
    // The point must lie in the last component: in "/tmp/.X11-unix/X0" the last point is at 5 and
    // the last slash at 14, so nothing is cut off.
    if (point != std::string_view::npos && point > slash && point + 1 < display.size()) {
        const std::string_view screen = display.substr(point + 1);
        if (screen.find_first_not_of("0123456789") == std::string_view::npos)
            sockets.push_back({DisplaySocket::Kind::file, std::string(display.substr(0, point)), 0});
    }
    return sockets;
}

} // namespace

std::vector<DisplaySocket> x11Sockets(std::string_view display, const fs::path& socketFolder) {
    if (display.empty()) return {};
    if (display.front() == '/') return pathSockets(display);

    std::string_view protocol;
    // Only this function's own view is shortened: "tcp/host:1" leaves "tcp" as the protocol and
    // "host:1" as the display.
    if (const auto slash = display.find('/'); slash != std::string_view::npos) {
        protocol = display.substr(0, slash);
        display.remove_prefix(slash + 1);
    }
    // The last colon is the one before the number, as an IPv6 host holds colons of its own:
    // "[::1]:0" splits into "[::1]" and "0".
    const auto colon = display.rfind(':');
    if (colon == std::string_view::npos) return {};
    std::string_view host = display.substr(0, colon);
    const auto number = displayNumber(display.substr(colon + 1));
    if (!number) return {};
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // No overflow past the last port: displayNumber refuses numbers above 59535, and 6000 + 59535
    // is 65535.
    const int port = x11FirstPort + *number;

    // With "unix/" before it the display is local whatever the host says; without a protocol only
    // an empty host or "unix" is. "tcp/:0" is therefore not local, and having no host it names no
    // socket.
    const bool local = protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"));
    if (!local) {
        if (!protocol.empty() && protocol != "tcp" && protocol != "inet" && protocol != "inet6") return {};
        if (host.empty()) return {};
        return {{DisplaySocket::Kind::tcp, std::string(host), port}};
    }
    const std::string file = (socketFolder / ("X" + std::to_string(*number))).string();
    std::vector<DisplaySocket> sockets{{DisplaySocket::Kind::abstract, file, 0}, {DisplaySocket::Kind::file, file, 0}};
    // Only a display without any host falls back to TCP, as the X library does.
    if (protocol.empty() && host.empty()) sockets.push_back({DisplaySocket::Kind::tcp, "localhost", port});
    return sockets;
}

std::optional<DisplaySocket> waylandSocket(std::string_view display, const fs::path& runtimeDirectory) {
    if (display.empty()) return std::nullopt;
    if (display.front() == '/') return DisplaySocket{DisplaySocket::Kind::file, std::string(display), 0};
    // An empty folder joined with the name would give a relative path, looked up in the launcher's
    // current directory.
    if (runtimeDirectory.empty()) return std::nullopt;
    return DisplaySocket{DisplaySocket::Kind::file, (runtimeDirectory / display).string(), 0};
}

} // namespace platform
