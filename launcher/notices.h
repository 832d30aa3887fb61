// The launcher's notices on standard error, in the player's language: why it cannot run here,
// where the emulator runs the game, and what closes the window of a desktop start.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/emulator/emulator_search.h"
#include "platform/host/host_error.h"

namespace launcher {

// No game in `current` and none behind the link `link` (on Windows: none named by the settings
// file beside it): both ways named. Defined with the host's advice (posix/, windows/).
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

} // namespace launcher
