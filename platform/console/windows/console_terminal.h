// The real terminal on Windows: the console's modes and code pages, the screen model drawn as VT
// sequences, keys read as console input events, Ctrl+C and Ctrl+Break through the console's
// handler, the console given back on every way out.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/console/terminal.h"
#include "platform/host/host_result.h"

namespace platform {

class ConsoleTerminal final : public Terminal {
public:
    // Takes over the console the launcher runs in; notATerminal when it has none to read keys
    // from. Standard output may be the console or a pipe: either takes the VT bytes as they are.
    static host::HostResult<std::unique_ptr<Terminal>> open(Clock& clock, TerminalEnvironment environment);
    ~ConsoleTerminal() override;
    ConsoleTerminal(const ConsoleTerminal&) = delete;
    ConsoleTerminal& operator=(const ConsoleTerminal&) = delete;

    std::optional<CursorPosition> startCursor() override;
    void answered(const TerminalAnswer& answer) override;
    void present(const Screen& screen) override;
    std::string readInput(std::size_t most) override;
    bool readsKeys() override { return true; }
    std::vector<Key> readKeys(std::size_t most) override;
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

    struct State;

private:
    explicit ConsoleTerminal(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace platform
