// Fuzzes the reader of compiled terminfo entries: any bytes (a file in the database may be cut
// short, damaged or no entry at all) give facts without reading past them, and the colour count
// is a count or -1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/console/terminfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view entry(reinterpret_cast<const char*>(data), size);
    const platform::TerminfoFacts facts = platform::parseTerminfo(entry);
    if (facts.colours < -1) std::abort();
    // An entry says nothing without its header, names and numbers: the 12-byte header at least.
    if (size < 12 && (facts.colours != -1 || facts.backColourErase)) std::abort();
    return 0;
}
