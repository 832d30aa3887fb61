// `make bench`: what big directories cost (bench/directory_sizes.cpp).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace bench {

// A row of the table: figure, launcher's value, reference, goal, whether it is met (none: no goal).
using AddRow = std::function<void(std::string, std::string, std::string, std::string, std::optional<bool>)>;

// The title and the work from Enter to the hand-off with 10, 10,000, 100,000 and 1,000,000 other
// files in the game directory and on the temp drive, beside one plain listing of such a
// directory; the FX check of two files of 2,184 records beside two of one record.
void benchDirectorySizes(const AddRow& addRow);

} // namespace bench
