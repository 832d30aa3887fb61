// The terminal's answers read from the sequences that carry them: the keyboard flags, the
// cursor, the device attributes, the name, the capabilities and the palette.
#include "platform/console/terminal_answers.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(TerminalAnswers, ControlSequencesCarryTheKeyboardFlagsTheCursorAndTheAttributes) {
    EXPECT_EQ(std::get<KittyFlags>(*controlSequenceAnswer('?', "13", 'u')).flags, 13);
    const auto at = std::get<CursorReport>(*controlSequenceAnswer(0, "24;7", 'R'));
    EXPECT_EQ(at.row, 24);
    EXPECT_EQ(at.column, 7);
    EXPECT_TRUE(std::holds_alternative<DeviceAttributes>(*controlSequenceAnswer('?', "62;22", 'c')));
    // Shift+F3 as some terminals send it has one parameter: a key, no answer.
    EXPECT_FALSE(controlSequenceAnswer(0, "1", 'R'));
    EXPECT_FALSE(controlSequenceAnswer(0, "1;5", 'A'));
    EXPECT_FALSE(controlSequenceAnswer('?', "1", 'h'));
}

TEST(TerminalAnswers, DeviceControlStringsCarryTheNameAndTheCapabilities) {
    EXPECT_EQ(std::get<TerminalName>(*deviceControlAnswer(">|XTerm(379)")).name, "XTerm(379)");
    const auto colours = std::get<Capability>(*deviceControlAnswer("1+r636f6c6f7273=323536"));
    EXPECT_EQ(colours.name, "colors");
    EXPECT_TRUE(colours.known);
    EXPECT_EQ(colours.value, "256");
    const auto rgb = std::get<Capability>(*deviceControlAnswer("0+r524742"));
    EXPECT_EQ(rgb.name, "RGB");
    EXPECT_FALSE(rgb.known);
    EXPECT_EQ(rgb.value, "");
    // The first of several capabilities in one answer.
    EXPECT_EQ(std::get<Capability>(*deviceControlAnswer("1+r524742;636f6c6f7273=38")).name, "RGB");
    for (const char* other : {"1+r52474", "1+r52zz42", "1+r524742=3", "2+r524742", "$r0m", ""})
        EXPECT_FALSE(deviceControlAnswer(other)) << other;
}

TEST(TerminalAnswers, OperatingSystemCommandsCarryThePaletteColour) {
    const auto colour = std::get<PaletteColour>(*operatingSystemAnswer("4;255;rgb:eeee/eeee/eeee"));
    EXPECT_EQ(colour.index, 255);
    EXPECT_EQ(colour.colour, "rgb:eeee/eeee/eeee");
    for (const char* other : {"4;255;?", "10;rgb:0000/0000/0000", "0;title"})
        EXPECT_FALSE(operatingSystemAnswer(other)) << other;
}

} // namespace
