// Fuzzes the number parser of the line-record files on its own: any field gives a finite
// single-precision value or fails with 13. The first four bytes, as a number, also go through
// the writer and back, which must come within the writer's seven digits.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "files/number_text.h"
#include "platform/host/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view field(reinterpret_cast<const char*>(data), size);
    try {
        if (!std::isfinite(files::parseNumberField(field))) std::abort();
    } catch (const platform::Failure& failure) {
        if (failure.number != platform::FailureNumber::typeMismatch) std::abort();
    }

    if (size < 4) return 0;
    float value;
    std::memcpy(&value, data, sizeof value);
    const std::string text = files::formatNumber(value);
    float back = 0;
    try {
        back = files::parseNumberField(text);
    } catch (const platform::Failure&) {
        std::abort(); // the writer's own text is always a number
    }
    if (!std::isfinite(back)) std::abort();
    if (std::isnan(value)) return 0;
    const double expected = std::isinf(value) ? std::copysign(FLT_MAX, value) : value;
    if (std::fabs(expected) >= FLT_MIN && std::fabs(static_cast<double>(back) - expected) > 1e-6 * std::fabs(expected))
        std::abort();
    return 0;
}
