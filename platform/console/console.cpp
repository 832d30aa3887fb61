// The console: the screen model and the key queue, shown on and filled from a Terminal.
#include "platform/console/console.h"

#include <algorithm>

#include "platform/host/failure.h"
#include "platform/console/key_decoder.h"
#include "platform/console/key_queue.h"
#include "platform/console/key_values.h"
#include "platform/console/line_editor.h"
#include "platform/console/screen.h"
#include "platform/console/terminal.h"

namespace platform {
struct Console::State {
    State(Terminal& t, Clock& c, TerminalEnvironment e) : terminal(t), clock(c), environment(std::move(e)) {}
    Terminal& terminal;
    Clock& clock;
    TerminalEnvironment environment;
    Screen screen;
    KeyDecoder decoder;
    KeyQueue queue;
    std::uint64_t presses = 0;
    std::uint64_t beepsRung = 0;

    bool changed = false; // drawn since the last frame sent
    // The last read brought keys and took all the terminal had, and nothing has been sent or
    // waited for since: the flow's poll right after them would read nothing that the next wait
    // does not find first.
    bool drained = false;
    bool breakEnds = true;
    bool shownOnce = false;
    bool startTaken = false;

    // What an operation drew is sent as one frame when the flow next looks at the keyboard,
    // waits, or gives the terminal up: the screen is complete whenever the player can act.
    void markChanged() { changed = true; }
    void flush(Console& console) {
        drained = false;
        if (!changed) return;
        changed = false;
        // Before the first frame: the answers to the terminal's questions that have come decide
        // how it is drawn.
        if (!shownOnce) {
            shownOnce = true;
            console.pumpInput();
        }
        terminal.present(screen);
        for (; beepsRung < screen.beeps(); ++beepsRung) terminal.bell();
    }
    std::string takeKey() { return queue.take(); }
};

Console::Console(Terminal& terminal, Clock& clock, TerminalEnvironment environment)
    : state_(std::make_unique<State>(terminal, clock, std::move(environment))) {
    if (const auto at = terminal.startCursor()) takeStartCursor(*at);
    state_->markChanged();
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
    state_->markChanged();
}

void Console::setGraphicsMode13() {
    if (!state_->terminal.canShow256Colours())
        raiseFailure({FailureNumber::illegalFunctionCall, FewColours{state_->environment.term}});
    state_->screen.switchMode(true);
    state_->markChanged();
}

void Console::clearScreen() {
    state_->screen.clear();
    state_->markChanged();
}

void Console::setColor(int foreground) { setColor(foreground, state_->screen.background()); }

void Console::setColor(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
        raiseFailure(FailureNumber::illegalFunctionCall);
    state_->screen.setColor(foreground, background);
}

void Console::locate(int row, int column) {
    if (row < 1 || row > Screen::rows || column < 1 || column > Screen::columns)
        raiseFailure(FailureNumber::illegalFunctionCall);
    state_->screen.moveCursor(row, column);
    state_->markChanged();
}

void Console::locate(int row, int column, int cursorShown) {
    if (cursorShown < 0 || cursorShown > 1) raiseFailure(FailureNumber::illegalFunctionCall);
    locate(row, column);
    state_->screen.setCursorShown(cursorShown == 1);
    state_->markChanged();
}

void Console::printLine(std::string_view text) {
    state_->screen.printLine(text);
    state_->markChanged();
}

std::string Console::pollKey() {
    // A poll does not wait, so it sends nothing: the frame goes out when the flow waits. Keys
    // already queued are taken first: a flow that polls as fast as keys come (a paste on the
    // title) reads the terminal only when it has taken them all, and so loses none.
    if (!state_->queue.empty()) return state_->takeKey();
    // The flow polls again as soon as it has taken the keys of a read, and waits when the poll
    // is empty: one read a key, the wait's. A second poll reads again.
    if (state_->drained) {
        state_->drained = false;
        return {};
    }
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
        s.markChanged();
        auto outcome = LineEditor::Outcome::editing;
        while (outcome == LineEditor::Outcome::editing) {
            waitForKey();
            outcome = editor.key(s.takeKey());
            s.markChanged();
        }
        s.screen.setEditing(false);
        if (outcome == LineEditor::Outcome::interrupted) {
            pumpInput();
            s.queue.clear();
            s.markChanged();
            s.flush(*this);
            throw Interrupted{};
        }
        if (auto item = readItem(editor.entry())) {
            s.markChanged();
            s.flush(*this);
            return *item;
        }
        // Refused: the row below the entry is passed over, the notice gets a row of its own.
        s.screen.lineEnd();
        s.screen.printLine("Korrigieren Sie die Eingabe");
        s.markChanged();
    }
}

void Console::writeStandardOutput(std::string_view text) {
    if (!state_->terminal.standardStreamsAreTerminal()) {
        state_->terminal.writeStandardOutput(text);
        return;
    }
    state_->screen.writeTeletype(text);
    state_->markChanged();
}

void Console::setBreakEnds(bool ends) { state_->breakEnds = ends; }

bool Console::standardStreamsAreTerminal() const { return state_->terminal.standardStreamsAreTerminal(); }

void Console::pumpInput() {
    auto& s = *state_;
    // Read in bounded pieces: each byte makes at most one key, so a read brings no more keys than
    // the queue holds, and memory stays flat whatever arrives.
    std::vector<KeyOrAnswer> events;
    if (s.terminal.readsKeys()) {
        for (auto& key : s.terminal.readKeys(KeyQueue::capacity)) events.emplace_back(std::move(key));
        s.drained = !events.empty() && events.size() < KeyQueue::capacity;
    } else {
        const auto bytes = s.terminal.readInput(KeyQueue::capacity);
        s.drained = !bytes.empty() && bytes.size() < KeyQueue::capacity;
        const auto now = s.clock.now();
        s.decoder.feed(bytes, now);
        events = s.decoder.take(now);
    }
    const bool unseen = s.terminal.inputUnseen();
    for (auto& event : events) {
        // Answers to the terminal's own queries are no keys.
        if (const auto* answer = std::get_if<TerminalAnswer>(&event)) {
            if (const auto* at = std::get_if<CursorReport>(answer)) takeStartCursor({at->row, at->column});
            s.terminal.answered(*answer);
            continue;
        }
        auto& key = std::get<Key>(event);
        if (key.value == keys::ctrlZ) {
            s.terminal.suspend();
            s.drained = false;
            continue;
        }
        const bool isBreak = key.value == keys::ctrlC || key.value == keys::ctrlBreak;
        if (s.breakEnds && isBreak) {
            s.queue.clear();
            throw BreakPressed{};
        }
        // No key acts on a picture the player cannot see, but Ctrl+C and Ctrl+Break: the way out
        // of every wait, whatever the window's size. The timed waits go on.
        if (unseen && !isBreak) continue;
        ++s.presses;
        // A key that finds the queue full is dropped.
        if (!key.value.empty()) s.queue.push(key.value);
    }
}

void Console::waitForRoom() {
    auto& s = *state_;
    pumpInput();
    while (s.terminal.pictureHidden()) {
        s.terminal.waitForInput(s.decoder.holdDeadline());
        pumpInput();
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
    // The wait itself tells when keys have come: they are read once, after it.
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
    state_->markChanged();
}

const Screen& Console::screen() const { return state_->screen; }

void Console::release() {
    leaveScreen();
    state_->terminal.release(Release::atEnd);
}

void Console::releaseForGood() {
    leaveScreen();
    state_->terminal.release(Release::forGood);
}

void Console::leaveScreen() {
    // Only a display left in another mode than the one found is switched back (and so blanked).
    if (state_->screen.graphicsMode()) {
        state_->screen.switchMode(false);
        state_->markChanged();
    }
    state_->flush(*this);
}

void Console::releaseForHandOff() {
    leaveScreen();
    state_->terminal.release(Release::forHandOff);
}

void Console::reclaim() {
    state_->drained = false;
    state_->terminal.reclaim();
    state_->markChanged();
}

void Console::flush() { state_->flush(*this); }

} // namespace platform
