// The launcher's environment, read through a lookup of its variables: the folders by the XDG
// rules, the terminal's variables, PATH, the Flatpak installations, the display and the chosen
// emulator; nothing is taken from the process's own environment.
#include "launcher/launch_environment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Variables = std::map<std::string, std::string>;
using Paths = std::vector<fs::path>;

// One set of variables and what is to be read from it. An empty path or an empty display name
// means that the variables gave none.
struct EnvironmentCase {
    const char* name;
    Variables variables;
    fs::path configuration;
    fs::path emulatorLog;
    // In the order of the search: the user's own installation first, then the system's.
    Paths flatpakInstallations;
    platform::DisplayNames display;
};

// Stands in for getenv: an unset variable gives a null pointer, a variable set to nothing gives an
// empty string, so both can be tested. The pointers lead into the map, which outlives the call.
launcher::LaunchEnvironment readFrom(const Variables& variables) {
    return launcher::readEnvironment([&](const char* name) -> const char* {
        const auto it = variables.find(name);
        return it == variables.end() ? nullptr : it->second.c_str();
    });
}

TEST(LaunchEnvironment, FollowsTheRuleOfEachVariable) {
    // XDG_DATA_HOME has flatpak added to it, so /x/data gives /x/data/flatpak, while
    // FLATPAK_USER_DIR and FLATPAK_SYSTEM_DIR are taken as the folders themselves. Without a home
    // directory the user's installation is left out and the system's stays. A relative XDG base
    // gives the same folders as an unset one.
    const EnvironmentCase cases[] = {
        {"NothingSet", {}, {}, {}, {"/var/lib/flatpak"}, {}},
        {"ADesktopSession",
         {{"HOME", "/home/p"}, {"DISPLAY", ":0"}},
         "/home/p/.config/varnok",
         "/home/p/.local/state/varnok/dosbox.log",
         {"/home/p/.local/share/flatpak", "/var/lib/flatpak"},
         {":0", "", "", ""}},
        {"TheXdgBases",
         {{"HOME", "/home/p"},
          {"XDG_CONFIG_HOME", "/x/config"},
          {"XDG_STATE_HOME", "/x/state"},
          {"XDG_DATA_HOME", "/x/data"},
          {"WAYLAND_DISPLAY", "wayland-0"},
          {"XDG_RUNTIME_DIR", "/run/user/7"}},
         "/x/config/varnok",
         "/x/state/varnok/dosbox.log",
         {"/x/data/flatpak", "/var/lib/flatpak"},
         {"", "wayland-0", "/run/user/7", ""}},
        {"RelativeXdgBasesAreIgnored",
         {{"HOME", "/home/p"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_STATE_HOME", "state"}, {"XDG_DATA_HOME", "data"}},
         "/home/p/.config/varnok",
         "/home/p/.local/state/varnok/dosbox.log",
         {"/home/p/.local/share/flatpak", "/var/lib/flatpak"},
         {}},
        {"EmptyValuesCountAsUnset",
         {{"HOME", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"FLATPAK_SYSTEM_DIR", ""}},
         {},
         {},
         {"/var/lib/flatpak"},
         {}},
        {"FlatpaksOwnFoldersAndAVideoDriverChosenOnPurpose",
         {{"HOME", "/home/p"}, {"FLATPAK_USER_DIR", "/u"}, {"FLATPAK_SYSTEM_DIR", "/s"}, {"SDL_VIDEODRIVER", "dummy"}},
         "/home/p/.config/varnok",
         "/home/p/.local/state/varnok/dosbox.log",
         {"/u", "/s"},
         {"", "", "", "dummy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto environment = readFrom(c.variables);
        EXPECT_EQ(environment.configuration, c.configuration);
        EXPECT_EQ(environment.emulatorLog, c.emulatorLog);
        EXPECT_EQ(environment.flatpakInstallations, c.flatpakInstallations);
        EXPECT_EQ(environment.display, c.display);
    }
}

// These values are passed on untouched, even where they look unfinished: the relative entry in
// PATH stays, and so does the ~ in the emulator's name, which is resolved later, when the
// emulator's settings are made.
TEST(LaunchEnvironment, TakesTheTerminalsTheSearchPathAndTheChoiceAsTheyAre) {
    const auto environment = readFrom({{"HOME", "/home/p"},
                                       {"TERM", "xterm-256color"},
                                       {"COLORTERM", "truecolor"},
                                       {"TERMINFO", "/t"},
                                       {"TERMINFO_DIRS", "/a:/b"},
                                       {"PATH", "/usr/bin:bin"},
                                       {"VARNOK_EMULATOR", "~/dosbox x"},
                                       {"XDG_CONFIG_HOME", "config"},
                                       {"SSH_TTY", "/dev/pts/3"}});
    EXPECT_EQ(environment.home, "/home/p");
    EXPECT_EQ(environment.terminal.term, "xterm-256color");
    EXPECT_EQ(environment.terminal.colorterm, "truecolor");
    EXPECT_EQ(environment.terminal.terminfo, "/t");
    // HOME is handed on twice, once for the launcher's own paths and once with the terminal's
    // variables.
    EXPECT_EQ(environment.terminal.home, "/home/p");
    EXPECT_EQ(environment.terminal.terminfoDirs, "/a:/b");
    EXPECT_EQ(environment.searchPath, "/usr/bin:bin");
    EXPECT_EQ(environment.emulatorChoice, "~/dosbox x");
    // The same relative value is ignored when the launcher works out its own configuration folder,
    // but here it is kept as it was given.
    EXPECT_EQ(environment.configHome, "config") << "each emulator's own rule reads it";
    EXPECT_EQ(environment.remoteLogin.terminal, "/dev/pts/3");
    // SSH_TTY alone names the terminal but does not count as a connection.
    EXPECT_FALSE(environment.remoteLogin.connection);
    // Either of the connection's variables marks a remote login.
    for (const char* name : {"SSH_CONNECTION", "SSH_CLIENT"})
        EXPECT_TRUE(readFrom({{name, "10.0.0.1 50000 22"}}).remoteLogin.connection) << name;
}

// The test's own process has PATH and HOME; a lookup without them gives none.
TEST(LaunchEnvironment, ReadsOnlyThroughTheLookup) {
    // An empty map makes the lookup answer null for each name it is asked for, and the fields have
    // to stay empty rather than fail.
    const auto environment = readFrom({});
    EXPECT_TRUE(environment.home.empty());
    EXPECT_TRUE(environment.searchPath.empty());
    EXPECT_TRUE(environment.terminal.term.empty());
    EXPECT_TRUE(environment.emulatorChoice.empty());
}

} // namespace
