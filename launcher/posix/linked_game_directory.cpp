// The game directory behind the link `game` of the configuration folder, on POSIX.
#include "launcher/game_directory.h"

#include <system_error>

namespace launcher {

namespace fs = std::filesystem;

std::optional<fs::path> linkedGameDirectory(const fs::path& configFolder) {
    if (configFolder.empty() || gameLinkOfAnotherUser(configFolder)) return std::nullopt;
    std::error_code ec;
    const fs::path linked = fs::canonical(configFolder / "game", ec);
    if (ec || !fs::is_directory(linked, ec) || !holdsGame(linked)) return std::nullopt;
    return linked;
}

} // namespace launcher
