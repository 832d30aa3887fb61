// On POSIX, the host's audio is SDL2's.
#include "platform/sound/host_audio.h"

#include "platform/sound/posix/sdl_audio.h"

namespace platform {

std::unique_ptr<HostAudio> openHostAudio() { return std::make_unique<SdlAudio>(); }

} // namespace platform
