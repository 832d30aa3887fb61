// Fuzzes the record reader on a real file: the input (after its first byte) is a line-record
// file in a scratch game directory, read item by item until the data run out (62). The first
// byte's bits choose text (0) or number (1) for the reads in turn.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/line_records.h"
#include "platform/dos/dos.h"
#include "platform/host/failure.h"
#include "support/temp_dir.h"

namespace {

// One scratch directory for the whole run: each input overwrites the one file in it.
const testing_support::TempDir& gameDirectory() {
    static const testing_support::TempDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned pattern = data[0];
    const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto& dir = gameDirectory();
    dir.write("IN.LAB", content);

    platform::DosConfig config;
    config.startDirectory = dir.path();
    config.driveMapDirectory = dir.path() / "no-drive-map";
    platform::Dos dos(config);
    dos.openFile("in.lab", platform::OpenMode::input, 1);
    std::size_t reads = 0;
    for (;; ++reads) {
        // Every item read takes at least one byte, so the reads end by themselves.
        if (reads > content.size()) std::abort();
        const bool number = (pattern >> (reads % 8)) & 1;
        try {
            if (number) {
                const float value = files::readNumberItem(dos, 1);
                if (!std::isfinite(value)) std::abort();
            } else {
                const std::string text = files::readTextItem(dos, 1);
                if (text.find('\0') != std::string::npos) std::abort();
            }
        } catch (const platform::Failure& failure) {
            if (failure.number == platform::FailureNumber::inputPastEnd) break;
            // A type mark that does not fit the number; the field is read all the same.
            if (failure.number == platform::FailureNumber::typeMismatch && number) continue;
            std::abort();
        }
    }
    dos.closeFile(1);
    return 0;
}
