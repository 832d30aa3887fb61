// A scripted terminal for tests: bytes "typed" at virtual times on a FakeClock, the beeps and
// the standard output recorded, the display's abilities set by the test.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/screen.h"
#include "platform/console/terminal.h"
#include "support/fake_clock.h"

namespace testing_support {

// Thrown when the code under test waits without a time limit and no scripted key is left: the
// test fails at once instead of hanging.
struct NoMoreKeys : std::runtime_error {
    NoMoreKeys() : std::runtime_error("the console waits for a key and the script has none left") {}
};

// What common keys send on an xterm-like terminal.
namespace keys {
inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view esc = "\x1b[27u"; // the kitty form: no wait for more bytes
inline constexpr std::string_view loneEsc = "\x1b";
inline constexpr std::string_view backspace = "\x7f";
inline constexpr std::string_view up = "\x1b[A";
inline constexpr std::string_view down = "\x1b[B";
inline constexpr std::string_view right = "\x1b[C";
inline constexpr std::string_view left = "\x1b[D";
inline constexpr std::string_view home = "\x1b[H";
inline constexpr std::string_view end = "\x1b[F";
inline constexpr std::string_view insert = "\x1b[2~";
inline constexpr std::string_view del = "\x1b[3~";
inline constexpr std::string_view f1 = "\x1bOP";
inline constexpr std::string_view ctrlC = "\x03";
inline constexpr std::string_view leftShift = "\x1b[57441u"; // Shift pressed alone (kitty)
inline constexpr std::string_view leftShiftReleased = "\x1b[57441;2:3u";
} // namespace keys

class FakeTerminal final : public platform::Terminal {
public:
    explicit FakeTerminal(FakeClock& clock) : clock_(clock) {}

    // The terminal sends `bytes` when the virtual clock reaches `at` (or at once if it has).
    void sendAt(platform::Monotonic at, std::string_view bytes);
    // The terminal sends `bytes` `after` from now (0: already waiting).
    void send(std::string_view bytes, platform::Monotonic after = platform::Monotonic{0});

    void setCanShow256Colours(bool can) { colours256_ = can; }
    void setStandardStreamsAreTerminal(bool are) { streamsAreTerminal_ = are; }
    void setStartCursor(std::optional<platform::CursorPosition> at) { startCursor_ = at; }
    // From `at` on, the window is too small: the size notice hides the picture, and what is
    // read then was typed unseen.
    void hidePictureFrom(platform::Monotonic at) { hiddenFrom_ = at; }

    // Called with the model on every present, to look at screens the flow draws over later.
    void setOnPresent(std::function<void(const platform::Screen&)> onPresent) { onPresent_ = std::move(onPresent); }

    int bells() const { return bells_; }
    int presents() const { return presents_; }
    // How many presents showed the text cursor.
    int presentsWithCursor() const { return presentsWithCursor_; }
    bool released() const { return released_; }
    // Whether the launcher's end released the terminal (keys then raise no signal).
    bool releasedForGood() const { return releasedForGood_; }
    // What went to the standard output while it was not the terminal (code page 437).
    const std::string& standardOutput() const { return standardOutput_; }
    // Whether any screen presented so far held `text` (code page 437) within one row, also
    // when a later screen has covered it.
    bool showed(std::string_view text) const;
    // Whether scripted bytes are still to come or unread.
    bool scriptLeft() const { return !script_.empty(); }

    std::optional<platform::CursorPosition> startCursor() override { return startCursor_; }
    void present(const platform::Screen& screen) override;
    std::string readInput(std::size_t most) override;
    // Moves the virtual clock to the next scripted bytes or to the deadline; throws NoMoreKeys
    // when there is no deadline and nothing left to send.
    bool waitForInput(std::optional<platform::Monotonic> deadline) override;
    void bell() override { ++bells_; }
    bool pictureHidden() override { return hiddenFrom_ && clock_.now() >= *hiddenFrom_; }
    bool inputUnseen() override { return pictureHidden(); }
    bool canShow256Colours() override { return colours256_; }
    bool standardStreamsAreTerminal() override { return streamsAreTerminal_; }
    void writeStandardOutput(std::string_view text) override { standardOutput_ += text; }
    void answered(const platform::TerminalAnswer&) override {}
    void release(platform::Release how) override {
        released_ = true;
        if (how == platform::Release::forGood) releasedForGood_ = true;
    }
    void reclaim() override { released_ = false; }
    void suspend() override { ++suspends_; }
    // How often Ctrl+Z asked to stop the launcher.
    int suspends() const { return suspends_; }

private:
    struct Scripted {
        platform::Monotonic at;
        std::string bytes;
    };
    FakeClock& clock_;
    std::deque<Scripted> script_;
    std::optional<platform::CursorPosition> startCursor_;
    std::optional<platform::Monotonic> hiddenFrom_;
    bool colours256_ = true;
    bool streamsAreTerminal_ = true;
    bool released_ = false;
    bool releasedForGood_ = false;
    int bells_ = 0;
    int suspends_ = 0;
    int presents_ = 0;
    int presentsWithCursor_ = 0;
    std::string standardOutput_;
    std::function<void(const platform::Screen&)> onPresent_;
    // Each presented screen that differs from the one before: its rows joined by '\n'.
    std::vector<std::string> frames_;
};

} // namespace testing_support
