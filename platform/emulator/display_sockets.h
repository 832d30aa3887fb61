// Where the display servers that an emulator's window may open on listen, as the variables that
// name them say: the X server of DISPLAY (its socket file, the abstract socket of the same name,
// TCP port 6000 + N on a host) and the Wayland compositor of WAYLAND_DISPLAY. Pure; what answers
// there is the host's to find out (display_check.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The variables of the launcher's environment that name the emulator's display; empty: unset.
struct DisplayNames {
    std::string x11;                        // DISPLAY
    std::string wayland;                    // WAYLAND_DISPLAY
    std::filesystem::path runtimeDirectory; // XDG_RUNTIME_DIR, where a relative WAYLAND_DISPLAY lies
    std::string videoDriver;                // SDL_VIDEODRIVER: the player's own choice of SDL's back end
    bool operator==(const DisplayNames&) const = default;
};

// One place a display server may listen at.
struct DisplaySocket {
    enum class Kind { file, abstract, tcp };
    Kind kind = Kind::file;
    std::string address; // the socket file, the abstract name (without its leading zero byte), or the host
    int port = 0;        // TCP only
    bool operator==(const DisplaySocket&) const = default;
};

// Where X servers put their local sockets, X<display number> each.
inline const std::filesystem::path x11SocketFolder = "/tmp/.X11-unix";
// An X server's first TCP port: display N listens on 6000 + N.
inline constexpr int x11FirstPort = 6000;

// The X server's sockets for DISPLAY `display`, in the order X clients try them: a path names the
// socket itself (a ".S" screen after a path that is none left off); "[unix/]:N[.S]" and
// "unix:N" the abstract socket and then the file X<N> in `socketFolder`, and for ":N" TCP on the
// local host last; "[tcp/]host:N" (an IPv6 host in brackets) only TCP. Empty for a DISPLAY that
// names no display.
std::vector<DisplaySocket> x11Sockets(std::string_view display,
                                      const std::filesystem::path& socketFolder = x11SocketFolder);

// The Wayland compositor's socket for WAYLAND_DISPLAY `display`: itself when absolute, else in
// `runtimeDirectory`; nullopt when it is empty or a relative name has no runtime directory.
std::optional<DisplaySocket> waylandSocket(std::string_view display, const std::filesystem::path& runtimeDirectory);

} // namespace platform
