// The title screen as a terminal needs it and no more: where each text stands, in which colour,
// and the shortest bytes that draw it on a 256-colour terminal. The floor program sends exactly
// these bytes; the benchmark compares the launcher's bytes with their count.
#pragma once

#include <string>
#include <string_view>

namespace bench {

// One text of the title screen, UTF-8, at its row and column (1-based), in a PC colour.
struct PlacedText {
    int row;
    int column;
    int colour;
    std::string_view text;
};

// The title screen of a start with the example game directory (temp drive C:\), in the order
// the launcher draws it.
inline constexpr PlacedText titleTexts[] = {
    {9, 35, 14, "Varnok"},
    {11, 25, 15, "ESC   --> Setup starten"},
    {13, 25, 15, "Enter --> Spiel starten"},
    {16, 25, 15, "aktives Laufwerk: C:\\"},
    {17, 25, 15,
     "Bitte Taste dr\xC3\xBC"
     "cken..."},
    {23, 50, 15, "Neuauflage 2026, Varnok-Team"},
    {4, 10, 15, "! Vorm Spielen bitte unbedingt die Hilfe durch lesen !"},
    {20, 10, 15, "! Vorm Spielen bitte unbedingt die Hilfe durch lesen !"},
};

// The xterm 256-colour entries a 256-colour terminal shows the PC colours 7, 14 and 15 with.
inline int palette256(int pcColour) {
    switch (pcColour) {
    case 7: return 248;
    case 14: return 227;
    case 15: return 231;
    default: return 16; // black
    }
}

inline std::string colours(int foreground) {
    return "\x1b[38;5;" + std::to_string(palette256(foreground)) + ";48;5;16m";
}

inline std::string cursorTo(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// What the title screen needs: the text cursor hidden, the screen blanked in grey on black (the
// terminal's own default colours are not the PC's), then each text at its place with a colour
// sequence wherever the colour changes.
inline std::string titleScreenBytes() {
    std::string out = "\x1b[?25l" + colours(7) + "\x1b[2J";
    int colour = 7;
    for (const auto& t : titleTexts) {
        out += cursorTo(t.row, t.column);
        if (t.colour != colour) {
            out += colours(t.colour);
            colour = t.colour;
        }
        out += t.text;
    }
    return out;
}

// The cell the floor redraws to answer a key, and the two glyphs it shows there in turn.
inline constexpr int answerRow = 9;
inline constexpr int answerColumn = 27;
inline constexpr std::string_view answerGlyphs[2] = {"\xE2\x86\x92", " "}; // right arrow, blank

} // namespace bench
