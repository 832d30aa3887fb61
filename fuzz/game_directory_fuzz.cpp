// Fuzzes the game directory check: the input is a list of entries, each a kind byte (even: a
// file, odd: a folder) and a name up to a byte 0 or '/', made in a scratch directory. The check
// must find the game exactly when a file spelt "menue.exe" or a folder spelt "data" is among them
// in any case of the ASCII letters (other bytes as they are).
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "launcher/game_directory.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

bool sameLettersAscii(std::string_view name, std::string_view lower) {
    if (name.size() != lower.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const testing_support::TempDir scratch;
    const fs::path directory = scratch.path() / "game";
    std::error_code ec;
    fs::remove_all(directory, ec);
    fs::create_directory(directory);
    bool expected = false;
    std::size_t i = 0;
    for (int entries = 0; i < size && entries < 16; ++entries) {
        const bool folder = data[i++] % 2 == 1;
        std::string name;
        while (i < size && data[i] != 0 && data[i] != '/') name += static_cast<char>(data[i++]);
        ++i;
        if (name.empty() || name == "." || name == ".." || name.size() > 255) continue;
        const fs::path path = directory / name;
        if (fs::exists(fs::symlink_status(path, ec))) continue;
        if (folder) {
            fs::create_directory(path, ec);
        } else {
            std::ofstream(path) << "x";
        }
        if (!fs::exists(fs::symlink_status(path, ec))) continue;
        expected = expected || (folder ? sameLettersAscii(name, "data") : sameLettersAscii(name, "menue.exe"));
    }
    if (launcher::holdsGame(directory) != expected) std::abort();
    return 0;
}
