// Fuzzes the FX sound file check through the whole start sequence on the scripted platform: the
// input is Menue.snd, Enter starts the game. Whatever the file holds, the launcher must reach the
// hand-off, with FX sound kept for a valid file and speaker sound chosen for any other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/flow_harness.h"

namespace {

// What the check must make of the file: header "SL10", then a record count of 1-2184 (what
// the file lacks reads as zero bytes).
bool isValidFxFile(const std::string& bytes) {
    if (bytes.size() < 4 || bytes.compare(0, 4, "SL10") != 0) return false;
    const auto byteAt = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    const auto count = static_cast<std::int16_t>(byteAt(4) | (byteAt(5) << 8));
    return count >= 1 && count <= 2184;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    testing_support::FlowHarness h;
    h.game.write("Menue.snd", bytes);
    h.type("\r");
    if (h.run() != testing_support::FlowHarness::End::handedOff) std::abort();
    const std::string expected = isValidFxFile(bytes) ? "2\r\n" : "1\r\n";
    if (h.game.read("Data/Sound.lab") != expected) std::abort();
    // Bigscore.snd, checked last, holds two records: the table is its, from record 1.
    if (!h.finalState || h.finalState->fxTable.size() != 3) std::abort();
    return 0;
}
