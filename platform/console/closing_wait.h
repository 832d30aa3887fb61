// When the launcher is the first program of its terminal (a desktop entry, `x-terminal-emulator
// -e varnok`), its window closes as it ends: there its last line stays readable until a key.
#pragma once

#include <string_view>

namespace platform {

// Whether the launcher leads its session with standard error on its terminal: the window
// closes when it ends, taking what it said with it. Never so when a shell started it.
bool windowClosesAtTheEnd();

// Shows `prompt` on standard error and waits for one key on the terminal, typed ahead or not;
// Ctrl+C is only that key. Returns at once when the terminal is gone.
void waitForAKeyBeforeTheWindowCloses(std::string_view prompt);

} // namespace platform
