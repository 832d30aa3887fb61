/*
 * Makes a disposable Wine prefix from a template one and describes how to run Windows programs in
 * it. The constructor has a script provide the template, copies what a test may change and links
 * the rest. The drive and variable setters then edit that folder directly, as symlinks and
 * registry text, without starting Wine. Registry edits must come before the first Wine program,
 * because a running Wine server keeps the registry in memory. The destructor stops that server.
 */
#include "support/wine_prefix.h"

#include "support/shell_run.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// The name goes into the command line unquoted, so it must be a plain word.
bool onPath(const std::string& program) { return runShell("command -v " + program + " >/dev/null").status == 0; }

} // namespace

WindowsBuild windowsBuildIn(const fs::path& source) {
    const char* named = std::getenv("VARNOK_WINDOWS_BUILD");
    // An empty variable counts as unset and gives the default folder.
    const fs::path folder = named != nullptr && named[0] != '\0' ? fs::path(named) : source / "build-windows";
    return {source,
            folder,
            folder / "varnok.exe",
            folder / "menue.exe",
            folder / "menue-dos.exe",
            folder / "stand_in_emulator.exe",
            folder / "wine-prefix"};
}

std::optional<std::string> windowsBuildMissing(const WindowsBuild& build) {
    if (!onPath("wine")) return "Wine is not installed (tools/deps.sh installs wine and wine64)";
    // The first missing file is the one reported. The prefix is not checked, since the WinePrefix
    // constructor has it made.
    for (const fs::path& needed : {build.varnok, build.nativeGame, build.dosGame, build.emulator}) {
        if (!fs::exists(needed)) return needed.string() + " is missing: make windows builds it";
    }
    return std::nullopt;
}

WinePrefix::WinePrefix(const WindowsBuild& build, fs::path where) : where_(std::move(where)) {
    const auto made = runShell(quoted(build.source / "tools" / "wine_prefix.sh") + " " + quoted(build.prefix));
    if (made.status != 0) throw std::runtime_error("the Wine prefix cannot be made: " + made.output);
    fs::create_directories(where_ / "dosdevices");
    fs::create_directories(driveC());
    // The timestamp goes along so that Wine does not take the copy for an outdated prefix and
    // update it. An existing target makes copy_file throw, so `where_` must be fresh.
    for (const char* file : {"system.reg", "user.reg", "userdef.reg", ".update-timestamp"})
        fs::copy_file(build.prefix / file, where_ / file);
    // The system's folders are shared; the root of C: and the player's folders are this test's.
    for (const auto& entry : fs::directory_iterator(build.prefix / "drive_c")) {
        const fs::path name = entry.path().filename();
        // Symlinks inside users are copied as links, not followed. Plain files in the template's
        // root are left out.
        if (name == "users")
            fs::copy(entry.path(), driveC() / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        else if (entry.is_directory())
            fs::create_directory_symlink(entry.path(), driveC() / name);
    }
    // The relative target is resolved from dosdevices, so it leads to this prefix's own drive_c.
    fs::create_directory_symlink("../drive_c", where_ / "dosdevices" / "c:");
    fs::create_directory_symlink("/", where_ / "dosdevices" / "z:");
}

WinePrefix::~WinePrefix() {
    // -k kills the server and -w waits until it is gone, so nothing still writes to the folder
    // afterwards.
    static_cast<void>(runShell("WINEPREFIX=" + quoted(where_) + " wineserver -k 2>/dev/null; WINEPREFIX=" +
                               quoted(where_) + " wineserver -w 2>/dev/null"));
}

void WinePrefix::mapDrive(char letter, const fs::path& folder) {
    const char lower = static_cast<char>(letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter);
    const fs::path link = where_ / "dosdevices" / (std::string(1, lower) + ":");
    std::error_code ec;
    // The old link must go first, as creating a symlink over an existing name fails. Only the link
    // is removed, not its target.
    fs::remove(link, ec);
    fs::create_directory_symlink(folder, link);
}

void WinePrefix::setMachineVariable(const std::string& name, const std::string& value) {
    const fs::path registry = where_ / "system.reg";
    std::ifstream in(registry, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::string escaped;
    // Registry text doubles backslashes: C:\a is stored as C:\\a.
    for (const char c : value) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    const std::string key = "\"" + name + "\"=";
    // The leading newline ties the match to the start of a line, so a longer name ending in `name`
    // does not match. The replacement starts at `at + 1` and stops before the next newline,
    // keeping both line breaks.
    const auto at = text.find("\n" + key);
    if (at == std::string::npos) throw std::runtime_error("no variable " + name + " in Wine's registry");
    const auto end = text.find('\n', at + 1);
    text.replace(at + 1, end - at - 1, key + "\"" + escaped + "\"");
    std::ofstream(registry, std::ios::binary | std::ios::trunc) << text;
}

fs::path WinePrefix::appData() const {
    const char* user = std::getenv("USER");
    return driveC() / "users" / (user != nullptr && user[0] != '\0' ? user : "root") / "AppData" / "Roaming";
}

Program WinePrefix::program(const fs::path& exe, std::vector<std::string> args, const fs::path& directory) const {
    Program program;
    // PIPESTATUS needs bash: its element 0 is wine's status, where the pipeline alone would give
    // cat's. The exe arrives as $0 and the arguments as $@, so spaces in them survive.
    program.path = "/bin/bash";
    // The pipe to cat keeps Wine's console from taking the VT bytes for cells of its own.
    program.args = {"-c", "wine \"$0\" \"$@\" | cat; exit ${PIPESTATUS[0]}", exe.string()};
    program.args.insert(program.args.end(), args.begin(), args.end());
    program.workingDirectory = directory;
    program.environment = {
        {"WINEPREFIX", where_.string()},
        {"WINEDEBUG", "-all"},
        {"WINEDLLOVERRIDES", "mscoree,mshtml,winealsa.drv,winepulse.drv,wineoss.drv,winecoreaudio.drv="},
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
    };
    return program;
}

} // namespace testing_support
