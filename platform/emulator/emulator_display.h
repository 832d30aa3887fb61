// Which display an emulator's window opens on: the back end the player chose for SDL, or else the
// X server and the Wayland compositor that the environment names, as far as they answer and the
// emulator can use them; and the back end SDL is held to, so that it cannot fall back to a window
// nobody sees or to drawing over the terminal. A pure decision over what the sockets say.
#pragma once

#include "platform/emulator/display_sockets.h"
#include "platform/emulator/emulator_search.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// SDL's names of the back ends whose servers the launcher can look for.
inline constexpr std::string_view x11VideoDriver = "x11";
inline constexpr std::string_view waylandVideoDriver = "wayland";

// Whether the environment names a display at all: DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER set.
bool namesADisplay(const DisplayNames& names);

// What the look at the display found.
struct WindowDisplay {
    bool answers = false;
    // The SDL_VIDEODRIVER the emulator is started with; empty: SDL's own choice stands.
    std::string videoDriver;
    // The variables that named the displays looked at, for the player ("DISPLAY=:1,
    // WAYLAND_DISPLAY=wayland-1").
    std::string looked;
};

// The display of `emulator`'s window, each socket asked through `answers`. A SDL_VIDEODRIVER of
// the player's own stands: one that names only x11 and wayland needs one of those to answer, any
// other back end is believed. Otherwise the X server of DISPLAY and, for the emulators built on
// SDL 2 (DOSBox Staging, DOSBox-X; DOSBox's SDL 1.2 has no Wayland), the compositor of
// WAYLAND_DISPLAY are asked; when exactly one answers, a native emulator is held to it, as SDL
// would pick it anyway; with both, SDL's own order stands. A sandboxed emulator is never held,
// its sandbox deciding which servers it sees.
WindowDisplay windowDisplay(const Emulator& emulator, const DisplayNames& names,
                            const std::function<bool(const DisplaySocket&)>& answers);

} // namespace platform
