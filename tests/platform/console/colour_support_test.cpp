// The one colour decision, for drawing and for mode 13h, from the terminal's description and
// its answers, as the terminals measured answer.
#include "platform/console/colour_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using platform::ColourAnswers;
using platform::ColourDepth;
using platform::TerminalDescription;

struct DecisionCase {
    const char* name;
    TerminalDescription description;
    ColourAnswers answers;
    ColourDepth depth;
    bool asked; // whether the terminal is asked at all
};

void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

class ColourDecision : public testing::TestWithParam<DecisionCase> {};

TEST_P(ColourDecision, DepthAndMode13ComeFromTheSameResult) {
    const auto& c = GetParam();
    const ColourDepth depth = platform::colourDepth(c.description, c.answers);
    EXPECT_EQ(depth, c.depth);
    EXPECT_EQ(platform::canShowMode13(depth), c.depth >= ColourDepth::palette256);
    EXPECT_EQ(platform::asksColours(c.description), c.asked);
}

ColourAnswers named(std::string name) {
    ColourAnswers a;
    a.name = std::move(name);
    return a;
}
ColourAnswers capability(long colours, bool rgb = false) {
    ColourAnswers a;
    a.capabilityColours = colours;
    a.capabilityRgb = rgb;
    return a;
}
ColourAnswers palette() {
    ColourAnswers a;
    a.palette255 = true;
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ColourDecision,
    testing::Values(
        // Asked, and no answer (a vt100) or only the device attributes (the same: nothing to believe).
        DecisionCase{"Vt100AnswersNothing", {"vt100", "", -1}, {}, ColourDepth::sixteen, true},
        DecisionCase{"XtermEightColoursOnlyDeviceAttributes", {"xterm", "", 8}, {}, ColourDepth::eight, true},
        // The measured answers.
        DecisionCase{"XtermNamesItself", {"xterm", "", 8}, named("XTerm(379)"), ColourDepth::trueColour, true},
        DecisionCase{"TmuxWithTermScreen", {"screen", "", 8}, named("tmux 3.3a"), ColourDepth::palette256, true},
        DecisionCase{"MltermCapabilityColors256", {"mlterm", "", 8}, capability(256), ColourDepth::palette256, true},
        DecisionCase{"PaletteColour255Answered", {"rxvt", "", 8}, palette(), ColourDepth::palette256, true},
        DecisionCase{"CapabilityRgb", {"xterm", "", 8}, capability(256, true), ColourDepth::trueColour, true},
        DecisionCase{"CapabilityColorsBelow256", {"xterm", "", 8}, capability(88), ColourDepth::eight, true},
        DecisionCase{"UnknownNameStillAt256", {"xterm", "", 8}, named("SomeTerm 1.0"), ColourDepth::palette256, true},
        DecisionCase{
            "CapabilityColorsOf24BitAlone", {"xterm", "", 8}, capability(16777216), ColourDepth::trueColour, true},
        DecisionCase{
            "CapabilityColorsJustBelow24Bit", {"xterm", "", 8}, capability(16777215), ColourDepth::palette256, true},
        // Each terminal known by its answer alone to show 24-bit colour, under a TERM that says 8.
        DecisionCase{"KittyNamesItself", {"xterm", "", 8}, named("kitty(0.26.5)"), ColourDepth::trueColour, true},
        DecisionCase{"FootNamesItself", {"xterm", "", 8}, named("foot(1.13.1)"), ColourDepth::trueColour, true},
        DecisionCase{"WezTermNamesItself", {"xterm", "", 8}, named("WezTerm 20230408"), ColourDepth::trueColour, true},
        DecisionCase{"ContourNamesItself", {"xterm", "", 8}, named("contour 0.3.12"), ColourDepth::trueColour, true},
        DecisionCase{"ITerm2NamesItself", {"xterm", "", 8}, named("iTerm2 3.4.19"), ColourDepth::trueColour, true},
        DecisionCase{"GhosttyNamesItself", {"xterm", "", 8}, named("ghostty 1.0.1"), ColourDepth::trueColour, true},
        DecisionCase{"KonsoleNamesItself", {"xterm", "", 8}, named("Konsole 230402"), ColourDepth::trueColour, true},
        // A name only counts from its start: another terminal that mentions one is not that one.
        DecisionCase{
            "ANameInsideAnotherIsNoMatch", {"xterm", "", 8}, named("tmux kitty(1)"), ColourDepth::palette256, true},
        // The description already decides: not asked.
        DecisionCase{"Terminfo256", {"xterm-256color", "", 256}, {}, ColourDepth::palette256, false},
        DecisionCase{"TerminfoDirect", {"xterm-direct", "", 16777216}, {}, ColourDepth::trueColour, false},
        DecisionCase{"ColortermTruecolor", {"xterm", "truecolor", 8}, {}, ColourDepth::trueColour, false},
        DecisionCase{"Colorterm24bit", {"vt100", "24bit", -1}, {}, ColourDepth::trueColour, false},
        DecisionCase{"ColortermOtherWordsCount", {"xterm", "yes", 8}, {}, ColourDepth::eight, true},
        DecisionCase{
            "AnswerNeverLowers", {"xterm-direct", "", 16777216}, named("tmux 3.3a"), ColourDepth::trueColour, false},
        DecisionCase{"Terminfo88", {"rxvt-unicode", "", 88}, {}, ColourDepth::sixteen, true},
        // Unknown to terminfo: the name decides drawing and mode 13h alike.
        DecisionCase{"UnknownTerm256Name", {"foo-256color", "", -1}, {}, ColourDepth::palette256, false},
        DecisionCase{"UnknownTermPlainName", {"foo", "", -1}, {}, ColourDepth::sixteen, true},
        // The Linux console would print the string questions.
        DecisionCase{"LinuxConsoleNotAsked", {"linux", "", 8}, {}, ColourDepth::eight, false}),
    [](const auto& p) { return std::string(p.param.name); });

// What each answer adds to the colour answers, as the terminal hands them over.
TEST(ColourAnswersTaken, EachAnswerAddsWhatItSaysOfTheColours) {
    ColourAnswers a;
    EXPECT_TRUE(platform::takeColourAnswer(a, platform::TerminalName{"kitty(0.26.5)"}));
    EXPECT_EQ(a.name, "kitty(0.26.5)");
    EXPECT_TRUE(platform::takeColourAnswer(a, platform::Capability{"colors", true, "16777216"}));
    EXPECT_EQ(a.capabilityColours, 16777216);
    EXPECT_FALSE(platform::takeColourAnswer(a, platform::Capability{"colors", false, "8"})) << "not had";
    EXPECT_EQ(a.capabilityColours, 16777216);
    EXPECT_FALSE(a.capabilityRgb);
    EXPECT_TRUE(platform::takeColourAnswer(a, platform::Capability{"RGB", true, ""}));
    EXPECT_TRUE(a.capabilityRgb);
    EXPECT_TRUE(platform::takeColourAnswer(a, platform::PaletteColour{254, "rgb:0/0/0"}));
    EXPECT_FALSE(a.palette255);
    EXPECT_TRUE(platform::takeColourAnswer(a, platform::PaletteColour{255, "rgb:eeee/eeee/eeee"}));
    EXPECT_TRUE(a.palette255);
    EXPECT_FALSE(platform::takeColourAnswer(a, platform::KittyFlags{1}));
    EXPECT_FALSE(platform::takeColourAnswer(a, platform::CursorReport{1, 1}));
    EXPECT_FALSE(platform::takeColourAnswer(a, platform::DeviceAttributes{}));
}

TEST(ColourQuestions, EndWithoutTheDeviceAttributesRequest) {
    // The caller sends the request that ends the round; the questions each close their string.
    const std::string q(platform::colourQuestions());
    EXPECT_EQ(q.find("\x1b[c"), std::string::npos);
    EXPECT_EQ(q.rfind("\x1b\\"), q.size() - 2);
}

} // namespace
