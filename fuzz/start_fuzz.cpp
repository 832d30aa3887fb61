// Fuzzes the whole flow on the scripted platform: the input up to its first byte 0 is the
// settings file, the byte after it the gap in milliseconds between the keys, and the rest the
// bytes typed. Every run must end: with the launcher's end, at the hand-off with the settings of
// the start recorded, or waiting for a key in a menu or prompt.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/flow_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto zero = input.find('\0');
    testing_support::FlowHarness h;
    h.mapDrive('d');
    h.game.write("Data/data.lab", input.substr(0, zero));
    if (zero != std::string_view::npos && zero + 1 < input.size()) {
        const double gap = static_cast<unsigned char>(input[zero + 1]) / 1000.0;
        double at = 0;
        for (const char key : input.substr(zero + 2)) {
            h.typeAt(at, std::string(1, key));
            at += gap;
        }
    }
    const auto end = h.run();
    if (end == testing_support::FlowHarness::End::handedOff) {
        const std::string settings = h.game.read("Data/data.lab");
        if (settings.compare(0, 4, "1\r\n\"") != 0) std::abort();
        if (settings.size() < 4 + 2 + 2 + 12 + 3) std::abort();
    }
    return 0;
}
