// The PC's 80x25 colour text screen and keyboard, as the launcher's flow sees them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock/clock.h"
#include "platform/console/terminal.h"

namespace platform {

class Screen;

// Thrown by inputLine on Ctrl+C or Ctrl+Break, after "*Unterbrochen*" has been written. Not a
// failure: the launcher ends with the key prompt.
struct Interrupted {};

// Thrown by every read of the keyboard (polls, waits, sleeps) that meets Ctrl+C or Ctrl+Break
// while they end the launcher: the player's way out, on any screen. Not a failure.
struct BreakPressed {};

class Console {
public:
    // `environment` names the terminal in the causes of failures.
    Console(Terminal& terminal, Clock& clock, TerminalEnvironment environment = {});
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void setTextMode();
    // Fails with illegalFunctionCall when the display cannot show mode 13h (the cause names
    // TERM); nothing changes then.
    void setGraphicsMode13();
    void clearScreen();
    // Fails with illegalFunctionCall outside foreground 0-31, background 0-15.
    void setColor(int foreground);
    void setColor(int foreground, int background);
    // Fails with illegalFunctionCall outside row 1-25, column 1-80, cursorShown 0-1.
    void locate(int row, int column);
    void locate(int row, int column, int cursorShown);
    void printLine(std::string_view text);
    // Never waits: the empty value, one character, or character 0 and a scan code. The first
    // poll after the keys of a read that took all the terminal had, before a frame is sent or a
    // wait begins, reads nothing again: a key typed meanwhile is the next wait's or poll's.
    std::string pollKey();
    // The line editor. Throws Interrupted on Ctrl+C / Ctrl+Break.
    std::string inputLine(std::string_view prompt);

    // Whether Ctrl+C and Ctrl+Break end the launcher (true at the start: reading them throws
    // BreakPressed) or are keys like any other (in a wait that ends the launcher anyway). The
    // line editor always takes them as keys. Ctrl+Z always suspends the launcher (the shell's
    // job control) and is no key.
    void setBreakEnds(bool ends);

    // Writes text at the cursor as the standard output does: no fit rule, no colour or position
    // set, CR and LF act. When standard output is not the terminal, the text goes there plainly.
    void writeStandardOutput(std::string_view text);
    // Whether standard input and standard output are both the terminal.
    bool standardStreamsAreTerminal() const;

    // Waiting without burning the processor. Each blocks in the kernel.
    // Until a key is in the queue; takes nothing.
    void waitForKey();
    // Until a key is in the queue or the monotonic clock reaches `deadline`; true for a key.
    bool waitForKeyUntil(Monotonic deadline);
    // Reads what the terminal has sent into the key queue, without waiting; keys typed while
    // the picture was hidden behind the size notice are dropped, but Ctrl+C and Ctrl+Break.
    // Throws BreakPressed.
    void pumpInput();
    // While the window is too small for the picture (at the start): waits until it is large
    // enough, every key but Ctrl+C and Ctrl+Break dropped. Throws BreakPressed.
    void waitForRoom();
    // Key presses read from the terminal so far, those without a key value (Shift, Ctrl or Alt
    // alone) included; a sleep ends when this grows.
    std::uint64_t keyPresses() const;
    // Until the terminal sends something or `deadline` passes (nullopt: no limit); true for input.
    bool waitForInput(std::optional<Monotonic> deadline);

    // Sends what has been drawn and not yet shown. Drawing is sent as one frame whenever the
    // console reads keys or waits; the flow calls this before it waits elsewhere (a sleep on the
    // clock, a tune).
    void flush();

    // Sound the beep (code 7, the line editor's refusal).
    void beep();

    const Screen& screen() const;

    // Gives the terminal back as it was found at an end, the cursor at the start of the line
    // below the picture.
    void release();
    // The release at the launcher's end (Terminal::releaseForGood): as release, and no key can
    // turn the end into a death by signal, and type-ahead is dropped.
    void releaseForGood();
    // The same before the hand-off, the cursor left where the game program goes on.
    void releaseForHandOff();
    // Takes the terminal again after release (the host refused to run the game program).
    void reclaim();

private:
    void leaveScreen();
    // Where the display's cursor stood at start, when nothing has been drawn yet.
    void takeStartCursor(CursorPosition at);

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
