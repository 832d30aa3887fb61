// The stand-in game program "menue.exe": shows what the launcher handed over (its process,
// its arguments, the settings file, the level record and the coin files on the temp drive),
// waits for Enter, leaves the end marker "ende.lab" on the temp drive and ends, as the game
// does when a game run is over. It reads its files through the same DOS layer and drive map
// as the launcher.
#include "launcher/game_directory.h"
#include "platform/dos/dos.h"
#include "platform/host/cp437.h"
#include "platform/host/failure.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using platform::OpenMode;

void say(std::string_view cp437) { std::cout << platform::cp437ToUtf8(cp437) << "\n"; }

// The records of a line-record file: one per line, the quotes of texts taken off.
std::vector<std::string> readRecords(platform::Dos& dos, std::string_view name) {
    dos.openFile(name, OpenMode::input, 1);
    std::vector<std::string> records;
    std::string line;
    bool any = false;
    while (auto byte = dos.readByte(1)) {
        any = true;
        if (*byte == '\n') {
            records.push_back(line);
            line.clear();
            any = false;
        } else if (*byte != '\r' && *byte != '"') {
            line += static_cast<char>(*byte);
        }
    }
    if (any) records.push_back(line);
    dos.closeFile(1);
    return records;
}

bool exists(platform::Dos& dos, const std::string& name) {
    try {
        dos.openFile(name, OpenMode::input, 1);
    } catch (const platform::Failure&) {
        return false;
    }
    dos.closeFile(1);
    return true;
}

int run(int argc, char** argv) {
    // The drive links where the launcher finds them, from the same variables.
    platform::DosConfig config;
    config.driveMapDirectory =
        launcher::driveMapFolder(launcher::configFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
    platform::Dos dos(config);
    say("Varnok - Spielprogramm (Stellvertreter)");
    say("");
    say("Vom Startprogramm \x81"
        "bergeben:");
    say("  Prozess:    " + std::to_string(::getpid()));
    std::string arguments;
    for (int i = 1; i < argc; ++i) arguments += std::string(i > 1 ? " " : "") + "[" + argv[i] + "]";
    say("  Argumente:  " + (arguments.empty() ? std::string("(keine)") : arguments));
    say("  Verzeichnis: " + dos.currentDirectory());

    const auto settings = readRecords(dos, "Data\\data.lab");
    say("  Einstellungen (Data\\data.lab):");
    for (std::size_t i = 0; i < settings.size(); ++i) say("    " + std::to_string(i + 1) + ": " + settings[i]);
    if (settings.size() < 2) {
        say("Kein tempor\x84res Laufwerk in den Einstellungen.");
        return 1;
    }
    const std::string tempDrive = settings[1];
    say("  Tempor\x84res Laufwerk: " + tempDrive);

    if (exists(dos, tempDrive + "Data.lab")) {
        const auto level = readRecords(dos, tempDrive + "Data.lab");
        say("  Levelsatz (Data.lab): " + (level.empty() ? std::string("(leer)") : level[0]));
    } else {
        say("  Levelsatz (Data.lab): fehlt");
    }
    int coins = 0;
    for (int i = 1; i <= 20; ++i) coins += exists(dos, tempDrive + "Muenze" + std::to_string(i) + ".lab");
    say("  M\x81nzdateien: " + std::to_string(coins) + " von 20");

    say("");
    say("Spiel zu Ende? Weiter mit Enter...");
    std::cout.flush();
    std::string answer;
    std::getline(std::cin, answer);

    dos.openFile(tempDrive + "ende.lab", OpenMode::output, 1);
    dos.writeBytes(1, "1\r\n");
    dos.closeFile(1);
    say("Endmarke " + tempDrive + "ende.lab geschrieben.");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const platform::Failure& failure) {
        say("Fehler " + std::to_string(static_cast<int>(failure.number)) + ": " +
            std::string(platform::failureText(failure.number)));
        return 1;
    }
}
