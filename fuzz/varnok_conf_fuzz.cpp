// Fuzzes the player's varnok.conf and the emulator choice it gives: any bytes parse without a
// crash, every warning is one "varnok:" line, the chosen value is one line, and the search for
// that choice on a host with one of each emulator finds it or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "launcher/varnok_conf.h"
#include "platform/emulator/emulator_search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const launcher::VarnokConf conf = launcher::parseVarnokConf(text, "varnok.conf");
    if (conf.emulator.find('\n') != std::string::npos) std::abort();
    for (const auto& warning : conf.warnings) {
        if (!warning.starts_with("varnok: varnok.conf, line ")) std::abort();
    }

    const std::string choice = launcher::emulatorChoice(conf.emulator, "/home/p/.config/varnok", "/home/p");
    platform::EmulatorLookup lookup;
    lookup.onSearchPath = [](std::string_view name) {
        return name == "dosbox" || name == "flatpak" ? "/usr/bin/" + std::string(name) : std::string();
    };
    lookup.isProgram = [](const std::filesystem::path& p) {
        return p == "/usr/bin/dosbox" || p == "/snap/bin/dosbox-x";
    };
    lookup.flatpakExported = [](std::string_view id) { return id == platform::stagingFlatpak; };
    lookup.flatpakKnows = [](std::string_view) { return false; };
    lookup.versionText = [](const std::filesystem::path&) { return std::string("DOSBox version 0.74-3"); };
    const auto found = platform::findEmulator(choice, lookup);
    // A choice is taken as it is or not at all: only something installed comes back.
    if (found && found->program != "/usr/bin/dosbox" && found->program != "/usr/bin/flatpak" &&
        found->program != "/snap/bin/dosbox-x")
        std::abort();
    return 0;
}
