// The usage of --help, in the player's language.
#pragma once

#include <filesystem>
#include <string>

namespace launcher {

// The usage: the keys, the drive map, the game link, the emulator, the files, with the
// configuration folder `configFolder` and DOSBox's log `log` where they are known; in the host's
// terms (posix/: the links; windows/: the real drives and varnok.conf's game =).
std::string usageText(const std::filesystem::path& configFolder, const std::filesystem::path& log);

// Prints the usage on standard output, touching neither the terminal's modes nor any file; the
// result is the exit code.
int printHelp();

} // namespace launcher
