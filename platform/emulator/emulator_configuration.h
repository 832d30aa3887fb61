// The emulator's settings files: the player's own, found where each emulator keeps it without
// running the emulator (which writes a default file where there is none), and the game
// directory's own, which is read on top of the player's.
#pragma once

#include "platform/emulator/emulator_search.h"

#include <filesystem>

namespace platform {

// The player's own settings file for a native `emulator`, as it would find it: DOSBox Staging's
// primary file (beside its program in a portable layout, else <config>/dosbox/dosbox-staging.conf);
// DOSBox-X's <config>/dosbox-x/dosbox-x.conf, else its versioned file there (its own version's,
// or the newest when its version is not known); DOSBox's ~/.dosbox/dosbox-<version>.conf (the
// newest when its version is not known). <config> is `configHome` (XDG_CONFIG_HOME) when it is
// absolute, else `home`/.config. Empty when the player has none, and for a sandboxed emulator,
// which finds its own in its sandbox.
std::filesystem::path playerConfigFile(const Emulator& emulator, const std::filesystem::path& home,
                                       const std::filesystem::path& configHome);

// The game directory's own settings for `kind`, its file names in any case: dosbox.conf, and for
// DOSBox-X its dosbox-x.conf before that, as DOSBox-X prefers it. Empty when there is none.
std::filesystem::path gameConfigFile(EmulatorKind kind, const std::filesystem::path& gameDirectory);

} // namespace platform
