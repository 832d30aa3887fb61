// The player's settings file $XDG_CONFIG_HOME/varnok/varnok.conf: lines "key = value", blank
// lines and lines that begin with "#" left out. It holds the emulator and the game directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

struct VarnokConf {
    std::string emulator; // "emulator = ...": a program name, a path or a Flatpak app id; empty: none
    std::string game;     // "game = ...": the game directory, where no link names one; empty: none
    // A "varnok:" line for each line that is not understood (an unknown key, no "="), and for a
    // file that cannot be read. None of them stops the launcher.
    std::vector<std::string> warnings;
};

// The settings in the text of `file` (named `name` in warnings).
VarnokConf parseVarnokConf(std::string_view text, const std::string& name);

// The settings in `file`; a missing file holds none and is no warning. Only an ordinary file of
// at most 64 KiB is read: a FIFO or a device there never holds the start.
VarnokConf readVarnokConf(const std::filesystem::path& file);

// An emulator choice as the lookup takes it: "~/" stands for `home`, and a relative path (with a
// "/") is taken from `base` (where the player started, or the configuration folder for
// varnok.conf); a name or a Flatpak app id stays as it is.
std::string emulatorChoice(std::string_view value, const std::filesystem::path& base,
                           const std::filesystem::path& home);

// The settings file in the configuration folder (launcher::configFolder).
std::filesystem::path varnokConfFile(const std::filesystem::path& configFolder);

} // namespace launcher
