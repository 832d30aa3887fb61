// A program's arguments as the one command line Windows hands a new process, quoted so that the
// C runtime's parser (CommandLineToArgvW's rules) gives each argument back as it was.
#pragma once

#include <string>
#include <vector>

namespace platform::host {

// `arguments` (UTF-8, the program's name first) joined and quoted.
std::wstring windowsCommandLine(const std::vector<std::string>& arguments);

} // namespace platform::host
