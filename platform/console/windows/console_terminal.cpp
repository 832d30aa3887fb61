// The console back end on Windows: VT output (Windows 10 1809 and later interpret it; a pipe
// takes it as it is), key events read with ReadConsoleInputW, waits on the input handle, a
// high-resolution timer and the event the console's handler sets for Ctrl+C and Ctrl+Break. The
// modes and code pages found are given back at every end, a closed window's included.
#include "platform/console/windows/console_terminal.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/console/console_key_events.h"
#include "platform/console/key_values.h"
#include "platform/console/screen.h"
#include "platform/console/screen_renderer.h"
#include "platform/console/size_notice.h"
#include "platform/console/start_questions.h"
#include "platform/console/terminal_end.h"
#include "platform/host/cp437.h"

namespace platform {
namespace {

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION (Windows 10 1803 and later), which older headers lack;
// a system without it refuses the timer and the wait falls back to the ordinary kind.
constexpr DWORD highResolutionTimer = 0x2;

constexpr std::string_view enterAlternate = "\x1b[?1049h";
constexpr std::string_view leaveAlternate = "\x1b[?1049l";

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

bool isPipe(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_PIPE;
}

void writeAllTo(HANDLE out, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0)
            return;
        bytes.remove_prefix(written);
    }
}

// The console's input modes for the launcher: key and window-size events, no line editing, no
// echo, and Ctrl+C a key (processed input off), as raw mode with signals off is on POSIX.
DWORD rawInputMode(DWORD found) {
    DWORD mode = found & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                             ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
    return mode | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
}

ConsoleKeyEvent eventOf(const KEY_EVENT_RECORD& key) {
    const DWORD state = key.dwControlKeyState;
    ConsoleKeyEvent event;
    event.down = key.bKeyDown != 0;
    event.virtualKey = key.wVirtualKeyCode;
    event.scanCode = key.wVirtualScanCode;
    event.character = key.uChar.UnicodeChar;
    event.shift = (state & SHIFT_PRESSED) != 0;
    const bool leftCtrl = (state & LEFT_CTRL_PRESSED) != 0;
    const bool rightAlt = (state & RIGHT_ALT_PRESSED) != 0;
    // AltGr reports itself as the right Alt with the left Ctrl; with a character it is a key of
    // the layout, not Alt.
    event.altGr = rightAlt && leftCtrl && event.character != 0;
    event.ctrl = !event.altGr && (leftCtrl || (state & RIGHT_CTRL_PRESSED) != 0);
    event.alt = !event.altGr && ((state & LEFT_ALT_PRESSED) != 0 || rightAlt);
    return event;
}

} // namespace

struct ConsoleTerminal::State {
    Clock* clock = nullptr;
    TerminalEnvironment environment;
    HANDLE in = nullptr;
    HANDLE out = nullptr;
    HANDLE sizeSource = nullptr; // the console's screen buffer, for its size
    HANDLE ownIn = nullptr;      // CONIN$ when opened for it
    HANDLE ownOut = nullptr;     // CONOUT$ when opened for it
    bool streamsAreTerminal = false;
    bool outIsConsole = false;
    DWORD foundInMode = 0;
    DWORD foundOutMode = 0;
    UINT foundInputCodePage = 0;
    UINT foundOutputCodePage = 0;
    // The picture stands on the alternate screen, a page of its own blanked in the PC's black.
    ScreenRenderer renderer{ColourDepth::trueColour, false, true};
    bool released = false;
    bool presented = false;
    bool tooSmall = false;
    bool readWhileTooSmall = false;
    std::optional<CursorPosition> start;
    HANDLE breakEvent = nullptr; // set by the console's handler for Ctrl+C and Ctrl+Break
    HANDLE timer = nullptr;      // a wait's deadline
    std::mutex breaksMutex;
    std::vector<Key> breaks;
    std::atomic<int> endRow{0};
    std::atomic<int> endColumn{1};

    void writeAll(std::string_view bytes) const { writeAllTo(out, bytes); }

    struct Size {
        int rows = 0;
        int columns = 0;
    };
    Size windowSize() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (sizeSource == nullptr || !::GetConsoleScreenBufferInfo(sizeSource, &info)) return {};
        return {info.srWindow.Bottom - info.srWindow.Top + 1, info.srWindow.Right - info.srWindow.Left + 1};
    }

    void takeModes() {
        ::SetConsoleMode(in, rawInputMode(foundInMode));
        if (outIsConsole)
            ::SetConsoleMode(out, foundOutMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                      DISABLE_NEWLINE_AUTO_RETURN);
        // Code page 437 text goes out as UTF-8, which the console then shows as it is.
        ::SetConsoleOutputCP(CP_UTF8);
        ::SetConsoleCP(CP_UTF8);
    }

    void giveModesBack() const {
        ::SetConsoleMode(in, foundInMode);
        if (outIsConsole) ::SetConsoleMode(out, foundOutMode);
        if (foundOutputCodePage != 0) ::SetConsoleOutputCP(foundOutputCodePage);
        if (foundInputCodePage != 0) ::SetConsoleCP(foundInputCodePage);
    }

    void noteEndRow() { endRow = rowBelowPicture(renderer.last(), start); }

    // The one way the console is given back: the end bytes where the end row says, the modes and
    // code pages found. The console's handler calls it too when the window is closed.
    void giveBack() const {
        TerminalEnd end;
        end.row = endRow;
        end.column = endColumn;
        end.leaveAlternate = leaveAlternate;
        char bytes[endBytesRoom];
        writeAll({bytes, endBytes(end, bytes)});
        giveModesBack();
    }

    void show(std::string_view bytes) {
        noteEndRow();
        writeAll(bytes);
    }

    // The size notice in a window of `size`, on the page's black.
    std::string notice(const Size& size, std::string_view problem) const {
        return sizeNotice(size.rows, size.columns, problem,
                          blankWindow(size.rows, size.columns, renderer.depth(), false));
    }

    // A window that changed its size: the notice while it is too small, the picture again after,
    // its page blanked in the whole window.
    void takeSize() {
        if (released) return;
        const Size size = windowSize();
        if (const auto problem = sizeProblem(size.rows, size.columns)) {
            tooSmall = true;
            renderer.forget();
            writeAll(notice(size, *problem));
            return;
        }
        renderer.setWindow(size.rows, size.columns);
        tooSmall = false;
        show(renderer.redraw());
    }

    void pushBreak(std::string_view value) {
        {
            const std::lock_guard lock(breaksMutex);
            breaks.push_back(Key{std::string(value), {}});
        }
        ::SetEvent(breakEvent);
    }
};

namespace {

std::atomic<ConsoleTerminal::State*> active{nullptr};

// Ctrl+C and Ctrl+Break become keys of the launcher's (the console sends them here, not as key
// events, where processed input is on or the console is Wine's); a closed window, a log-off or a
// shut-down give the console back before the system ends the process.
BOOL WINAPI consoleEvent(DWORD event) {
    ConsoleTerminal::State* state = active.load();
    switch (event) {
    case CTRL_C_EVENT:
        if (state != nullptr && !state->released) state->pushBreak(keys::ctrlC);
        return TRUE;
    case CTRL_BREAK_EVENT:
        if (state != nullptr && !state->released) state->pushBreak(keys::ctrlBreak);
        return TRUE;
    default:
        if (state != nullptr && !state->released) {
            state->released = true;
            state->giveBack();
        }
        return FALSE;
    }
}

} // namespace

host::HostResult<std::unique_ptr<Terminal>> ConsoleTerminal::open(Clock& clock, TerminalEnvironment environment) {
    auto s = std::make_unique<State>();
    s->clock = &clock;
    s->environment = std::move(environment);
    s->in = ::GetStdHandle(STD_INPUT_HANDLE);
    if (!isConsole(s->in)) {
        s->ownIn = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        if (!isConsole(s->ownIn)) {
            if (s->ownIn != INVALID_HANDLE_VALUE) ::CloseHandle(s->ownIn);
            return host::HostCondition::notATerminal;
        }
        s->in = s->ownIn;
    }
    const HANDLE standardOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    s->outIsConsole = isConsole(standardOutput);
    s->ownOut = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (s->ownOut == INVALID_HANDLE_VALUE) s->ownOut = nullptr;
    if (s->outIsConsole || isPipe(standardOutput)) {
        // A pipe takes the VT bytes as they are (whatever reads it shows them); the console's
        // own buffer tells the size.
        s->out = standardOutput;
        s->streamsAreTerminal = s->in == ::GetStdHandle(STD_INPUT_HANDLE);
    } else {
        if (s->ownOut == nullptr) return host::HostCondition::notATerminal;
        s->out = s->ownOut;
        s->outIsConsole = true;
    }
    s->sizeSource = s->outIsConsole ? s->out : s->ownOut;
    ::GetConsoleMode(s->in, &s->foundInMode);
    if (s->outIsConsole) ::GetConsoleMode(s->out, &s->foundOutMode);
    s->foundInputCodePage = ::GetConsoleCP();
    s->foundOutputCodePage = ::GetConsoleOutputCP();
    s->breakEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s->timer = ::CreateWaitableTimerExW(nullptr, nullptr, highResolutionTimer, TIMER_ALL_ACCESS);
    if (s->timer == nullptr) s->timer = ::CreateWaitableTimerW(nullptr, TRUE, nullptr);
    if (s->outIsConsole) {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (::GetConsoleScreenBufferInfo(s->out, &info))
            s->start = CursorPosition{info.dwCursorPosition.Y - info.srWindow.Top + 1,
                                      info.dwCursorPosition.X - info.srWindow.Left + 1};
    }
    s->takeModes();
    active = s.get();
    ::SetConsoleCtrlHandler(consoleEvent, TRUE);
    std::string bytes(enterAlternate);
    const State::Size size = s->windowSize();
    if (const auto problem = sizeProblem(size.rows, size.columns)) {
        s->tooSmall = true;
        bytes += std::string(resizeRequest) + s->notice(size, *problem);
    } else {
        // The page is the PC's black from the start, before the first frame is drawn.
        if (size.rows > 0 && size.columns > 0) s->renderer.setWindow(size.rows, size.columns);
        bytes += s->renderer.blankPage();
    }
    s->writeAll(bytes);
    return std::unique_ptr<Terminal>(new ConsoleTerminal(std::move(s)));
}

ConsoleTerminal::ConsoleTerminal(std::unique_ptr<State> state) : state_(std::move(state)) {}

ConsoleTerminal::~ConsoleTerminal() {
    release(Release::atEnd);
    active = nullptr;
    ::SetConsoleCtrlHandler(consoleEvent, FALSE);
    for (HANDLE h : {state_->breakEvent, state_->timer, state_->ownIn, state_->ownOut})
        if (h != nullptr) ::CloseHandle(h);
}

std::optional<CursorPosition> ConsoleTerminal::startCursor() { return state_->start; }

// The console is asked nothing: its abilities are those of its Windows version.
void ConsoleTerminal::answered(const TerminalAnswer&) {}

void ConsoleTerminal::present(const Screen& screen) {
    auto& s = *state_;
    if (s.released) return;
    s.presented = true;
    if (s.tooSmall) {
        // Kept as the picture to show when the window is large enough again.
        s.renderer.render(screen);
        s.renderer.forget();
        return;
    }
    s.show(s.renderer.render(screen));
}

// The console's keys come as events (readKeys); there are no bytes to decode.
std::string ConsoleTerminal::readInput(std::size_t) { return {}; }

std::vector<Key> ConsoleTerminal::readKeys(std::size_t most) {
    auto& s = *state_;
    s.readWhileTooSmall = s.tooSmall;
    std::vector<Key> keys;
    {
        const std::lock_guard lock(s.breaksMutex);
        const std::size_t taken = std::min(most, s.breaks.size());
        keys.assign(s.breaks.begin(), s.breaks.begin() + static_cast<std::ptrdiff_t>(taken));
        s.breaks.erase(s.breaks.begin(), s.breaks.begin() + static_cast<std::ptrdiff_t>(taken));
        if (s.breaks.empty()) ::ResetEvent(s.breakEvent);
    }
    bool resized = false;
    while (keys.size() < most) {
        DWORD waiting = 0;
        if (!::GetNumberOfConsoleInputEvents(s.in, &waiting) || waiting == 0) break;
        INPUT_RECORD records[64];
        const DWORD asked = std::min<DWORD>({waiting, 64, static_cast<DWORD>(most - keys.size())});
        DWORD got = 0;
        if (!::ReadConsoleInputW(s.in, records, asked, &got) || got == 0) break;
        for (DWORD i = 0; i < got; ++i) {
            if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) resized = true;
            if (records[i].EventType != KEY_EVENT) continue;
            const auto key = keyOfConsoleEvent(eventOf(records[i].Event.KeyEvent));
            if (!key) continue;
            // A held key repeats within one event.
            const WORD repeats = std::max<WORD>(records[i].Event.KeyEvent.wRepeatCount, 1);
            for (WORD r = 0; r < repeats && keys.size() < most; ++r) keys.push_back(*key);
        }
    }
    if (resized) s.takeSize();
    return keys;
}

bool ConsoleTerminal::waitForInput(std::optional<Monotonic> deadline) {
    auto& s = *state_;
    const bool wasTooSmall = s.tooSmall;
    HANDLE handles[3] = {s.in, s.breakEvent, s.timer};
    DWORD count = 2;
    if (deadline) {
        const auto left = *deadline - s.clock->now();
        if (left <= Monotonic{0}) return false;
        LARGE_INTEGER due{};
        due.QuadPart = -static_cast<LONGLONG>((left.count() + 99) / 100); // relative, in 100 ns steps
        if (s.timer != nullptr && ::SetWaitableTimer(s.timer, &due, 0, nullptr, nullptr, FALSE)) count = 3;
    }
    const DWORD timeout =
        deadline && count == 2
            ? static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(*deadline - s.clock->now()).count())
            : INFINITE;
    // Blocks in the kernel until an input event, a break or the deadline.
    const DWORD woken = ::WaitForMultipleObjects(count, handles, FALSE, timeout);
    if (count == 3) ::CancelWaitableTimer(s.timer);
    if (woken == WAIT_OBJECT_0 || woken == WAIT_OBJECT_0 + 1) {
        // The picture is back: whoever waits for the window to grow looks again.
        if (wasTooSmall && !s.tooSmall) return false;
        return true;
    }
    return false;
}

bool ConsoleTerminal::pictureHidden() { return state_->tooSmall; }

bool ConsoleTerminal::inputUnseen() { return state_->readWhileTooSmall; }

void ConsoleTerminal::bell() {
    if (!state_->released) state_->writeAll("\a");
}

bool ConsoleTerminal::canShow256Colours() { return canShowMode13(state_->renderer.depth()); }

bool ConsoleTerminal::standardStreamsAreTerminal() { return state_->streamsAreTerminal; }

void ConsoleTerminal::writeStandardOutput(std::string_view text) {
    writeAllTo(::GetStdHandle(STD_OUTPUT_HANDLE), cp437ToUtf8(text));
}

void ConsoleTerminal::release(Release how) {
    auto& s = *state_;
    if (!s.released) {
        s.released = true;
        if (how == Release::forHandOff) {
            // The cursor where the model has it: the game program goes on from there.
            const auto& last = s.renderer.last();
            s.endRow = last.cursorRow();
            s.endColumn = std::min(last.cursorColumn(), Screen::columns);
        } else {
            s.noteEndRow();
            s.endColumn = 1;
        }
        s.giveBack();
    }
    // Keys typed for the launcher's last prompt are the launcher's, not the shell's.
    if (how == Release::forGood) ::FlushConsoleInputBuffer(s.in);
}

void ConsoleTerminal::reclaim() {
    auto& s = *state_;
    if (!s.released) return;
    s.released = false;
    s.takeModes();
    s.writeAll(enterAlternate);
    s.renderer.forget();
}

// Windows has no job control: Ctrl+Z stops nothing.
void ConsoleTerminal::suspend() {}

} // namespace platform
