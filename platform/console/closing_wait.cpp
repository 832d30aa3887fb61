// Whether a desktop start's window closes with the launcher: the decision from the start's facts.
#include "platform/console/closing_wait.h"

#include <algorithm>

namespace platform {
namespace {

// The command shells a player starts programs from, by the name their process has.
constexpr std::string_view shellNames[] = {"sh",    "bash",   "dash", "zsh",   "ksh",     "ksh93", "mksh",
                                           "pdksh", "yash",   "posh", "ash",   "busybox", "fish",  "tcsh",
                                           "csh",   "elvish", "nu",   "xonsh", "oksh",    "rc",    "es"};

} // namespace

bool isShellName(std::string_view name) {
    return std::find(std::begin(shellNames), std::end(shellNames), name) != std::end(shellNames);
}

bool windowClosesAtTheEnd(const StartFacts& facts, const RemoteLogin& remote) {
    if (facts.errorTerminal.empty() || !facts.leadsSession) return false;
    const bool overSsh = remote.terminal.empty() ? remote.connection : remote.terminal == facts.errorTerminal;
    if (overSsh) return false;
    return !facts.parentOnTheTerminal && !isShellName(facts.parentName);
}

} // namespace platform
