// The display on Windows: the session's own desktop, which SDL's Windows back end opens windows
// on; there are no display servers' sockets to reach.
#include "platform/emulator/display_check.h"

namespace platform {

namespace {

constexpr const char* windowsVideoDriver = "windows";

} // namespace

bool socketAnswers(const DisplaySocket&, std::chrono::milliseconds) { return false; }

DisplayNames hostDisplayNames(const DisplayNames& environment) {
    DisplayNames names = environment;
    if (names.videoDriver.empty()) names.videoDriver = windowsVideoDriver;
    return names;
}

} // namespace platform
