// What the console needs from the display it runs on: the real terminal, or a scripted one in
// tests. The console keeps the screen model and the key queue; a terminal shows the model and
// hands over the bytes typed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/console/key_decoder.h"
#include "platform/console/terminal_answers.h"

namespace platform {

class Screen;

struct CursorPosition {
    int row;
    int column;
};

// What the environment says of the terminal, read once where the launcher starts and handed down.
struct TerminalEnvironment {
    std::string term;      // TERM
    std::string colorterm; // COLORTERM
    // Where the terminal's terminfo entry is looked for (empty: unset): TERMINFO, HOME (for
    // ~/.terminfo), TERMINFO_DIRS.
    std::string terminfo{};
    std::string home{};
    std::string terminfoDirs{};
};

// The ways the terminal is given back.
enum class Release {
    // At an end: the cursor at the start of the line below the picture.
    atEnd,
    // At the launcher's end: as atEnd; from here on no key ends the process by a signal (Ctrl+C,
    // Ctrl+Backslash, Ctrl+Z do nothing), and what was typed ahead does not reach the shell.
    forGood,
    // Before the hand-off: the cursor left where the model has it, for the game program to go
    // on from there.
    forHandOff,
};

class Terminal {
public:
    virtual ~Terminal() = default;

    // Where the display's cursor stood when the launcher started (1-based), when it is known.
    virtual std::optional<CursorPosition> startCursor() = 0;
    // An answer to the terminal's questions, read among the keys.
    virtual void answered(const TerminalAnswer& answer) = 0;
    // Shows the model: sends what changed since the last call, at once.
    virtual void present(const Screen& screen) = 0;
    // The bytes the terminal has sent since the last call, at most `most` of them (the rest stays
    // for the next call), fewer only when it had no more; never waits.
    virtual std::string readInput(std::size_t most) = 0;
    // Whether the terminal reports keys as keys (a Windows console's key events) rather than as
    // bytes for the key decoder; readKeys then takes readInput's place.
    virtual bool readsKeys() { return false; }
    // The keys pressed since the last call, at most `most` of them; never waits.
    virtual std::vector<Key> readKeys(std::size_t /*most*/) { return {}; }
    // Blocks until the terminal has sent something or the monotonic clock reaches `deadline`
    // (nullopt: no limit); true when there is input.
    virtual bool waitForInput(std::optional<Monotonic> deadline) = 0;
    // Whether the picture is hidden now behind the notice that the window is too small.
    virtual bool pictureHidden() { return false; }
    // Whether the bytes last read came while the picture was hidden: typed unseen, they are no
    // keys (but Ctrl+C and Ctrl+Break).
    virtual bool inputUnseen() { return false; }
    // Sounds the beep.
    virtual void bell() = 0;
    // Whether the display can show the 256 colours of mode 13h.
    virtual bool canShow256Colours() = 0;
    // Whether standard input and standard output both are this terminal.
    virtual bool standardStreamsAreTerminal() = 0;
    // Writes code page 437 text to the standard output when that is not the terminal.
    virtual void writeStandardOutput(std::string_view text) = 0;
    // Gives the terminal back as it was found (cursor shown, colours reset, modes restored), in
    // the way `how` says; nothing when it is given back already (but forGood's signals and
    // type-ahead are seen to all the same).
    virtual void release(Release how) = 0;
    // Takes it again after release and shows everything anew.
    virtual void reclaim() = 0;
    // Stops the launcher as the shell's job control does (Ctrl+Z): the terminal given back
    // while it is stopped, taken again and everything shown anew when it continues.
    virtual void suspend() = 0;
};

} // namespace platform
