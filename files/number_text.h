// Numbers as the line-record files hold them: the writer's decimal form and the reader's parser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace files {

// The decimal text of a single-precision number: 7 significant digits of its exact binary
// value, a half rounded upwards, trailing zeros dropped, no blanks, no zero before the point
// (.5), and the scientific form (1E+07, 1.5E-07) outside the fixed form's range.
std::string formatNumber(float value);

// The decimal text of a 16-bit integer, with a minus sign when negative.
std::string formatInteger(std::int16_t value);

// Reads a number field: sign, digits with one point, an E or D exponent, &H hexadecimal and
// &O or & octal integers, an optional type mark (! # % &); tabs and line feeds are skipped.
// Anything else ends the number; no digits read as 0. Rounds to the nearest single-precision
// value; beyond its range the largest finite value of the same sign is taken.
// Fails with typeMismatch for % or & after a number with a point or an exponent, and for % after
// a whole number outside the 16-bit range.
float parseNumberField(std::string_view field);

} // namespace files
