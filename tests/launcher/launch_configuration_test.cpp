// What a start hands the DOS services: the emulator the player chose, VARNOK_EMULATOR before
// varnok.conf with relative paths from where each was given, the environment's places, and the
// DOS configuration of the game directory.
#include "launcher/launch_configuration.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The base for a relative path given in VARNOK_EMULATOR. One given in varnok.conf starts from the
// folder that holds the settings file below.
const fs::path current = "/games/varnok";
const fs::path settingsFile = "/home/p/.config/varnok/varnok.conf";

// The same full environment for each test here, with the emulator's name as the one thing that
// varies.
launcher::LaunchEnvironment environmentChoosing(const std::string& emulator) {
    launcher::LaunchEnvironment environment;
    environment.home = "/home/p";
    environment.configuration = "/home/p/.config/varnok";
    environment.emulatorLog = "/home/p/.local/state/varnok/dosbox.log";
    environment.emulatorChoice = emulator;
    environment.searchPath = "/usr/bin";
    environment.flatpakInstallations = {"/var/lib/flatpak"};
    // In order: the X display, the Wayland display, the runtime folder and SDL's video driver,
    // here not chosen.
    environment.display = {":0", "wayland-0", "/run/user/7", ""};
    // Chosen not to fit the configuration folder above, so that a mix-up of the two values would
    // show.
    environment.configHome = "/x/config";
    return environment;
}

// Where the choice comes from decides how it is read: ./bin/dosbox becomes
// /games/varnok/bin/dosbox from the variable, but /home/p/.config/varnok/bin/dosbox from
// varnok.conf. A leading ~ means the home directory in both, and a bare name such as dosbox-x
// stays as it is.
TEST(EmulatorSettings, TheEnvironmentsChoiceBeatsVarnokConfAndEachNamesItsSource) {
    struct Case {
        const char* variable; // VARNOK_EMULATOR
        const char* conf;     // emulator = ... in varnok.conf
        const char* choice;
        // The variable's name or the path of the settings file; empty when nothing was chosen.
        const char* source;
    };
    // The cases keep pointers into this string, so it has to live as long as they do.
    const std::string fromConf = settingsFile.string();
    const Case cases[] = {
        {"", "", "", ""},
        {"dosbox-x", "io.github.dosbox-staging", "dosbox-x", "VARNOK_EMULATOR"},
        {"", "io.github.dosbox-staging", "io.github.dosbox-staging", fromConf.c_str()},
        {"./bin/dosbox", "", "/games/varnok/bin/dosbox", "VARNOK_EMULATOR"},
        {"", "./bin/dosbox", "/home/p/.config/varnok/bin/dosbox", fromConf.c_str()},
        {"~/bin/dosbox", "./other", "/home/p/bin/dosbox", "VARNOK_EMULATOR"},
        {"", "~/bin/dosbox", "/home/p/bin/dosbox", fromConf.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " / " + c.conf);
        launcher::VarnokConf conf;
        conf.emulator = c.conf;
        const auto settings = launcher::emulatorSettings(environmentChoosing(c.variable), conf, settingsFile, current);
        EXPECT_EQ(settings.choice, c.choice);
        EXPECT_EQ(settings.choiceSource, c.source);
    }
}

TEST(EmulatorSettings, CarryTheEnvironmentsPlacesDisplayAndLog) {
    const auto settings = launcher::emulatorSettings(environmentChoosing(""), {}, settingsFile, current);
    EXPECT_EQ(settings.places.searchPath, "/usr/bin");
    EXPECT_EQ(settings.places.flatpakInstallations, std::vector<fs::path>{"/var/lib/flatpak"});
    // The environment built above names no folder for snaps, so this value does not come from it.
    EXPECT_EQ(settings.places.snapDirectory, "/snap/bin");
    EXPECT_EQ(settings.home, "/home/p");
    EXPECT_EQ(settings.configHome, "/x/config");
    EXPECT_EQ(settings.display, (platform::DisplayNames{":0", "wayland-0", "/run/user/7", ""}));
    EXPECT_EQ(settings.log, "/home/p/.local/state/varnok/dosbox.log");
    EXPECT_TRUE(settings.announce);
    EXPECT_FALSE(settings.findProgram) << "the real search of PATH";
}

TEST(DosConfiguration, PutsDriveCInTheGameAndTheDriveLinksInTheConfigurationFolder) {
    struct Case {
        fs::path configuration;
        // The expected folder for the drive links: dosdevices below the configuration folder, or
        // an empty path when there is none.
        fs::path driveMap;
    };
    const Case cases[] = {
        {"/home/p/.config/varnok", "/home/p/.config/varnok/dosdevices"},
        {{}, {}}, // no configuration folder: no drive is mapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configuration);
        platform::EmulatorSettings emulator;
        emulator.choice = "dosbox-x";
        // The second argument has a blank in it and must arrive as one argument, not split into
        // two.
        const auto config = launcher::dosConfig("/games/varnok", c.configuration, {"--eins", "zwei drei"}, emulator);
        EXPECT_EQ(config.startDirectory, "/games/varnok");
        EXPECT_EQ(config.driveMapDirectory, c.driveMap);
        EXPECT_EQ(config.arguments, (std::vector<std::string>{"--eins", "zwei drei"}));
        // The emulator's settings are handed on inside the DOS configuration.
        EXPECT_EQ(config.emulator.choice, "dosbox-x");
        EXPECT_TRUE(config.exec) << "the host's own call";
    }
}

} // namespace
