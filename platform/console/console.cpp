// The console: the screen model and the key queue, shown on and filled from a Terminal.
#include "platform/console/console.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "platform/host/failure.h"
#include "platform/console/key_decoder.h"
#include "platform/console/line_editor.h"
#include "platform/console/screen.h"
#include "platform/console/terminal.h"

namespace platform {
namespace {

const std::string ctrlC{'\x03'};
const std::string ctrlBreak{'\0', '\0'};
const std::string ctrlZ{'\x1A'};

} // namespace

struct Console::State {
    State(Terminal& t, Clock& c) : terminal(t), clock(c) {}
    Terminal& terminal;
    Clock& clock;
    Screen screen;
    KeyDecoder decoder;
    std::deque<std::string> queue;
    std::uint64_t presses = 0;
    std::uint64_t beepsRung = 0;

    bool pending = false;
    bool breakEnds = true;
    bool shownOnce = false;
    bool startTaken = false;

    // What an operation drew is sent as one frame when the flow next looks at the keyboard,
    // waits, or gives the terminal up: the screen is complete whenever the player can act.
    void present() { pending = true; }
    void flush(Console& console) {
        if (!pending) return;
        pending = false;
        // Before the first frame: the answers to the terminal's questions that have come decide
        // how it is drawn.
        if (!shownOnce) {
            shownOnce = true;
            console.pumpInput();
        }
        terminal.present(screen);
        for (; beepsRung < screen.beeps(); ++beepsRung) terminal.bell();
    }
    std::string takeKey() {
        std::string key = std::move(queue.front());
        queue.pop_front();
        return key;
    }
};

Console::Console(Terminal& terminal, Clock& clock) : state_(std::make_unique<State>(terminal, clock)) {
    if (const auto at = terminal.startCursor()) takeStartCursor(*at);
    state_->present();
}

void Console::takeStartCursor(CursorPosition at) {
    auto& s = *state_;
    if (s.startTaken) return;
    s.startTaken = true;
    // An answer that comes after the first drawing has nothing left to place.
    if (s.screen.cursorRow() != 1 || s.screen.cursorColumn() != 1) return;
    for (int row = 1; row <= Screen::rows; ++row)
        for (int column = 1; column <= Screen::columns; ++column)
            if (!s.screen.takenOver(row, column)) return;
    // The cursor stays where the display had it; a start on row 25 is taken as row 24.
    s.screen.moveCursor(std::clamp(at.row, 1, Screen::scrollingRows), std::clamp(at.column, 1, Screen::columns));
}

Console::~Console() = default;

void Console::setTextMode() {
    // Already in 80x25 colour text: nothing happens. Leaving mode 13h blanks the screen.
    if (!state_->screen.graphicsMode()) return;
    state_->screen.switchMode(false);
    state_->present();
}

void Console::setGraphicsMode13() {
    if (!state_->terminal.canShow256Colours()) {
        const char* term = std::getenv("TERM");
        raiseFailure(5, {HostCause::Kind::fewColours, {}, 0, term != nullptr ? term : ""});
    }
    state_->screen.switchMode(true);
    state_->present();
}

void Console::clearScreen() {
    state_->screen.clear();
    state_->present();
}

void Console::setColor(int foreground) { setColor(foreground, state_->screen.background()); }

void Console::setColor(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) raiseFailure(5);
    state_->screen.setColor(foreground, background);
}

void Console::locate(int row, int column) {
    if (row < 1 || row > Screen::rows || column < 1 || column > Screen::columns) raiseFailure(5);
    state_->screen.moveCursor(row, column);
    state_->present();
}

void Console::locate(int row, int column, int cursorShown) {
    if (cursorShown < 0 || cursorShown > 1) raiseFailure(5);
    locate(row, column);
    state_->screen.setCursorShown(cursorShown == 1);
    state_->present();
}

void Console::printLine(std::string_view text) {
    state_->screen.printLine(text);
    state_->present();
}

std::string Console::pollKey() {
    // A poll does not wait, so it sends nothing: the frame goes out when the flow waits.
    pumpInput();
    if (state_->queue.empty()) return {};
    return state_->takeKey();
}

std::string Console::inputLine(std::string_view prompt) {
    auto& s = *state_;
    // Ctrl+C is the editor's own key here: it ends the entry with "*Unterbrochen*".
    struct BreakAsKey {
        bool& ends;
        bool before = ends;
        ~BreakAsKey() { ends = before; }
    } asKey{s.breakEnds};
    s.breakEnds = false;
    for (;;) {
        s.screen.write(prompt);
        LineEditor editor(s.screen);
        s.screen.setEditing(true);
        s.present();
        auto outcome = LineEditor::Outcome::editing;
        while (outcome == LineEditor::Outcome::editing) {
            waitForKey();
            outcome = editor.key(s.takeKey());
            s.present();
        }
        s.screen.setEditing(false);
        if (outcome == LineEditor::Outcome::interrupted) {
            pumpInput();
            s.queue.clear();
            s.present();
            s.flush(*this);
            throw Interrupted{};
        }
        if (auto item = readItem(editor.entry())) {
            s.present();
            s.flush(*this);
            return *item;
        }
        // Refused: the row below the entry is passed over, the notice gets a row of its own.
        s.screen.lineEnd();
        s.screen.printLine("Korrigieren Sie die Eingabe");
        s.present();
    }
}

void Console::writeStandardOutput(std::string_view text) {
    if (!state_->terminal.standardStreamsAreTerminal()) {
        state_->terminal.writeStandardOutput(text);
        return;
    }
    state_->screen.writeTeletype(text);
    state_->present();
}

void Console::setBreakEnds(bool ends) { state_->breakEnds = ends; }

bool Console::standardStreamsAreTerminal() const { return state_->terminal.standardStreamsAreTerminal(); }

void Console::pumpInput() {
    auto& s = *state_;
    const auto bytes = s.terminal.readInput();
    const auto now = s.clock.now();
    s.decoder.feed(bytes, now);
    for (auto& event : s.decoder.take(now)) {
        // Answers to the terminal's own queries are no keys.
        if (event.kind != KeyEvent::Kind::key) {
            if (event.kind == KeyEvent::Kind::cursorPosition) takeStartCursor({event.first, event.second});
            s.terminal.answered(event);
            continue;
        }
        if (event.value == ctrlZ) {
            s.terminal.suspend();
            continue;
        }
        if (s.breakEnds && (event.value == ctrlC || event.value == ctrlBreak)) {
            s.queue.clear();
            throw BreakPressed{};
        }
        ++s.presses;
        if (!event.value.empty()) s.queue.push_back(std::move(event.value));
    }
}

std::uint64_t Console::keyPresses() const { return state_->presses; }

bool Console::waitForInput(std::optional<Monotonic> deadline) {
    auto& s = *state_;
    s.flush(*this);
    // A held Esc becomes a key when its wait is over: wake up for it.
    auto until = deadline;
    if (const auto hold = s.decoder.holdDeadline()) until = until ? std::min(*until, *hold) : *hold;
    if (until && s.clock.now() >= *until) return s.decoder.holdDeadline().has_value();
    return s.terminal.waitForInput(until);
}

void Console::waitForKey() {
    state_->flush(*this);
    pumpInput();
    while (state_->queue.empty()) {
        waitForInput(std::nullopt);
        pumpInput();
    }
}

bool Console::waitForKeyUntil(Monotonic deadline) {
    state_->flush(*this);
    pumpInput();
    while (state_->queue.empty()) {
        if (state_->clock.now() >= deadline) return false;
        waitForInput(deadline);
        pumpInput();
    }
    return true;
}

void Console::beep() {
    state_->screen.beep();
    state_->present();
}

const Screen& Console::screen() const { return state_->screen; }

void Console::release() {
    leaveScreen();
    state_->terminal.release();
}

void Console::releaseForGood() {
    leaveScreen();
    state_->terminal.releaseForGood();
}

void Console::leaveScreen() {
    // Only a display left in another mode than the one found is switched back (and so blanked).
    if (state_->screen.graphicsMode()) {
        state_->screen.switchMode(false);
        state_->present();
    }
    state_->flush(*this);
}

void Console::releaseForHandOff() {
    leaveScreen();
    state_->terminal.releaseForHandOff();
}

void Console::reclaim() {
    state_->terminal.reclaim();
    state_->present();
}

void Console::flush() { state_->flush(*this); }

} // namespace platform
