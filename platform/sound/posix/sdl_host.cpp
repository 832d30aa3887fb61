// The SDL audio back end on POSIX: SDL2 and alsa-lib reached through dlopen, so the binary links
// neither and pays for SDL only when a tune plays; /dev/null for what they print.
#include "platform/sound/posix/sdl_host.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "platform/host/files.h"
#include "platform/host/process.h"

namespace platform {

namespace {

constexpr const char* sdlLibrary = "libSDL2-2.0.so.0";
constexpr const char* alsaLibrary = "libasound.so.2";
constexpr const char* nullDevice = "/dev/null";
// The variable that names the session bus, and a value that names none.
constexpr const char* sessionBusVariable = "DBUS_SESSION_BUS_ADDRESS";
constexpr const char* noSessionBus = "disabled:";

template <typename F>
bool resolve(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// alsa-lib's error handler type; alsa-lib is not linked, only reached when SDL has loaded it.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

} // namespace

const SdlApi* loadSdl() {
    static const SdlApi* api = []() -> const SdlApi* {
        void* library = dlopen(sdlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        static SdlApi loaded{};
        const bool complete = resolve(library, "SDL_SetHint", loaded.setHint) &&
                              resolve(library, "SDL_LogSetOutputFunction", loaded.logSetOutputFunction) &&
                              resolve(library, "SDL_InitSubSystem", loaded.initSubSystem) &&
                              resolve(library, "SDL_QuitSubSystem", loaded.quitSubSystem) &&
                              resolve(library, "SDL_OpenAudioDevice", loaded.openAudioDevice) &&
                              resolve(library, "SDL_CloseAudioDevice", loaded.closeAudioDevice) &&
                              resolve(library, "SDL_PauseAudioDevice", loaded.pauseAudioDevice) &&
                              resolve(library, "SDL_QueueAudio", loaded.queueAudio) &&
                              resolve(library, "SDL_ClearQueuedAudio", loaded.clearQueuedAudio) &&
                              resolve(library, "SDL_GetQueuedAudioSize", loaded.getQueuedAudioSize);
        return complete ? &loaded : nullptr;
    }();
    return api;
}

void runWithOutputSilenced(const std::function<void()>& start) {
    auto null = host::openExisting(nullDevice, host::Access::write);
    if (null.failed()) {
        start();
        return;
    }
    // What the launcher wrote through stdio goes where it was meant; what the sound system left
    // in stdio's buffers goes nowhere.
    std::fflush(stdout);
    std::fflush(stderr);
    host::SavedOutput saved;
    host::redirectOutput(std::move(null->descriptor), saved);
    start();
    std::fflush(stdout);
    std::fflush(stderr);
    host::restoreOutput(saved);
}

void silenceSoundLibrary() {
    // When SDL chose its ALSA back end, alsa-lib prints its errors (no card, no such PCM).
    void* alsa = dlopen(alsaLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (alsa == nullptr) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&silentAlsaError);
    }
    dlclose(alsa);
}

bool keepOffTheSessionBus() {
    // With a display but no session bus, the bus library starts one of its own (dbus-launch's
    // autolaunch) that outlives the launcher and the game; an address that names no bus stops it.
    if (std::getenv(sessionBusVariable) != nullptr) return false;
    ::setenv(sessionBusVariable, noSessionBus, 1);
    return true;
}

void restoreSessionBus() { ::unsetenv(sessionBusVariable); }

} // namespace platform
