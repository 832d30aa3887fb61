// The emulator's settings files: the player's own, found where each emulator keeps it without
// running the emulator (which writes a default file where there is none), and the game
// directory's own, which is read on top of the player's.
#pragma once

#include "platform/emulator/emulator_search.h"

#include <filesystem>

namespace platform {

// The player's own settings file for `emulator`, as it would find it: DOSBox Staging's primary
// file (beside its program in a portable layout, else <config>/dosbox/dosbox-staging.conf);
// DOSBox-X's <config>/dosbox-x/dosbox-x.conf, else its versioned file there (its own version's,
// or the newest when its version is not known); DOSBox's <home>/.dosbox/dosbox-<version>.conf (the
// newest when its version is not known). Natively <home> is `home` and <config> `configHome`
// (XDG_CONFIG_HOME) when it is absolute, else `home`/.config. A sandboxed emulator keeps them in
// its sandbox's own folder of the home: a Flatpak app in ~/.var/app/<app id>/ (<config> its
// config/ there, and <home> that folder, where the app keeps what it would keep in the home), a
// Snap in ~/snap/<snap name>/current/ (its home, <config> .config/ there). Empty when the player
// has none.
std::filesystem::path playerConfigFile(const Emulator& emulator, const std::filesystem::path& home,
                                       const std::filesystem::path& configHome);

// The game directory's own settings for `kind`, its file names in any case: dosbox.conf, and for
// DOSBox-X its dosbox-x.conf before that, as DOSBox-X prefers it. Empty when there is none.
std::filesystem::path gameConfigFile(EmulatorKind kind, const std::filesystem::path& gameDirectory);

} // namespace platform
