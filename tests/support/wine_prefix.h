// The Windows build's varnok.exe under Wine for end-to-end tests: a light Wine prefix of a test's
// own (its registry copied from the build's prefix, the system's folders linked, its own C:
// root, user folders and drive letters), and the program that runs a Windows program in it with
// its standard output a pipe, so that the VT bytes reach the pseudo-terminal as they are.
//
// Usage:
//     if (const auto why = windowsBuildMissing(windowsBuild())) GTEST_SKIP() << *why;
//     testing_support::WinePrefix wine{windowsBuild(), scratch / "prefix"};
//     wine.mapDrive('d', gameFolder);                      // D: is the game's folder
//     TerminalSession session(wine.program(windowsBuild().varnok, {}, gameFolder));
#pragma once

#include "support/program.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Where the Windows build lies: build-windows/ of the source tree (VARNOK_WINDOWS_BUILD names
// another), with varnok.exe, the stand-in game and emulator, and the build's own Wine prefix.
struct WindowsBuild {
    std::filesystem::path source; // the repository, with tools/ and examples/game
    std::filesystem::path folder;
    std::filesystem::path varnok;     // varnok.exe
    std::filesystem::path nativeGame; // menue.exe, the stand-in game built for Windows
    std::filesystem::path dosGame;    // menue-dos.exe, the stand-in game as a DOS program
    std::filesystem::path emulator;   // stand_in_emulator.exe, which records its command line
    std::filesystem::path prefix;     // the build's Wine prefix, the template of the tests'
};
WindowsBuild windowsBuildIn(const std::filesystem::path& source);
#ifdef VARNOK_SOURCE_DIR
// The Windows build beside this test's source tree.
inline WindowsBuild windowsBuild() { return windowsBuildIn(VARNOK_SOURCE_DIR); }
#endif

// Why the Windows e2e tests cannot run with `build` (no Wine, no Windows build); nullopt when
// they can.
std::optional<std::string> windowsBuildMissing(const WindowsBuild& build);

class WinePrefix {
public:
    // A prefix at `where` (a folder of the test's scratch), made from the build's prefix (which
    // is made first when missing, a few seconds once): C: and Z: as Wine has them.
    WinePrefix(const WindowsBuild& build, std::filesystem::path where);
    // Ends the prefix's Wine server and every program still running in it.
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    // Drive `letter` (either case) stands for the host folder `folder`, which need not exist
    // (a drive without its medium: A: is a removable drive then, others none at all).
    void mapDrive(char letter, const std::filesystem::path& folder);
    // Gives the machine's environment variable `name` (one Wine's registry sets, such as ComSpec)
    // the Windows value `value` for the programs of this prefix; call before any is started.
    void setMachineVariable(const std::string& name, const std::string& value);
    // The host folder of drive C:'s root, private to this prefix.
    std::filesystem::path driveC() const { return where_ / "drive_c"; }
    // The player's roaming application data (%APPDATA%) as a host folder.
    std::filesystem::path appData() const;

    // `exe` with `args` under Wine in this prefix, started in the host folder `directory` (its
    // Windows current directory is the drive that holds it), standard output through a pipe,
    // the exit status varnok.exe's own.
    Program program(const std::filesystem::path& exe, std::vector<std::string> args,
                    const std::filesystem::path& directory) const;

private:
    std::filesystem::path where_;
};

} // namespace testing_support
