// The parameters of a control sequence (CSI): numbers split by ';', each with parts split by
// ':' ("97:65;5" -> {97, 65}, {5}), shared by the keys and the terminal's answers.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

struct CsiParameter {
    // Each part's number, -1 where the part is empty.
    std::vector<int> parts;
    // Part `i`, or `fallback` when it is missing or empty.
    int get(std::size_t i, int fallback) const { return i < parts.size() && parts[i] >= 0 ? parts[i] : fallback; }
};

// At least one parameter; numbers stop growing at eight digits.
std::vector<CsiParameter> parseCsiParameters(std::string_view text);

} // namespace platform
