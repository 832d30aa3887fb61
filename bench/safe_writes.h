// The benchmark's figures of the safe writes: what writing each file as a new one and flushing
// the settings to the disk cost between Enter and the hand-off, beside the same road without the
// flushes, and how fast and small the start stays with hostile settings files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct FigureRow {
    std::string figure, varnok, reference, goal;
    std::optional<bool> met;
};

// Runs build/varnok and the unflushed build in pseudo-terminals on copies of the example game
// below `scratch`, with `environment` as the whole environment.
std::vector<FigureRow> safeWriteFigures(const std::filesystem::path& scratch,
                                        const std::vector<std::string>& environment);

} // namespace bench
