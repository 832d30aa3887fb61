// The scripted terminal: input that arrives at virtual times, waits that move the virtual clock.
#include "support/fake_terminal.h"

#include <algorithm>

namespace testing_support {

void FakeTerminal::sendAt(platform::Monotonic at, std::string_view bytes) {
    // Kept in time order; bytes for the same moment in the order they were scripted.
    const auto pos = std::upper_bound(script_.begin(), script_.end(), at,
                                      [](platform::Monotonic t, const Scripted& s) { return t < s.at; });
    script_.insert(pos, Scripted{at, std::string(bytes)});
}

void FakeTerminal::send(std::string_view bytes, platform::Monotonic after) { sendAt(clock_.now() + after, bytes); }

void FakeTerminal::present(const platform::Screen& screen) {
    ++presents_;
    if (onPresent_) onPresent_(screen);
    if (screen.cursorVisible()) ++presentsWithCursor_;
    std::string frame;
    for (int row = 1; row <= platform::Screen::rows; ++row) frame += screen.rowText(row) + '\n';
    // Only repeats in a row are dropped: presenting A, A, B, A stores A, B, A.
    if (frames_.empty() || frames_.back() != frame) frames_.push_back(std::move(frame));
}

bool FakeTerminal::showed(std::string_view text) const {
    return std::any_of(frames_.begin(), frames_.end(),
                       [&](const std::string& frame) { return frame.find(text) != std::string::npos; });
}

// Joins all chunks already due, up to `most` bytes. A chunk that does not fit is split: with
// `most` 2, "\x1b[A" gives "\x1b[" and leaves "A" at the front, still due, for the next call.
std::string FakeTerminal::readInput(std::size_t most) {
    std::string bytes;
    while (bytes.size() < most && !script_.empty() && script_.front().at <= clock_.now()) {
        auto& next = script_.front().bytes;
        const std::size_t taken = std::min(next.size(), most - bytes.size());
        bytes += next.substr(0, taken);
        next.erase(0, taken);
        if (next.empty()) script_.pop_front();
    }
    return bytes;
}

bool FakeTerminal::waitForInput(std::optional<platform::Monotonic> deadline) {
    // Input due exactly at the deadline still counts as input. Bytes that are overdue return true
    // without moving the clock.
    if (!script_.empty() && (!deadline || script_.front().at <= *deadline)) {
        clock_.sleepUntil(script_.front().at);
        return true;
    }
    if (!deadline) throw NoMoreKeys{};
    // With the clock at 100 ms, bytes at 300 ms and a deadline of 200 ms, the clock stops at 200
    // ms and the bytes stay in the script.
    clock_.sleepUntil(*deadline);
    return false;
}

} // namespace testing_support
