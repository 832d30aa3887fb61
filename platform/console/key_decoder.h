// Turns the bytes a terminal sends into keys with their PC key values, and into the terminal's
// answers among them: a pure function of the bytes and of the time they arrived, with no I/O.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/console/terminal_answers.h"

namespace platform {

// A key press read from the terminal.
struct Key {
    // The key value (key_values.h): one code page 437 character, or character 0 and a PC scan
    // code; empty for a press that has none (Shift, Ctrl or Alt alone, a character outside the
    // code page).
    std::string value;
    // The bytes it was decoded from.
    std::string bytes;
};

// What the decoder reads: a key, or the terminal's answer to a question.
using KeyOrAnswer = std::variant<Key, TerminalAnswer>;

class KeyDecoder {
public:
    // A lone Esc (or an unfinished sequence) is given up after this long with nothing after it.
    static constexpr Monotonic escapeWait = std::chrono::milliseconds(50);

    // Takes the bytes of one read that arrived at `now`; a sequence may come in pieces. An Esc
    // held from an earlier read starts a sequence only when this read goes on with "[" or "O"
    // (a slow link); else it is the Esc key, and what follows was typed after it.
    void feed(std::string_view bytes, Monotonic now);
    // The keys and answers complete at `now`, oldest first; held bytes older than escapeWait are
    // given up as they stand (a lone ESC is the Esc key).
    std::vector<KeyOrAnswer> take(Monotonic now);
    // When the held bytes will be given up; nullopt when nothing is held.
    std::optional<Monotonic> holdDeadline() const;
    // The bytes held as the start of an unfinished sequence.
    std::string_view held() const { return buffer_; }

private:
    void decode(bool giveUp);

    std::string buffer_;
    bool passingString_ = false; // the held bytes begin a string sequence too long to be an answer
    Monotonic lastFeed_{0};
    std::vector<KeyOrAnswer> ready_;
};

} // namespace platform
