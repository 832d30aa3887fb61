/*
 * Pins how numbers become text and how text fields become numbers again, mostly through tables of
 * exact expectations. The parsing tests also hold the ranges of the type marks and the failure
 * raised outside them. A final test sends values through writer and reader in turn, so the two
 * stay in agreement and not just right on their own.
 */
#include "files/number_text.h"

#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/host/failure.h"

namespace {

struct FormatCase {
    float value;
    const char* text;
};

TEST(FormatNumber, WritesSevenDigitsAndTheFixedOrScientificForm) {
    // The form follows the digits needed, not the size alone: 0.0000001 fits in seven decimals and
    // stays fixed, while the larger 0.00000015 would need eight and becomes 1.5E-07.
    const FormatCase cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {1.0f, "1"},
        {2.0f, "2"},
        {-1.0f, "-1"},
        {0.5f, ".5"},
        {-0.25f, "-.25"},
        {1.5f, "1.5"},
        {100.0f, "100"},
        {2.0f / 3.0f, ".6666667"},
        {12345678.0f, "1.234568E+07"},
        {1e7f, "1E+07"},
        {0.0001f, ".0001"},
        {0.0000001f, ".0000001"},
        {0.00000015f, "1.5E-07"},
        {0.00000001f, "1E-08"},
        {1234567.0f, "1234567"},
        {9999999.0f, "9999999"},
        // Exact binary values with a half in the eighth digit round upwards.
        {12345675.0f, "1.234568E+07"},
        {12345665.0f, "1.234567E+07"},
        {32767.0f, "32767"},
        {-32768.0f, "-32768"},
        {FLT_MAX, "3.402823E+38"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files::formatNumber(c.value), c.text) << "value " << c.value;
    }
}

TEST(FormatInteger, HasNoBlanksAndAMinusSign) {
    EXPECT_EQ(files::formatInteger(0), "0");
    EXPECT_EQ(files::formatInteger(-5), "-5");
    EXPECT_EQ(files::formatInteger(-32768), "-32768");
}

struct ParseCase {
    const char* field;
    float value;
};

TEST(ParseNumberField, ReadsTheNumberForms) {
    // Reading stops at the first character that does not fit, so 1.2.3 gives 1.2, but tabs and
    // line feeds inside a number are skipped. An & without a letter means octal: &17 is 1 * 8 + 7
    // = 15. Overflow is held at FLT_MAX.
    const ParseCase cases[] = {
        {"", 0.0f},          {"abc", 0.0f},     {"0", 0.0f},
        {"1", 1.0f},         {"-5", -5.0f},     {"+7", 7.0f},
        {".5", 0.5f},        {"1.5", 1.5f},     {"1E+07", 1e7f},
        {"1.5e-7", 1.5e-7f}, {"2D3", 2000.0f},  {"2d-1", 0.2f},
        {"12\n34", 1234.0f}, {"\t\n42", 42.0f}, {"1\t2.5", 12.5f},
        {"&HFF", 255.0f},    {"&hff", 255.0f},  {"&O17", 15.0f},
        {"&17", 15.0f},      {"&o8", 0.0f},     {"5!", 5.0f},
        {"5#", 5.0f},        {"5%", 5.0f},      {"5&", 5.0f},
        {"12abc", 12.0f},    {"1.2.3", 1.2f},   {"\"5\"", 0.0f},
        {"1E", 1.0f},        {"-", 0.0f},       {"1e99", FLT_MAX},
        {"-1e99", -FLT_MAX}, {"0.1", 0.1f},     {"16777217", 16777216.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files::parseNumberField(c.field), c.value) << "field '" << c.field << "'";
    }
}

TEST(ParseNumberField, TypeMarksThatDoNotFitFailWith13) {
    // An exponent rules out both marks even when the value is whole, as 1E2 is.
    for (const char* field : {"1.5%", "1.5&", "1E2%", "1E2&", "32768%", "-32769%"}) {
        try {
            files::parseNumberField(field);
            ADD_FAILURE() << "no failure for " << field;
        } catch (const platform::Failure& f) {
            EXPECT_EQ(f.number, platform::FailureNumber::typeMismatch) << field;
        }
    }
    EXPECT_EQ(files::parseNumberField("32767%"), 32767.0f);
    EXPECT_EQ(files::parseNumberField("-32768%"), -32768.0f);
    EXPECT_EQ(files::parseNumberField("40000&"), 40000.0f);
}

TEST(NumberText, WrittenNumbersReadBackToSevenDigits) {
    for (float v : {0.0f, 1.0f, -1.0f, 0.5f, 2.0f / 3.0f, 1e7f, 1.5e-7f, 123.456f, -98765.43f}) {
        const float back = files::parseNumberField(files::formatNumber(v));
        // The tolerance is relative, so zero must come back exactly.
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-6f) << v;
    }
}

} // namespace
