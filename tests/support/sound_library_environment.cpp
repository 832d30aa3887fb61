// The sound libraries' folders inside a test's scratch folder: see sound_library_environment.h.
#include "support/sound_library_environment.h"

#include <cstdlib>

namespace testing_support {

namespace fs = std::filesystem;

EnvironmentVariables soundLibraryEnvironment(const fs::path& scratch) {
    const fs::path runtime = scratch / "runtime";
    fs::create_directories(runtime);
    // Replacing the mode gives exactly 0700, whatever the umask or an existing folder had.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(scratch / "home");
    fs::create_directories(scratch / "tmp");
    return {{"XDG_RUNTIME_DIR", runtime.string()},
            {"HOME", (scratch / "home").string()},
            {"TMPDIR", (scratch / "tmp").string()}};
}

SoundLibraryScratch::SoundLibraryScratch(const fs::path& scratch) {
    for (const auto& [name, value] : soundLibraryEnvironment(scratch)) {
        const char* before = std::getenv(name.c_str());
        // The old value is copied into saved_ before setenv runs, because setenv may invalidate
        // the pointer that getenv returned. A nullopt records that the variable was not set.
        saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        ::setenv(name.c_str(), value->c_str(), 1);
    }
}

SoundLibraryScratch::~SoundLibraryScratch() {
    for (const auto& [name, value] : saved_) {
        // An unset variable must be unset again, not set to an empty string, which getenv would
        // report as present.
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

} // namespace testing_support
