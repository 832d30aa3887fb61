// Which PC emulator takes a DOS program: DOSBox Staging, DOSBox-X or DOSBox, each installed as a
// program on PATH, as a Flatpak app or as a Snap; the one the player chose, or the first found in
// that order. A pure function of what the lookup says is installed; the lookup is asked only as
// far as the search needs to know.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class EmulatorKind { staging, dosboxX, dosbox };
enum class EmulatorInstallation { native, flatpak, snap };

struct Emulator {
    EmulatorKind kind = EmulatorKind::dosbox;
    EmulatorInstallation installation = EmulatorInstallation::native;
    // What is run: the emulator's program (native, Snap) or Flatpak's own (flatpak).
    std::filesystem::path program;
    std::string appId; // the Flatpak app's id
    // The version it gave when asked to tell DOSBox Staging from DOSBox ("0.74-3"); empty when
    // it was not asked.
    std::string version{};
    bool operator==(const Emulator&) const = default;
};

// The Flatpak app ids on Flathub and the Snap and program names of each emulator.
inline constexpr std::string_view stagingFlatpak = "io.github.dosbox-staging";
inline constexpr std::string_view dosboxXFlatpak = "com.dosbox_x.DOSBox-X";
inline constexpr std::string_view dosboxFlatpak = "com.dosbox.DOSBox";
inline constexpr std::string_view stagingProgram = "dosbox-staging";
inline constexpr std::string_view dosboxXProgram = "dosbox-x";
inline constexpr std::string_view dosboxProgram = "dosbox"; // DOSBox's, and DOSBox Staging's own builds'
inline constexpr std::string_view flatpakProgram = "flatpak";

// What the host has installed.
struct EmulatorLookup {
    // The first executable called `name` in PATH; empty when there is none.
    std::function<std::filesystem::path(std::string_view name)> onSearchPath;
    // Whether an executable file is at `path`.
    std::function<bool(const std::filesystem::path& path)> isProgram;
    // Whether a Flatpak installation has exported the app (its export folders): quick.
    std::function<bool(std::string_view appId)> flatpakExported;
    // Whether Flatpak itself knows the app (`flatpak info`): a program run, asked only for an
    // app the player chose.
    std::function<bool(std::string_view appId)> flatpakKnows;
    // What a program says of itself when asked for its version; empty when it says nothing.
    // Asked so that no emulator writes its default settings for it.
    std::function<std::string(const std::filesystem::path& program)> versionText;
    // Where Snap puts the commands of its snaps.
    std::filesystem::path snapDirectory = "/snap/bin";
};

// The emulator of the player's choice (`choice` not empty: a program name looked up in PATH and
// then among the Snap commands, a path to a program, or a Flatpak app id), or else the first of
// DOSBox Staging, DOSBox-X and DOSBox found, each first on PATH, then as a Flatpak app, then as
// a Snap. A `dosbox` on PATH is asked its version once to tell DOSBox Staging from DOSBox.
// Nullopt when the choice or every emulator is missing; nothing else is put in a choice's place.
std::optional<Emulator> findEmulator(std::string_view choice, const EmulatorLookup& lookup);

// Whether `choice` names a Flatpak app (a reverse domain name such as io.github.dosbox-staging)
// rather than a program.
bool isFlatpakAppId(std::string_view choice);

// The emulator a choice means by its name, for the way to install it: the Flatpak app ids and
// the names of DOSBox Staging and DOSBox-X say theirs; anything else is taken for DOSBox.
EmulatorKind kindNamed(std::string_view choice);

// The emulator's name for the player: "DOSBox Staging", "DOSBox-X" or "DOSBox".
std::string_view emulatorTitle(EmulatorKind kind);

} // namespace platform
