// The emulator's display decided from the variables and the sockets that answer.
#include "platform/emulator/emulator_display.h"

#include <vector>

namespace platform {

namespace {

// DOSBox is built on SDL 1.2, which opens windows on X servers only.
bool opensOnWayland(EmulatorKind kind) { return kind != EmulatorKind::dosbox; }

// Empty entries are dropped, so "x11,,wayland" gives two names. The names are views into
// `drivers`, whose text must outlive them.
std::vector<std::string_view> listed(std::string_view drivers) {
    std::vector<std::string_view> names;
    while (!drivers.empty()) {
        const auto comma = drivers.find(',');
        if (const auto name = drivers.substr(0, comma); !name.empty()) names.push_back(name);
        // After the last name there is no comma, and npos + 1 wraps to 0: nothing would be removed
        // and the loop would not end.
        if (comma == std::string_view::npos) break;
        drivers.remove_prefix(comma + 1);
    }
    return names;
}

} // namespace

// The runtime directory does not count, as it only says where a relative WAYLAND_DISPLAY lies.
bool namesADisplay(const DisplayNames& names) {
    return !names.x11.empty() || !names.wayland.empty() || !names.videoDriver.empty();
}

WindowDisplay windowDisplay(const Emulator& emulator, const DisplayNames& names,
                            const std::function<bool(const DisplaySocket&)>& answers) {
    const bool wayland = opensOnWayland(emulator.kind);
    auto x11Answers = [&] {
        // Sockets are asked in the order X clients try them, up to the first that answers. A
        // DISPLAY that names no display gives no sockets, so nothing is asked.
        for (const auto& socket : x11Sockets(names.x11)) {
            if (answers(socket)) return true;
        }
        return false;
    };
    auto waylandAnswers = [&] {
        const auto socket = waylandSocket(names.wayland, names.runtimeDirectory);
        // The order matters: an emulator that cannot open on Wayland causes no connection, and
        // `socket` is tested before it is read.
        return wayland && socket && answers(*socket);
    };
    WindowDisplay display;
    auto look = [&](const char* variable, const std::string& value) {
        if (!display.looked.empty()) display.looked += ", ";
        display.looked += std::string(variable) + "=" + value;
    };

    if (!names.x11.empty()) look("DISPLAY", names.x11);
    if (!names.wayland.empty()) look("WAYLAND_DISPLAY", names.wayland);

    if (!names.videoDriver.empty()) {
        const auto drivers = listed(names.videoDriver);
        // The whole list is gone through before any socket is asked: one other name, even after
        // "x11", settles the answer without a connection.
        for (const auto driver : drivers) {
            if (driver != x11VideoDriver && driver != waylandVideoDriver) {
                display.answers = true; // a back end of the player's that the launcher cannot look at
                return display;
            }
        }
        look("SDL_VIDEODRIVER", names.videoDriver);
        // The player's choice stands, so `videoDriver` is left alone on this path; any one listed
        // back end that answers is enough.
        for (const auto driver : drivers) {
            if ((driver == x11VideoDriver && x11Answers()) || (driver == waylandVideoDriver && waylandAnswers())) {
                display.answers = true;
                return display;
            }
        }
        return display;
    }

    // Both are asked even when X answers, because the choice below depends on both results.
    const bool onX11 = x11Answers();
    const bool onWayland = waylandAnswers();
    display.answers = onX11 || onWayland;
    // A back end is named only when exactly one display answers. With both there the emulator is
    // left its own choice, and with neither there is nothing to name.
    if (emulator.installation == EmulatorInstallation::native && onX11 != onWayland)
        display.videoDriver = std::string(onX11 ? x11VideoDriver : waylandVideoDriver);
    return display;
}

} // namespace platform
