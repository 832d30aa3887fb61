// The entry of the launcher.
#pragma once

namespace launcher {

// Runs the launcher on the real terminal and file system; the result is the exit code. Refuses
// with 1, before anything is read or written, where there is no game or no usable terminal.
int runMain(int argc, char** argv);

} // namespace launcher
