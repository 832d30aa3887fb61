// The SDL2 audio back end: the tones as a square wave queued on SDL's audio device, opened at the
// first tune through the library the host loads (sdl_host.h).
#include "platform/sound/posix/sdl_audio.h"

#include <SDL2/SDL.h>

#include "platform/host/held_signals.h"
#include "platform/sound/posix/sdl_host.h"
#include "platform/sound/square_wave.h"

namespace platform {

namespace {

void silentLog(void*, int, SDL_LogPriority, const char*) {}

// About a quarter of full scale.
constexpr std::int16_t amplitude = 8192;

} // namespace

struct SdlAudio::State {
    const SdlApi* api = nullptr;
    bool tried = false;         // whether a device was looked for since the start or close()
    bool initialised = false;   // SDL's audio subsystem is up
    bool busAddressSet = false; // keepOffTheSessionBus changed the environment, until close()
    SDL_AudioDeviceID device = 0;

    // Loads SDL and opens the default device on the first call after the start or close().
    void ensureOpen() {
        if (tried) return;
        tried = true;
        if (api == nullptr && (api = loadSdl()) == nullptr) return;
        runWithOutputSilenced([this] { open(); });
    }

    void open() {
        if (keepOffTheSessionBus()) busAddressSet = true;
        // The sound system's threads start here and keep this mask: the signals that end the
        // launcher reach only its own thread, where a file's write-out holds them back.
        const HeldSignals held;
        if (!initialised) {
            // Otherwise SDL installs its own handlers for SIGINT and SIGTERM, which would fight
            // the terminal's.
            api->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            api->setHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Varnok");
            api->logSetOutputFunction(&silentLog, nullptr);
            if (api->initSubSystem(SDL_INIT_AUDIO) != 0) return;
            initialised = true;
            silenceSoundLibrary();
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
    api.queueAudio(state_->device, samples.data(), static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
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
    if (state_->busAddressSet) restoreSessionBus();
    state_->busAddressSet = false;
    state_->tried = false;
}

bool SdlAudio::deviceOpen() const { return state_->device != 0; }

bool SdlAudio::drained() const { return state_->device == 0 || state_->api->getQueuedAudioSize(state_->device) == 0; }

} // namespace platform
