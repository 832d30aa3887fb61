/*
 * Builds the bytes of a sound file in memory; the declared count and the records that follow may
 * differ, so a test can make a damaged file.
 */
#include "support/fx_sound_file.h"

namespace testing_support {

std::string fxSoundFile(int declared, int present, std::string_view magic, std::string_view version) {
    std::string bytes(magic);
    bytes += version;
    // A count of 258 gives the bytes 2 and 1.
    bytes += static_cast<char>(declared & 0xFF);
    bytes += static_cast<char>((declared >> 8) & 0xFF);
    for (int k = 1; k <= present; ++k) {
        bytes += std::string(30, static_cast<char>(k));
        bytes += std::string(20, 'n');
    }
    return bytes;
}

} // namespace testing_support
