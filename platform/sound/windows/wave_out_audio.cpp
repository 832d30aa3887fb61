// The waveOut back end: a tune's square wave handed to the device as one buffer, which it plays
// on its own while the launcher goes on; a new tune or silence resets the device first.
#include "platform/sound/windows/wave_out_audio.h"

#include <windows.h>
#include <mmsystem.h>

#include <vector>

#include "platform/sound/square_wave.h"

namespace platform {

namespace {

// About a quarter of full scale, as on every host.
constexpr std::int16_t amplitude = 8192;

} // namespace

struct WaveOutAudio::State {
    bool tried = false; // whether a device was looked for since the start or close()
    HWAVEOUT device = nullptr;
    WAVEHDR header{};
    bool prepared = false;
    std::vector<std::int16_t> samples;

    void ensureOpen() {
        if (tried) return;
        tried = true;
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = sampleRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        if (::waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) device = nullptr;
    }

    // Stops what sounds and gives the buffer back to the launcher.
    void stop() {
        if (device == nullptr) return;
        ::waveOutReset(device);
        if (prepared) ::waveOutUnprepareHeader(device, &header, sizeof header);
        prepared = false;
    }
};

WaveOutAudio::WaveOutAudio() : state_(std::make_unique<State>()) {}

WaveOutAudio::~WaveOutAudio() { close(); }

void WaveOutAudio::play(const ToneQueue& tones) {
    auto& s = *state_;
    s.ensureOpen();
    if (s.device == nullptr) return;
    s.stop();
    s.samples = renderSquareWave(tones, sampleRate, amplitude);
    if (s.samples.empty()) return;
    s.header = WAVEHDR{};
    s.header.lpData = reinterpret_cast<LPSTR>(s.samples.data());
    s.header.dwBufferLength = static_cast<DWORD>(s.samples.size() * sizeof(std::int16_t));
    if (::waveOutPrepareHeader(s.device, &s.header, sizeof s.header) != MMSYSERR_NOERROR) return;
    s.prepared = true;
    ::waveOutWrite(s.device, &s.header, sizeof s.header);
}

void WaveOutAudio::silence() { state_->stop(); }

void WaveOutAudio::close() {
    auto& s = *state_;
    s.stop();
    if (s.device != nullptr) ::waveOutClose(s.device);
    s.device = nullptr;
    s.tried = false;
}

std::unique_ptr<HostAudio> openHostAudio() { return std::make_unique<WaveOutAudio>(); }

} // namespace platform
