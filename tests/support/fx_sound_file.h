// FX sound files for tests: magic, version, record count, then records of 30 + 20 bytes.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// `declared` as the count (16-bit, low byte first), `present` records actually there; record k
// holds the byte k thirty times, its entry name 20 letters n.
std::string fxSoundFile(int declared, int present, std::string_view magic = "SL", std::string_view version = "10");

} // namespace testing_support
