// Number texts of the line-record files.
#include "files/number_text.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/host/failure.h"

namespace files {

// The value becomes a whole number `kept` of at most seven digits times ten to the power `e`; only
// then is the point placed. For 12345675, kept is 1234568 and e is 1, which prints as
// 1.234568E+07.
std::string formatNumber(float value) {
    if (value == 0.0f || std::isnan(value)) return "0";
    // An infinity would print without the "e" that the search below relies on, so the largest
    // finite value takes its place.
    if (std::isinf(value)) value = std::signbit(value) ? -FLT_MAX : FLT_MAX;

    // glibc prints the exact decimal expansion of the binary value; 7 digits are kept and the
    // eighth decides, so a half is rounded upwards (12345675 gives 1.234568E+07).
    char buffer[256];
    // The sign is left off here and put back in front of the result. No float has more than 112
    // significant digits, so 120 decimals hold the value in full and the eighth digit is not
    // itself a rounded one.
    std::snprintf(buffer, sizeof buffer, "%.120e", std::fabs(static_cast<double>(value)));
    std::string_view text(buffer);
    const auto ePos = text.find('e');
    int exponent = std::atoi(buffer + ePos + 1);
    std::string digits;
    for (char c : text.substr(0, ePos)) {
        if (c >= '0' && c <= '9') digits += c;
    }
    std::int64_t kept = std::stoll(digits.substr(0, 7));
    if (digits[7] >= '5') ++kept;
    int e = exponent - 6; // |value| = kept x 10^e
    // Rounding up can carry into an eighth digit: .00001 is stored as 9.99999974...E-06, so
    // 9999999 becomes 10000000, is cut back to 1000000 and still prints as .00001.
    if (kept == 10000000) {
        kept = 1000000;
        ++e;
    }
    // This ends because kept is never 0 here: zero has returned above, and the first printed digit
    // of any other value is not 0.
    while (kept % 10 == 0) {
        kept /= 10;
        ++e;
    }
    const std::string d = std::to_string(kept);
    const int n = static_cast<int>(d.size());

    std::string out = std::signbit(value) ? "-" : "";
    // The fixed form has at most seven places on either side of the point: 1000000 stays as it is
    // but 10000000 gives 1E+07, and .0123456 stays but .01234567 gives 1.234567E-02.
    if (e < -7 || e > 7 || e + n > 7) {
        out += d[0];
        if (n > 1) out += "." + d.substr(1);
        const int power = e + n - 1;
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%02d", power < 0 ? '-' : '+', std::abs(power));
        out += tail;
    } else if (e + n > 0) {
        if (e >= 0) {
            out += d + std::string(static_cast<std::size_t>(e), '0');
        } else {
            // With kept 25 and e -1 there is one whole digit, giving 2.5.
            const auto whole = static_cast<std::size_t>(e + n);
            out += d.substr(0, whole) + "." + d.substr(whole);
        }
    } else {
        out += "." + std::string(static_cast<std::size_t>(-(e + n)), '0') + d;
    }
    return out;
}

std::string formatInteger(std::int16_t value) { return std::to_string(value); }

namespace {

// A line feed can occur inside a field because readField keeps a lone one in numbers.
bool isSkipped(char c) { return c == '\t' || c == '\n'; }

float toSingle(double value) {
    // The range is checked before the cast, since converting a double beyond float's range is
    // undefined.
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

// &H and &O integers; `i` stands after the ampersand.
float parseRadix(std::string_view field, std::size_t i) {
    // A bare & means octal, so &17 gives 15, as &O17 does.
    int radix = 8;
    if (i < field.size() && (field[i] == 'H' || field[i] == 'h')) {
        radix = 16, ++i;
    } else if (i < field.size() && (field[i] == 'O' || field[i] == 'o')) {
        ++i;
    }
    double value = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (isSkipped(c)) continue;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (radix == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (radix == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // The first character that is no digit of this radix ends the number: &O19 gives 1.
        if (digit < 0 || digit >= radix) break;
        value = value * radix + digit;
    }
    return toSingle(value);
}

} // namespace

float parseNumberField(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && isSkipped(field[i])) ++i;
    if (i < field.size() && field[i] == '&') return parseRadix(field, i + 1);

    // Gather the number's characters without the skipped tabs and line feeds, for strtod.
    std::string number;
    // Peeks at the next character that counts without consuming it; callers advance `i`
    // themselves. The unsigned cast keeps high bytes from looking like the -1 that marks the end.
    auto next = [&]() -> int {
        while (i < field.size() && isSkipped(field[i])) ++i;
        return i < field.size() ? static_cast<unsigned char>(field[i]) : -1;
    };
    bool digits = false;
    bool point = false;
    bool exponent = false;
    if (int c = next(); c == '+' || c == '-') number += static_cast<char>(c), ++i;
    for (int c = next(); c >= 0; c = next()) {
        if (c >= '0' && c <= '9') {
            digits = true, number += static_cast<char>(c), ++i;
        } else if (c == '.' && !point) {
            point = true, number += '.', ++i;
        } else {
            break;
        }
    }
    if (int c = next(); digits && (c == 'E' || c == 'e' || c == 'D' || c == 'd')) {
        exponent = true, ++i;
        // strtod does not know the D exponent, so either letter is passed on as e.
        std::string tail = "e";
        if (int s = next(); s == '+' || s == '-') tail += static_cast<char>(s), ++i;
        bool expDigits = false;
        for (int d = next(); d >= '0' && d <= '9'; d = next()) tail += static_cast<char>(d), ++i, expDigits = true;
        // An exponent letter without digits is dropped, so 5E reads as 5, yet it still counts as
        // an exponent for the type mark check.
        if (expDigits) number += tail;
    }
    if (!digits) return 0.0f;

    const double value = std::strtod(number.c_str(), nullptr);
    // `value` serves only this check: 70000% fails while 70000& gives 70000.
    if (int mark = next(); mark == '%' || mark == '&') {
        if (point || exponent) platform::raiseFailure(platform::FailureNumber::typeMismatch);
        if (mark == '%' && (value < -32768.0 || value > 32767.0))
            platform::raiseFailure(platform::FailureNumber::typeMismatch);
    }
    // strtof rounds the decimal text once, straight to single precision.
    const float single = std::strtof(number.c_str(), nullptr);
    if (std::isinf(single)) return std::signbit(single) ? -FLT_MAX : FLT_MAX;
    return single;
}

} // namespace files
