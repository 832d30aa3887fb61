// The SDL2 audio back end: the library is loaded with dlopen and its functions are looked up by
// name, so the binary does not link SDL and pays for it only when a tune plays.
#include "platform/sound/sdl_audio.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/host/held_signals.h"
#include "platform/sound/square_wave.h"

namespace platform {

namespace {

// The SDL functions used, resolved from the shared library.
struct SdlApi {
    decltype(&SDL_SetHint) setHint;
    decltype(&SDL_LogSetOutputFunction) logSetOutputFunction;
    decltype(&SDL_InitSubSystem) initSubSystem;
    decltype(&SDL_QuitSubSystem) quitSubSystem;
    decltype(&SDL_OpenAudioDevice) openAudioDevice;
    decltype(&SDL_CloseAudioDevice) closeAudioDevice;
    decltype(&SDL_PauseAudioDevice) pauseAudioDevice;
    decltype(&SDL_QueueAudio) queueAudio;
    decltype(&SDL_ClearQueuedAudio) clearQueuedAudio;
    decltype(&SDL_GetQueuedAudioSize) getQueuedAudioSize;
};

template <typename F>
bool resolve(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// Loaded once per process and never unloaded (SDL's threads may outlive an SdlAudio); null when
// the library or one of its functions is missing.
const SdlApi* loadSdl() {
    static const SdlApi* api = []() -> const SdlApi* {
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        static SdlApi loaded{};
        const bool complete = resolve(library, "SDL_SetHint", loaded.setHint) &&
                              resolve(library, "SDL_LogSetOutputFunction",
                                      loaded.logSetOutputFunction) &&
                              resolve(library, "SDL_InitSubSystem", loaded.initSubSystem) &&
                              resolve(library, "SDL_QuitSubSystem", loaded.quitSubSystem) &&
                              resolve(library, "SDL_OpenAudioDevice", loaded.openAudioDevice) &&
                              resolve(library, "SDL_CloseAudioDevice", loaded.closeAudioDevice) &&
                              resolve(library, "SDL_PauseAudioDevice", loaded.pauseAudioDevice) &&
                              resolve(library, "SDL_QueueAudio", loaded.queueAudio) &&
                              resolve(library, "SDL_ClearQueuedAudio", loaded.clearQueuedAudio) &&
                              resolve(library, "SDL_GetQueuedAudioSize",
                                      loaded.getQueuedAudioSize);
        return complete ? &loaded : nullptr;
    }();
    return api;
}

void silentLog(void*, int, SDL_LogPriority, const char*) {}

// alsa-lib's error handler type; alsa-lib is not linked, only reached when SDL has loaded it.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// When SDL chose its ALSA back end, alsa-lib prints its errors (no card, no such PCM) to stderr,
// also later from SDL's device-watching thread: give it a handler that prints nothing.
void silenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (alsa == nullptr) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&silentAlsaError);
    }
    dlclose(alsa);
}

// Points file descriptor 2 at /dev/null while it lives, so that what the sound system prints
// while SDL starts and opens the device stays off the launcher's screen.
class StderrSilenced {
public:
    StderrSilenced() {
        std::fflush(stderr);
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~StderrSilenced() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    StderrSilenced(const StderrSilenced&) = delete;
    StderrSilenced& operator=(const StderrSilenced&) = delete;

private:
    int saved_ = -1;
};

// About a quarter of full scale.
constexpr std::int16_t amplitude = 8192;

} // namespace

// The variable that names the session bus.
constexpr const char* sessionBusVariable = "DBUS_SESSION_BUS_ADDRESS";

struct SdlAudio::State {
    const SdlApi* api = nullptr;
    bool tried = false;        // whether a device was looked for since the start or close()
    bool initialised = false;  // SDL's audio subsystem is up
    bool busAddressSet = false; // the session bus address below was set here
    SDL_AudioDeviceID device = 0;

    // With a display but no session bus, SDL's threads ask the bus library for one, and it
    // starts a bus of its own (dbus-launch's autolaunch) that outlives the launcher and the game.
    // An address that names no bus makes them go without it. Taken back when the device is
    // closed (also before the hand-off), so the game program gets the environment as it was.
    void keepOffTheSessionBus() {
        if (std::getenv(sessionBusVariable) != nullptr) return;
        ::setenv(sessionBusVariable, "disabled:", 1);
        busAddressSet = true;
    }
    void restoreSessionBus() {
        if (!busAddressSet) return;
        ::unsetenv(sessionBusVariable);
        busAddressSet = false;
    }

    // Loads SDL and opens the default device on the first call after the start or close().
    void ensureOpen() {
        if (tried) return;
        tried = true;
        if (api == nullptr && (api = loadSdl()) == nullptr) return;
        const StderrSilenced quiet;
        keepOffTheSessionBus();
        // The sound system's threads start here and keep this mask: the signals that end the
        // launcher then reach only the launcher's own thread, where a file's write-out holds
        // them back until the file is whole.
        const HeldSignals held;
        if (!initialised) {
            // Without this hint, starting SDL's audio (and with it its events) installs SDL's own
            // handlers for SIGINT and SIGTERM, which would fight the terminal session's.
            api->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            api->setHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Varnok");
            api->logSetOutputFunction(&silentLog, nullptr);
            if (api->initSubSystem(SDL_INIT_AUDIO) != 0) return;
            initialised = true;
            silenceAlsa();
        }
        SDL_AudioSpec wanted{};
        wanted.freq = sampleRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 512;
        SDL_AudioSpec obtained{};
        device = api->openAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    }
};

SdlAudio::SdlAudio() : state_(std::make_unique<State>()) {}

SdlAudio::~SdlAudio() {
    close();
    if (state_->initialised) state_->api->quitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::play(const ToneQueue& tones) {
    state_->ensureOpen();
    if (state_->device == 0) return;
    const std::vector<std::int16_t> samples = renderSquareWave(tones, sampleRate, amplitude);
    const SdlApi& api = *state_->api;
    api.clearQueuedAudio(state_->device);
    api.queueAudio(state_->device, samples.data(),
                   static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
    api.pauseAudioDevice(state_->device, 0);
}

void SdlAudio::silence() {
    if (state_->device == 0) return;
    state_->api->pauseAudioDevice(state_->device, 1);
    state_->api->clearQueuedAudio(state_->device);
}

void SdlAudio::close() {
    if (state_->device != 0) {
        silence();
        state_->api->closeAudioDevice(state_->device);
        state_->device = 0;
    }
    state_->restoreSessionBus();
    state_->tried = false;
}

bool SdlAudio::deviceOpen() const { return state_->device != 0; }

bool SdlAudio::drained() const {
    return state_->device == 0 || state_->api->getQueuedAudioSize(state_->device) == 0;
}

} // namespace platform
