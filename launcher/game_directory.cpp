// Finding the game directory: the current one, or the one the configuration's link names.
#include "launcher/game_directory.h"

#include <cctype>
#include <string>
#include <system_error>

namespace launcher {
namespace {

namespace fs = std::filesystem;

bool sameLetters(const std::string& name, const std::string& wanted) {
    if (name.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const char lower = c < 0x80 ? static_cast<char>(std::tolower(c)) : name[i];
        if (lower != wanted[i]) return false;
    }
    return true;
}

// The XDG rule: the base directory when it is absolute (a relative or empty one is to be
// ignored), else its default below the home folder.
fs::path underHome(const char* base, const char* home, const char* below) {
    if (base != nullptr && base[0] == '/') return fs::path(base) / "varnok";
    if (home != nullptr && home[0] != '\0') return fs::path(home) / below / "varnok";
    return {};
}

} // namespace

bool holdsGame(const fs::path& directory) {
    std::error_code ec;
    // The usual spellings first, one look each: a directory of many files is listed only when
    // the game's names are spelt some other way.
    for (const char* name : {"Data", "DATA", "data"})
        if (fs::is_directory(directory / name, ec)) return true;
    for (const char* name : {"menue.exe", "MENUE.EXE", "Menue.exe"})
        if (fs::is_regular_file(directory / name, ec)) return true;
    for (fs::directory_iterator entry(directory, ec), end; !ec && entry != end; entry.increment(ec)) {
        const std::string name = entry->path().filename().string();
        if (sameLetters(name, "menue.exe") && entry->is_regular_file(ec)) return true;
        if (sameLetters(name, "data") && entry->is_directory(ec)) return true;
    }
    return false;
}

bool holdsDataFolder(const fs::path& directory) {
    std::error_code ec;
    for (const char* name : {"Data", "DATA", "data"})
        if (fs::is_directory(directory / name, ec)) return true;
    for (fs::directory_iterator entry(directory, ec), end; !ec && entry != end; entry.increment(ec))
        if (sameLetters(entry->path().filename().string(), "data") && entry->is_directory(ec)) return true;
    return false;
}

fs::path configFolder(const char* xdgConfigHome, const char* home) {
    return underHome(xdgConfigHome, home, ".config");
}

fs::path driveMapFolder(const fs::path& configFolder) {
    return configFolder.empty() ? configFolder : configFolder / "dosdevices";
}

std::optional<fs::path> findGameDirectory(const fs::path& current, const fs::path& configFolder) {
    if (holdsGame(current)) return current;
    if (configFolder.empty() || gameLinkOfAnotherUser(configFolder)) return std::nullopt;
    std::error_code ec;
    const fs::path linked = fs::canonical(configFolder / "game", ec);
    if (ec || !fs::is_directory(linked, ec) || !holdsGame(linked)) return std::nullopt;
    return linked;
}

std::optional<platform::host::ForeignLink> gameLinkOfAnotherUser(const fs::path& configFolder) {
    if (configFolder.empty()) return std::nullopt;
    return platform::host::foreignLinkAmong({configFolder, configFolder / "game"});
}

fs::path emulatorLogFile(const char* xdgStateHome, const char* home) {
    const fs::path folder = underHome(xdgStateHome, home, ".local/state");
    return folder.empty() ? folder : folder / "dosbox.log";
}

} // namespace launcher
