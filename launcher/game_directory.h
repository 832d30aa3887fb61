// Where the game is: the directory the launcher works in and hands drive C: to.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/host/ownership.h"

namespace launcher {

// Whether `directory` holds a game: a file menue.exe or a folder Data, found without regard to
// case.
bool holdsGame(const std::filesystem::path& directory);

// Whether `directory` has the game's Data folder, in any case.
bool holdsDataFolder(const std::filesystem::path& directory);

// The launcher's configuration folder: $XDG_CONFIG_HOME/varnok, else $HOME/.config/varnok
// (null: unset); empty when neither is set. The drive links lie in its dosdevices/.
std::filesystem::path configFolder(const char* xdgConfigHome, const char* home);

// The folder of drive links: dosdevices/ in the configuration folder; empty when that is (then
// no drive is mapped).
std::filesystem::path driveMapFolder(const std::filesystem::path& configFolder);

// The game directory: `current` when it holds a game, else the one the host's configuration
// names (linkedGameDirectory), else `configured` (varnok.conf's `game =`) when it holds one;
// nullopt otherwise, before anything is read or written. A game directory with a Data folder
// and no menue.exe is one all the same: its missing game program is found out at the hand-off.
std::optional<std::filesystem::path> findGameDirectory(const std::filesystem::path& current,
                                                       const std::filesystem::path& configFolder,
                                                       const std::filesystem::path& configured = {});

// The game directory the host's configuration folder names, when it holds a game (posix/: the
// link `game` in `configFolder`, followed only when it and the folder are the player's or root's,
// as gameLinkOfAnotherUser tells; windows/: none, as Windows players keep no links).
std::optional<std::filesystem::path> linkedGameDirectory(const std::filesystem::path& configFolder);

// The configuration folder or its link `game` when one of them is a link of another user's,
// which findGameDirectory does not follow.
std::optional<platform::host::ForeignLink> gameLinkOfAnotherUser(const std::filesystem::path& configFolder);

// The log of DOSBox's output: $XDG_STATE_HOME/varnok/dosbox.log, else
// $HOME/.local/state/varnok/dosbox.log; empty when neither is set.
std::filesystem::path emulatorLogFile(const char* xdgStateHome, const char* home);

} // namespace launcher
