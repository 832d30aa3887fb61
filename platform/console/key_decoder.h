// Turns the bytes a terminal sends into the PC's key values: a pure function of the bytes and
// of the time they arrived, with no I/O of its own.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock/clock.h"

namespace platform {

struct KeyEvent {
    enum class Kind {
        key,              // a key went down (value: its key value, empty when it has none)
        kittyFlags,       // the answer to the keyboard protocol query (first: the flags)
        cursorPosition,   // the answer to the cursor position query (first: row, second: column)
        deviceAttributes, // the answer to the device attributes query
        terminalName,     // the answer to the name and version query (text: "XTerm(379)")
        capability,       // an answer to a capability query (text: its name; first: 1 known, 0 not;
                          // value: its value, empty for a flag)
        paletteColour,    // the answer to a palette query (first: the colour's number)
    };
    Kind kind = Kind::key;
    // The key value: one code page 437 character, or character 0 and a PC scan code; empty
    // for a press that has no key value (Shift, Ctrl or Alt alone, a character outside the
    // code page).
    std::string value;
    int first = 0;
    int second = 0;
    // The bytes the event was decoded from.
    std::string raw;
    // Of an answer: the text it carries.
    std::string text;
};

class KeyDecoder {
public:
    // A lone Esc (or an unfinished sequence) is given up after this long with nothing after it.
    static constexpr Monotonic escapeWait = std::chrono::milliseconds(50);

    // Takes the bytes of one read that arrived at `now`. A sequence may arrive in pieces; an Esc
    // held from an earlier read stays the start of a sequence only when the read goes on with
    // "[" or "O" (a slow link), else it is the Esc key and what follows is typed after it.
    void feed(std::string_view bytes, Monotonic now);
    // The events complete at `now`, oldest first; held bytes older than escapeWait are given
    // up as they stand (a lone ESC is the Esc key).
    std::vector<KeyEvent> take(Monotonic now);
    // When the held bytes will be given up; nullopt when nothing is held.
    std::optional<Monotonic> holdDeadline() const;
    // The bytes held as the start of an unfinished sequence.
    std::string_view held() const { return buffer_; }

private:
    void decode(bool giveUp);

    std::string buffer_;
    Monotonic lastFeed_{0};
    std::vector<KeyEvent> ready_;
};

} // namespace platform
