// What the SDL audio back end needs of the host: the library loaded at run time, and the host's
// sound system kept off the screen and off the session bus. The host's folder (posix/) defines it.
#pragma once

#include <SDL2/SDL.h>

#include <functional>

namespace platform {

// The SDL functions the audio back end calls, resolved from the shared library.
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

// The host's SDL2, loaded on the first call and never unloaded (SDL's threads may outlive an
// SdlAudio); null when the library or one of its functions is missing.
const SdlApi* loadSdl();

// Runs `start` with the standard output and error going nowhere, so that what the sound system
// prints while it starts stays off the launcher's screen.
void runWithOutputSilenced(const std::function<void()>& start);

// Once SDL's audio is up: the host's sound library prints nothing more, also later from SDL's
// threads.
void silenceSoundLibrary();

// Keeps SDL's threads from starting a session bus of their own where none is set; true when it
// changed the environment for that, which restoreSessionBus takes back.
bool keepOffTheSessionBus();
void restoreSessionBus();

} // namespace platform
