// Windows players keep no links: the game directory is named by varnok.conf's `game =` alone.
#include "launcher/game_directory.h"

namespace launcher {

std::optional<std::filesystem::path> linkedGameDirectory(const std::filesystem::path&) { return std::nullopt; }

} // namespace launcher
