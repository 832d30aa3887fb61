// The colour decision: terminfo and $COLORTERM first, then what the terminal answered.
#include "platform/console/colour_support.h"

#include <algorithm>
#include <cstdlib>
#include <variant>

namespace platform {
namespace {

bool saysTrueColour(std::string_view colorterm) { return colorterm == "truecolor" || colorterm == "24bit"; }

ColourDepth described(const TerminalDescription& d) {
    if (saysTrueColour(d.colorterm) || d.terminfoColours >= (1 << 24)) return ColourDepth::trueColour;
    if (d.terminfoColours >= 256) return ColourDepth::palette256;
    if (d.terminfoColours >= 16) return ColourDepth::sixteen;
    if (d.terminfoColours >= 0) return ColourDepth::eight;
    // Unknown to terminfo: believe the name, else assume what nearly every emulator has.
    if (d.term.find("256color") != std::string_view::npos) return ColourDepth::palette256;
    return ColourDepth::sixteen;
}

// Terminals that name themselves and show 24-bit colour; every other one that answers the name
// question is a recent emulator with at least the 256-colour palette (tmux converts to it).
constexpr std::string_view trueColourNames[] = {"XTerm(",   "kitty(",  "foot(",    "WezTerm ",
                                                "contour ", "iTerm2 ", "ghostty ", "Konsole "};

ColourDepth answered(const ColourAnswers& a) {
    ColourDepth depth = ColourDepth::eight;
    auto raise = [&](ColourDepth d) { depth = std::max(depth, d); };
    if (a.name) {
        raise(ColourDepth::palette256);
        for (const auto prefix : trueColourNames)
            if (a.name->rfind(prefix, 0) == 0) raise(ColourDepth::trueColour);
    }
    if (a.capabilityRgb || (a.capabilityColours && *a.capabilityColours >= (1L << 24))) raise(ColourDepth::trueColour);
    if (a.capabilityColours && *a.capabilityColours >= 256) raise(ColourDepth::palette256);
    if (a.palette255) raise(ColourDepth::palette256);
    return depth;
}

} // namespace

bool takeColourAnswer(ColourAnswers& answers, const TerminalAnswer& answer) {
    if (const auto* name = std::get_if<TerminalName>(&answer)) {
        answers.name = name->name;
    } else if (const auto* capability = std::get_if<Capability>(&answer)) {
        if (!capability->known) return false; // a capability the terminal does not have
        if (capability->name == "colors")
            answers.capabilityColours = std::strtol(capability->value.c_str(), nullptr, 10);
        if (capability->name == "RGB") answers.capabilityRgb = true;
    } else if (const auto* colour = std::get_if<PaletteColour>(&answer)) {
        if (colour->index == 255) answers.palette255 = true;
    } else {
        return false;
    }
    return true;
}

ColourDepth colourDepth(const TerminalDescription& description, const ColourAnswers& answers) {
    return std::max(described(description), answered(answers));
}

bool canShowMode13(ColourDepth depth) { return depth >= ColourDepth::palette256; }

bool asksColours(const TerminalDescription& description) {
    if (description.term == "linux" || description.term.rfind("linux-", 0) == 0) return false;
    return !canShowMode13(described(description));
}

std::string_view colourQuestions() {
    // Name and version; the capabilities colors and RGB one by one (a terminal may stop at the
    // first it lacks); palette colour 255.
    return "\x1b[>q"
           "\x1bP+q636f6c6f7273\x1b\\"
           "\x1bP+q524742\x1b\\"
           "\x1b]4;255;?\x1b\\";
}

} // namespace platform
