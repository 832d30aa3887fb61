// The launcher's own messages on the standard error, in the player's language: why it cannot
// run here, what the host said about the failure that ended it, where the emulator runs the game, and
// the usage. The game's screens stay as they are, in German.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/failure_handling.h"
#include "platform/dos/emulator_search.h"
#include "platform/host/host_error.h"

namespace launcher {

// `text` from outside (a file name, TERM, a line of a file) as a message may show it: control
// bytes (C0, DEL, C1) and bytes of no UTF-8 character written as \x1B, so that none acts on
// the terminal.
std::string shownSafely(std::string_view text);

// What the file system says about the file a refusal names, as its cause line needs it.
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

// No game in `current` and none behind the link `link`: both ways named.
std::string noGameDirectoryLine(const std::filesystem::path& current, const std::filesystem::path& link);

// A link of `owner`'s (another user) that is not followed: named, and what to do about it.
std::string foreignLinkLine(const std::filesystem::path& link, const std::string& owner);

// At the hand-off of a DOS program: the game runs in the window of `emulator` (named with its
// kind of installation), its messages in `log` (empty: none kept), or, when `logError` says why
// the log could not be opened (host::logIsLink, host::logIsSpecial, another refusal), not kept
// and why.
std::string emulatorLine(const platform::Emulator& emulator, const std::filesystem::path& log,
                         const std::optional<platform::host::HostError>& logError = std::nullopt);

// What a desktop start shows below its last line until a key closes the window.
std::string closeWindowPrompt();

// The usage of --help: the keys, the drive map, the game link, the emulator, the files.
std::string usageText(const std::filesystem::path& configFolder, const std::filesystem::path& log);

} // namespace launcher
