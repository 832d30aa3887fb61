// When the launcher is the first program of its terminal (a desktop entry, `x-terminal-emulator
// -e varnok`), its window closes as it ends: there its last line stays readable until a key.
// Over SSH, and where a shell or another program of the same terminal started it, nothing closes.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// What the environment says of a remote login, read where the launcher starts.
struct RemoteLogin {
    std::string terminal;    // SSH_TTY: the login's terminal; empty when unset
    bool connection = false; // SSH_CONNECTION or SSH_CLIENT is set
};

// What the host tells of how the launcher was started.
struct StartFacts {
    std::string errorTerminal;        // the terminal standard error writes to; empty: no terminal
    bool leadsSession = false;        // the launcher leads its session: the terminal was opened for it
    std::string parentName;           // the program name of the process that started it
    bool parentOnTheTerminal = false; // that process has the launcher's terminal as its own
};

// Whether the window closes when the launcher ends, taking what it said with it: it leads its
// session with standard error on a terminal, and neither a remote login (SSH_TTY naming this
// terminal, or without SSH_TTY a connection's variables) nor a process that stays on the terminal
// (a shell that started it, or any parent of the same terminal) is behind it. A terminal
// emulator that runs the launcher through its shell (`sh -c varnok`) leaves the shell in between
// only when the shell does not hand its place over: then the launcher does not lead the session.
bool windowClosesAtTheEnd(const StartFacts& facts, const RemoteLogin& remote);

// Whether `name` is the program name of a command shell (sh, bash, zsh, fish ...).
bool isShellName(std::string_view name);

// The facts of this launcher's start, as the host tells them.
StartFacts hostStartFacts();

// Shows `prompt` on standard error and waits for one key on the terminal, typed ahead or not;
// Ctrl+C is only that key. Returns at once when the terminal is gone.
void waitForAKeyBeforeTheWindowCloses(std::string_view prompt);

} // namespace platform
