// `make bench`: what the launcher adds to a start of the PC emulator (bench/emulator_hand_off.cpp).
#pragma once

#include "bench/directory_sizes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// Enter to the emulator's screen beyond the start's 1 s wait for a DOS game, beside the same
// emulator started directly and the floor started by the launcher as a native game program; the
// copies of the example game below `scratch`, `environment` the whole environment but PATH and
// DISPLAY.
void benchEmulatorHandOff(const std::filesystem::path& scratch, const std::vector<std::string>& environment,
                          const AddRow& addRow);

} // namespace bench
