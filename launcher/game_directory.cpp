// Finding the game directory: the current one, or the one the configuration's link names.
#include "launcher/game_directory.h"

#include <string>
#include <system_error>

#include "platform/host/text_case.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

// The XDG rule: the base directory when it is absolute (a relative or empty one is to be
// ignored), else its default below the home folder.
fs::path underHome(const char* base, const char* home, const char* below) {
    if (base != nullptr && base[0] == '/') return fs::path(base) / "varnok";
    if (home != nullptr && home[0] != '\0') return fs::path(home) / below / "varnok";
    return {};
}

// The game's own entries in a directory, found without regard to case.
struct GameEntries {
    bool program = false;    // a file menue.exe
    bool dataFolder = false; // a folder Data
};

GameEntries gameEntries(const fs::path& directory) {
    std::error_code ec;
    GameEntries found;
    // The usual spellings first, one look each: a directory of many files is listed only when a
    // name of the game's is spelt some other way or missing.
    for (const char* name : {"Data", "DATA", "data"})
        found.dataFolder = found.dataFolder || fs::is_directory(directory / name, ec);
    for (const char* name : {"menue.exe", "MENUE.EXE", "Menue.exe"})
        found.program = found.program || fs::is_regular_file(directory / name, ec);
    for (fs::directory_iterator entry(directory, ec), end; !ec && entry != end && !(found.program && found.dataFolder);
         entry.increment(ec)) {
        const std::string name = platform::host::asciiLowered(entry->path().filename().string());
        if (name == "menue.exe" && entry->is_regular_file(ec)) found.program = true;
        if (name == "data" && entry->is_directory(ec)) found.dataFolder = true;
    }
    return found;
}

} // namespace

bool holdsGame(const fs::path& directory) {
    const GameEntries found = gameEntries(directory);
    return found.program || found.dataFolder;
}

bool holdsDataFolder(const fs::path& directory) { return gameEntries(directory).dataFolder; }

fs::path configFolder(const char* xdgConfigHome, const char* home) { return underHome(xdgConfigHome, home, ".config"); }

fs::path driveMapFolder(const fs::path& configFolder) {
    return configFolder.empty() ? configFolder : configFolder / "dosdevices";
}

std::optional<fs::path> findGameDirectory(const fs::path& current, const fs::path& configFolder,
                                          const fs::path& configured) {
    if (holdsGame(current)) return current;
    if (auto linked = linkedGameDirectory(configFolder)) return linked;
    if (configured.empty()) return std::nullopt;
    std::error_code ec;
    const fs::path named = fs::canonical(configured, ec);
    if (ec || !fs::is_directory(named, ec) || !holdsGame(named)) return std::nullopt;
    return named;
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
