// The real terminal on POSIX: raw mode through termios, the screen model drawn with ANSI
// sequences, the keyboard protocol negotiated, the terminal restored on every way out.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock/clock.h"
#include "platform/console/host_terminal.h"
#include "platform/console/terminal.h"
#include "platform/host/host_result.h"

namespace platform {

// The controlling terminal found: standard input and output when both are it, else /dev/tty,
// opened for it (`own`), and the modes it has.
struct TakenTerminal {
    int in = -1;
    int out = -1;
    int own = -1;
    bool streams = false;
    termios found{};
};
// Finds the controlling terminal; notATerminal when there is none, or its modes cannot be read.
host::HostResult<TakenTerminal> takeTerminal();

class TtyTerminal final : public Terminal {
public:
    // Takes over the terminal `taken` (takeTerminal): raw mode with signals off, the start-up
    // questions, the handlers that restore it. The screen is not cleared. A window under 80x25 is
    // asked to grow and shows the size notice until it is large enough.
    TtyTerminal(Clock& clock, TerminalEnvironment environment, const TakenTerminal& taken);
    ~TtyTerminal() override;
    TtyTerminal(const TtyTerminal&) = delete;
    TtyTerminal& operator=(const TtyTerminal&) = delete;

    std::optional<CursorPosition> startCursor() override;
    void answered(const TerminalAnswer& answer) override;
    void present(const Screen& screen) override;
    std::string readInput(std::size_t most) override;
    bool waitForInput(std::optional<Monotonic> deadline) override;
    bool pictureHidden() override;
    bool inputUnseen() override;
    void bell() override;
    bool canShow256Colours() override;
    bool standardStreamsAreTerminal() override;
    void writeStandardOutput(std::string_view text) override;
    void release(Release how) override;
    void reclaim() override;
    void suspend() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
