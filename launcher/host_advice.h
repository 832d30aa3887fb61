// What the player is told to do on this host about a refusal, a drive, the game program and the
// emulator: the parts of the launcher's lines that name the host's own tools (posix/: chmod,
// ln -s, apt, Flatpak, Snap; windows/: the Security tab, the drive letters, the installers).
#pragma once

#include <filesystem>
#include <string>

#include "platform/emulator/emulator_search.h"

namespace launcher {

// The fix when the player may not write on the temp drive (a sentence).
std::string writeRightFix();
// The fix when the player may not write `file` of the game directory (a sentence).
std::string fileWriteRightFix(const std::filesystem::path& file);
// The line of drive `drive` ("D:") that is not ready; `target` is where its link leads (POSIX)
// or its root (Windows).
std::string driveNotReadyLine(const std::string& drive, const std::string& target);
// The line of drive `drive` that does not exist; `link` is the link that would make it (POSIX).
std::string driveMissingLine(const std::string& drive, const std::filesystem::path& link);
// The line of a native game program `program` that is not run, owned by `owner` or writable by
// others.
std::string untrustedProgramLine(const std::string& program, const std::string& owner);
// How to install the emulator of `kind` (a sentence).
std::string installHint(platform::EmulatorKind kind);
// The line of the DOS program `program` without an emulator.
std::string emulatorMissingLine(const std::string& program);
} // namespace launcher
