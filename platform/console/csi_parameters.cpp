// Splitting a control sequence's parameter bytes into numbers.
#include "platform/console/csi_parameters.h"

namespace platform {

// Digits build up the last part of the last parameter; bytes other than digits, ';' and ':' are
// skipped.
std::vector<CsiParameter> parseCsiParameters(std::string_view text) {
    std::vector<CsiParameter> params(1);
    params.back().parts.push_back(-1);
    for (char c : text) {
        if (c == ';') {
            params.emplace_back();
            params.back().parts.push_back(-1);
        } else if (c == ':') {
            params.back().parts.push_back(-1);
        } else if (c >= '0' && c <= '9') {
            int& v = params.back().parts.back();
            // The first digit replaces the empty mark -1, so "0" differs from nothing.
            if (v < 0) v = 0;
            // 9,999,999 can still grow to 99,999,999; further digits are dropped, so int never
            // overflows.
            if (v < 10'000'000) v = v * 10 + (c - '0');
        }
    }
    return params;
}

} // namespace platform
