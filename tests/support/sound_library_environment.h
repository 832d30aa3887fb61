// The environment of a run that may load the sound libraries: SDL and, below it, PulseAudio and
// ALSA keep runtime folders, configuration and scratch files in XDG_RUNTIME_DIR, HOME and TMPDIR
// (PulseAudio makes a "pulse-*" folder in the temporary folder when XDG_RUNTIME_DIR is unset).
// Pointed into the test's own scratch folder, they leave nothing in the shared temporary folder
// or the user's home, and two suites on one machine never meet there.
//
// Usage:
//     Program launcher{.path = VARNOK_BINARY, .environment = soundLibraryEnvironment(scratch)};
//     SoundLibraryScratch sound(scratch);  // for a test that loads SDL in its own process
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using EnvironmentVariables = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Creates runtime/ (mode 0700, as XDG_RUNTIME_DIR must be), home/ and tmp/ in `scratch` and
// returns XDG_RUNTIME_DIR, HOME and TMPDIR pointing there, in the form of Program::environment.
EnvironmentVariables soundLibraryEnvironment(const std::filesystem::path& scratch);

// Sets those variables in this process while it lives and puts back the values before.
class SoundLibraryScratch {
public:
    explicit SoundLibraryScratch(const std::filesystem::path& scratch);
    ~SoundLibraryScratch();
    SoundLibraryScratch(const SoundLibraryScratch&) = delete;
    SoundLibraryScratch& operator=(const SoundLibraryScratch&) = delete;

private:
    EnvironmentVariables saved_;
};

} // namespace testing_support
