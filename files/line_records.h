// Line-record files: one value per line, CR LF after each, texts between double quotes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class Dos;
}

namespace files {

// Writers: one record each on a channel opened for output. Fail with badFileNameOrNumber when
// the channel is not open, badFileMode when it is open for input or binary access; the disk's
// own failures (diskFull, permissionDenied, pathFileAccessError ...) come when the buffered bytes
// are passed on.
void writeTextRecord(platform::Dos& dos, int channel, std::string_view text);
void writeIntegerRecord(platform::Dos& dos, int channel, std::int16_t value);
void writeNumberRecord(platform::Dos& dos, int channel, float value);

// Readers: the next value on a channel opened for input, consuming the line end after it.
// Fail with badFileNameOrNumber when the channel is not open, badFileMode for binary access,
// inputPastEnd for a channel open for output and when only blanks are left before the end of the
// data; readNumberItem fails with typeMismatch for a type mark that does not fit.
std::string readTextItem(platform::Dos& dos, int channel);
float readNumberItem(platform::Dos& dos, int channel);

} // namespace files
