// The entry of the launcher.
#pragma once

namespace launcher {

// Runs the launcher on the real terminal and file system; the result is the exit code.
int runMain(int argc, char** argv);

} // namespace launcher
