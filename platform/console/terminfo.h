// The facts the launcher takes from the terminal's compiled terminfo entry: its colour count,
// whether it erases in the background colour in force, and how it enters and leaves its
// alternate screen. The entry is read by hand, so no terminal library is loaded for a few values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What terminfo says of a terminal.
struct TerminfoFacts {
    int colours = -1;             // the colour count; -1 when terminfo does not know the terminal
    bool backColourErase = false; // erasing fills with the background colour in force (bce)
    // smcup and rmcup, padding left out: the alternate screen, where the picture is drawn so
    // that the player's own screen comes back at the end. Both empty when the entry lacks either.
    std::string enterAlternate;
    std::string leaveAlternate;
};

// The longest alternate-screen string taken; a longer one is not used (the restore on a signal
// keeps it in a fixed buffer).
inline constexpr std::size_t longestAlternateString = 32;

// The facts in a compiled entry, in the legacy format (16-bit numbers) or the one with 32-bit
// numbers. A capability the entry lacks or cancels is absent (-1, false). Bytes that are no entry,
// or one cut short before the end of its numbers, give {}.
TerminfoFacts parseTerminfo(std::string_view entry);

// The places the database is looked for in, as the environment names them; null or empty: not
// set.
struct TerminfoPlaces {
    const char* terminfo = nullptr;     // $TERMINFO
    const char* home = nullptr;         // $HOME, for ~/.terminfo
    const char* terminfoDirs = nullptr; // $TERMINFO_DIRS, separated by colons (empty: the system's)
};

// The files that may hold the entry of `term`, in the order they are tried: $TERMINFO,
// ~/.terminfo, $TERMINFO_DIRS, /etc/terminfo, /lib/terminfo, /usr/share/terminfo, each directory
// once, and in each first the letter directory ("x/xterm"), then the hex one ("78/xterm"). None
// for a name that could lead out of the directories (empty, ".", "..", or with a slash).
std::vector<std::string> terminfoCandidates(std::string_view term, const TerminfoPlaces& places);

// The facts of the first candidate that opens as an ordinary file; {} when there is none.
TerminfoFacts findTerminfo(std::string_view term, const TerminfoPlaces& places);

} // namespace platform
