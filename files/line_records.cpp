// Writing and reading the records of the launcher's small files.
#include "files/line_records.h"

#include <bitset>
#include <optional>

#include "files/number_text.h"
#include "platform/dos/dos.h"
#include "platform/host/failure.h"

namespace files {
namespace {

constexpr char quote = '"';
constexpr char blank = ' ';
constexpr unsigned char cr = 13;
constexpr unsigned char lf = 10;
// The longest text a DOS string holds; a field is cut there and the rest of it passed over, so
// that no file, however long its line, costs more memory than that.
constexpr std::size_t longestField = 32767;

std::bitset<256> bytesOf(std::initializer_list<unsigned char> bytes) {
    std::bitset<256> set;
    for (const unsigned char b : bytes) set.set(b);
    return set;
}
const std::bitset<256> zeroBytes = bytesOf({0});

void requireWritable(platform::Dos& dos, int channel) {
    const auto mode = dos.channelMode(channel);
    if (!mode) platform::raiseFailure(platform::FailureNumber::badFileNameOrNumber);
    if (*mode != platform::OpenMode::output) platform::raiseFailure(platform::FailureNumber::badFileMode);
}

void requireReadable(platform::Dos& dos, int channel) {
    const auto mode = dos.channelMode(channel);
    if (!mode) platform::raiseFailure(platform::FailureNumber::badFileNameOrNumber);
    if (*mode == platform::OpenMode::output) platform::raiseFailure(platform::FailureNumber::inputPastEnd);
    if (*mode != platform::OpenMode::input) platform::raiseFailure(platform::FailureNumber::badFileMode);
}

void writeRecord(platform::Dos& dos, int channel, std::string_view value) {
    requireWritable(dos, channel);
    std::string record(value);
    record += "\r\n";
    dos.writeBytes(channel, record);
}

// The next byte that is not 0: bytes 0 are dropped before any other rule looks at the bytes,
// a run of them passed over at once.
std::optional<unsigned char> nextByte(platform::Dos& dos, int channel) {
    auto byte = dos.readByte(channel);
    if (byte && *byte == 0) {
        dos.skipBytes(channel, zeroBytes);
        byte = dos.readByte(channel);
    }
    return byte;
}

// A field grown to its longest: the rest of it, up to a byte among `ends` (and bytes 0, which
// are dropped anyway), is passed over many bytes at a time.
void passOverRest(platform::Dos& dos, int channel, std::initializer_list<unsigned char> ends) {
    std::bitset<256> rest = bytesOf(ends);
    rest.set(0, false);
    dos.skipBytes(channel, rest.flip());
}

// After a CR that ended a value: a LF is part of the line end, anything else starts the next value.
void consumeLineFeed(platform::Dos& dos, int channel) {
    if (auto next = nextByte(dos, channel)) {
        if (*next != lf) dos.putBackByte(channel);
    }
}

// After a closing quote or a blank that ended a value: blanks, then one separator.
void consumeSeparator(platform::Dos& dos, int channel) {
    for (;;) {
        auto next = nextByte(dos, channel);
        if (!next) return;
        if (*next == blank) continue;
        if (*next == ',') return;
        if (*next == cr) return consumeLineFeed(dos, channel);
        dos.putBackByte(channel);
        return;
    }
}

// Reads one field. Returns the raw bytes and whether it was a quoted field.
struct Field {
    std::string bytes;
    bool quoted = false;
};

Field readField(platform::Dos& dos, int channel, bool asText) {
    requireReadable(dos, channel);
    std::optional<unsigned char> byte;
    do {
        byte = nextByte(dos, channel);
        if (!byte) platform::raiseFailure(platform::FailureNumber::inputPastEnd);
    } while (*byte == blank);

    Field field;
    if (asText && *byte == quote) {
        field.quoted = true;
        for (;;) {
            byte = nextByte(dos, channel);
            if (!byte) return field;
            if (*byte == quote) break;
            if (field.bytes.size() < longestField) {
                field.bytes += static_cast<char>(*byte);
            } else {
                passOverRest(dos, channel, {quote});
            }
        }
        consumeSeparator(dos, channel);
        return field;
    }

    bool afterLineFeed = false;
    for (;; byte = nextByte(dos, channel)) {
        if (!byte) return field;
        const unsigned char c = *byte;
        if (c == ',') return field;
        if (c == cr) {
            if (afterLineFeed) {
                // A CR right after a lone LF belongs to that odd line end and is dropped.
                afterLineFeed = false;
                continue;
            }
            consumeLineFeed(dos, channel);
            return field;
        }
        if (c == blank && !asText) {
            consumeSeparator(dos, channel);
            return field;
        }
        if (c == lf) {
            // A LF without CR does not end the value: texts drop it, numbers keep it.
            afterLineFeed = true;
            if (!asText && field.bytes.size() < longestField) field.bytes += '\n';
            continue;
        }
        afterLineFeed = false;
        if (field.bytes.size() < longestField) {
            field.bytes += static_cast<char>(c);
        } else if (asText) {
            passOverRest(dos, channel, {',', cr, lf});
        } else {
            passOverRest(dos, channel, {',', cr, lf, blank});
        }
    }
}

} // namespace

void writeTextRecord(platform::Dos& dos, int channel, std::string_view text) {
    std::string value;
    value += quote;
    value += text;
    value += quote;
    writeRecord(dos, channel, value);
}

void writeIntegerRecord(platform::Dos& dos, int channel, std::int16_t value) {
    writeRecord(dos, channel, formatInteger(value));
}

void writeNumberRecord(platform::Dos& dos, int channel, float value) { writeRecord(dos, channel, formatNumber(value)); }

std::string readTextItem(platform::Dos& dos, int channel) {
    Field field = readField(dos, channel, true);
    if (field.quoted) return field.bytes;
    std::string_view text = field.bytes;
    while (!text.empty() && (text.front() == blank || text.front() == '\t' || text.front() == '\n')) {
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == quote) {
        text.remove_prefix(1);
        return std::string(text.substr(0, text.find(quote)));
    }
    while (!text.empty() && text.back() == blank) text.remove_suffix(1);
    return std::string(text);
}

float readNumberItem(platform::Dos& dos, int channel) { return parseNumberField(readField(dos, channel, false).bytes); }

} // namespace files
