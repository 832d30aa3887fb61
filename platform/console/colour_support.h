// How many colours the terminal shows, decided once from what it says of itself: terminfo's
// colour count, $COLORTERM, and the answers to the colour questions asked at start. Drawing and
// the mode-13h proof take the same decision.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/console/terminal_answers.h"

namespace platform {

// How many colours the terminal can show, and so how the PC's colours are sent.
enum class ColourDepth { eight, sixteen, palette256, trueColour };

// What the terminal answered to the colour questions; all empty while nothing has come.
struct ColourAnswers {
    std::optional<std::string> name;       // its name and version (XTVERSION), "XTerm(379)"
    std::optional<long> capabilityColours; // the capability `colors` (XTGETTCAP)
    bool capabilityRgb = false;            // the capability `RGB`: 24-bit colour
    bool palette255 = false;               // it reported palette colour 255 (OSC 4)
};

// Takes what an answer says of the colours (the name, the capabilities colors and RGB, palette
// colour 255) into `answers`; false for an answer that says nothing of them.
bool takeColourAnswer(ColourAnswers& answers, const TerminalAnswer& answer);

// The description of the terminal before any answer: $TERM, $COLORTERM, terminfo's colour count
// (-1 when terminfo does not know the terminal).
struct TerminalDescription {
    std::string_view term;
    std::string_view colorterm;
    int terminfoColours = -1;
};

// The colours to draw in. A terminal unknown to terminfo is believed when its name says 256
// colours; an answer can only raise the depth.
ColourDepth colourDepth(const TerminalDescription& description, const ColourAnswers& answers = {});
// Whether the display can stand in for mode 13h: 256 colours or 24-bit colour.
bool canShowMode13(ColourDepth depth);
// Whether to ask the terminal: its description does not say 256 colours already, and it does not
// print the questions (the Linux console prints string sequences; its terminfo entry is right).
bool asksColours(const TerminalDescription& description);
// The questions, in the order they go out before the device-attributes request that ends them.
std::string_view colourQuestions();

} // namespace platform
