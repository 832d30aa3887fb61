// The emulator lookup on Windows: PATH (with the program extensions), the App Paths of the
// registry, the folders each emulator's own installer uses, and winget's and Scoop's links. No
// Flatpak and no Snap; a window can always open.
#include "platform/emulator/emulator_lookup.h"

#include "platform/host/program_output.h"

#include <windows.h>

#include <string>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

bool isProgramFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    const std::string extension = path.extension().string();
    return _stricmp(extension.c_str(), ".exe") == 0 || _stricmp(extension.c_str(), ".com") == 0;
}

std::wstring variable(const wchar_t* name) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

// The program of `name` registered in App Paths by its installer, the player's before the
// machine's.
fs::path appPath(const std::wstring& program) {
    const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + program;
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        wchar_t value[MAX_PATH * 2] = {};
        DWORD size = sizeof value;
        if (::RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr, value, &size) ==
            ERROR_SUCCESS) {
            std::wstring path(value);
            if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') path = path.substr(1, path.size() - 2);
            if (isProgramFile(path)) return path;
        }
    }
    return {};
}

// Where each emulator's own installer and the package managers put it, below the folders of
// the environment: the folder and the program's name there.
struct InstallPlace {
    const wchar_t* base; // an environment variable
    const wchar_t* below;
};

std::vector<fs::path> installedPrograms(std::string_view name) {
    std::vector<InstallPlace> places;
    if (name == stagingProgram) {
        places = {{L"ProgramFiles", L"DOSBox Staging\\dosbox.exe"},
                  {L"LOCALAPPDATA", L"Programs\\DOSBox Staging\\dosbox.exe"},
                  {L"USERPROFILE", L"scoop\\apps\\dosbox-staging\\current\\dosbox.exe"}};
    } else if (name == dosboxXProgram) {
        places = {{L"ProgramFiles", L"DOSBox-X\\dosbox-x.exe"},
                  {L"SystemDrive", L"\\DOSBox-X\\dosbox-x.exe"},
                  {L"USERPROFILE", L"scoop\\apps\\dosbox-x\\current\\dosbox-x.exe"}};
    } else if (name == dosboxProgram) {
        places = {{L"ProgramFiles(x86)", L"DOSBox-0.74-3\\DOSBox.exe"},
                  {L"ProgramFiles", L"DOSBox-0.74-3\\DOSBox.exe"},
                  {L"USERPROFILE", L"scoop\\apps\\dosbox\\current\\dosbox.exe"}};
    }
    // winget and Scoop link every program they install into one folder of the player's.
    const std::wstring exe = std::wstring(name.begin(), name.end()) + L".exe";
    std::vector<fs::path> found;
    for (const auto& place : places) {
        const std::wstring base = variable(place.base);
        if (!base.empty()) found.push_back(fs::path(base) / place.below);
    }
    if (const std::wstring local = variable(L"LOCALAPPDATA"); !local.empty())
        found.push_back(fs::path(local) / L"Microsoft\\WinGet\\Links" / exe);
    if (const std::wstring scoop = variable(L"SCOOP"); !scoop.empty())
        found.push_back(fs::path(scoop) / L"shims" / exe);
    else if (const std::wstring profile = variable(L"USERPROFILE"); !profile.empty())
        found.push_back(fs::path(profile) / L"scoop\\shims" / exe);
    return found;
}

} // namespace

// Windows has no Flatpak installations.
std::vector<fs::path> flatpakInstallations(const char*, const char*, const char*, const char*) { return {}; }

// Every Windows session can open the emulator's window.
bool emulatorHasDisplay(const char*, const char*, const char*) { return true; }

fs::path findOnSearchPath(std::string_view name, std::string_view searchPath) {
    if (name.empty() || name.find_first_of("/\\:") != std::string_view::npos) return {};
    const std::string program = fs::path(name).has_extension() ? std::string(name) : std::string(name) + ".exe";
    while (true) {
        const auto semicolon = searchPath.find(';');
        std::string_view entry = searchPath.substr(0, semicolon);
        if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') entry = entry.substr(1, entry.size() - 2);
        // Only absolute folders: a program in the game directory is never taken for the emulator.
        if (!entry.empty() && fs::path(entry).is_absolute()) {
            const fs::path candidate = fs::path(entry) / program;
            if (isProgramFile(candidate)) return candidate;
        }
        if (semicolon == std::string_view::npos) return {};
        searchPath.remove_prefix(semicolon + 1);
    }
}

EmulatorLookup hostEmulatorLookup(EmulatorPlaces places, std::function<fs::path(std::string_view)> onSearchPath) {
    EmulatorLookup lookup;
    if (onSearchPath) {
        lookup.onSearchPath = std::move(onSearchPath);
    } else {
        lookup.onSearchPath = [searchPath = places.searchPath](std::string_view name) {
            // A choice written as a Windows path names its program itself.
            if (name.find_first_of("\\:") != std::string_view::npos)
                return isProgramFile(name) ? fs::path(name) : fs::path{};
            if (fs::path found = findOnSearchPath(name, searchPath); !found.empty()) return found;
            const std::string exe = std::string(name) + ".exe";
            if (fs::path found = appPath(std::wstring(exe.begin(), exe.end())); !found.empty()) return found;
            for (const auto& candidate : installedPrograms(name))
                if (isProgramFile(candidate)) return candidate;
            return fs::path{};
        };
    }
    lookup.isProgram = isProgramFile;
    lookup.flatpakExported = [](std::string_view) { return false; };
    lookup.flatpakKnows = [](std::string_view) { return false; };
    lookup.versionText = [](const fs::path& program) { return host::runForOutput(program, {"--version"}).output; };
    lookup.snapDirectory.clear();
    return lookup;
}

} // namespace platform
