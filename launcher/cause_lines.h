// The line on standard error that names the host's cause of an end and its fix, in the player's
// language. The facts of the file system a line needs are found first (causeFacts), so that the
// line itself is formatted from what it is given alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "launcher/failure_handling.h"

namespace launcher {

// What the file system says about the file a refusal names, as its line needs it.
struct CauseFacts {
    // The file lies in the game directory (as given, or as its real path): no other temp drive
    // can help it.
    bool inGameDirectory = false;
    // The first folder on the way to that file that is not there, below the game directory;
    // empty when all are there.
    std::filesystem::path missingFolder;
    // The game directory has its Data folder (asked only for a path not found without a file).
    bool gameHasDataFolder = true;
};

// Looks at the file system for the facts about the cause of `end` in `gameDirectory`.
CauseFacts causeFacts(const LauncherEnd& end, const std::filesystem::path& gameDirectory);

// The line that names the host's cause of a start abandoned or a fatal report, and the fix;
// nullopt for the other ends. A file of `gameDirectory` (`facts`) gets a fix there, not on the
// temp drive. Without a newline; touches no file.
std::optional<std::string> causeLine(const LauncherEnd& end, const std::filesystem::path& gameDirectory,
                                     const CauseFacts& facts);
// The same with the facts looked up now.
std::optional<std::string> causeLine(const LauncherEnd& end, const std::filesystem::path& gameDirectory);

} // namespace launcher
