// The reader of compiled terminfo entries: the colour count, bce and the alternate screen, nothing else.
#include "platform/console/terminfo.h"

#include <algorithm>
#include <cstdint>

#include "platform/console/terminfo_file.h"

namespace platform {

namespace {

constexpr int legacyMagic = 0432;    // numbers of 16 bits
constexpr int extendedMagic = 01036; // numbers of 32 bits
constexpr int bceIndex = 28;         // back_color_erase among the booleans
constexpr int coloursIndex = 13;     // max_colors among the numbers
constexpr int smcupIndex = 28;       // enter_ca_mode among the strings
constexpr int rmcupIndex = 40;       // exit_ca_mode among the strings
// The largest entry the database holds; what lies beyond the numbers is never looked at anyway.
constexpr std::size_t maximumEntrySize = 32768;

// A little-endian signed value of `size` bytes at `at`; the caller has checked the bounds.
std::int32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    if (size == 2) return static_cast<std::int16_t>(value);
    return static_cast<std::int32_t>(value);
}

constexpr std::string_view systemDirectories[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

// The string capability `index` of the string table at `table` (its offsets at `offsets`), with
// its padding ($<5>) left out; empty when absent, cancelled or longer than is taken.
std::string stringCapability(std::string_view entry, std::size_t offsets, std::int32_t count, std::size_t table,
                             std::int32_t tableSize, int index) {
    if (index >= count) return {};
    const std::int32_t offset = littleEndian(entry, offsets + static_cast<std::size_t>(index) * 2, 2);
    if (offset < 0 || offset >= tableSize) return {};
    const std::size_t start = table + static_cast<std::size_t>(offset);
    const std::size_t end = entry.find('\0', start);
    if (end == std::string_view::npos || end > table + static_cast<std::size_t>(tableSize)) return {};
    std::string value;
    for (std::size_t i = start; i < end; ++i) {
        if (entry[i] == '$' && i + 1 < end && entry[i + 1] == '<') {
            const std::size_t close = entry.find('>', i);
            if (close != std::string_view::npos && close < end) {
                i = close;
                continue;
            }
        }
        value += entry[i];
    }
    if (value.size() > longestAlternateString) return {};
    return value;
}

} // namespace

TerminfoFacts parseTerminfo(std::string_view entry) {
    constexpr std::size_t headerSize = 12;
    if (entry.size() < headerSize) return {};
    const int magic = littleEndian(entry, 0, 2);
    if (magic != legacyMagic && magic != extendedMagic) return {};
    const std::size_t numberSize = magic == extendedMagic ? 4 : 2;
    const std::int32_t namesSize = littleEndian(entry, 2, 2);
    const std::int32_t booleanCount = littleEndian(entry, 4, 2);
    const std::int32_t numberCount = littleEndian(entry, 6, 2);
    const std::int32_t stringCount = littleEndian(entry, 8, 2);
    const std::int32_t stringTableSize = littleEndian(entry, 10, 2);
    if (namesSize < 0 || booleanCount < 0 || numberCount < 0) return {};

    const std::size_t booleans = headerSize + static_cast<std::size_t>(namesSize);
    std::size_t numbers = booleans + static_cast<std::size_t>(booleanCount);
    if (numbers % 2 != 0) ++numbers; // the numbers start on an even byte
    const std::size_t end = numbers + static_cast<std::size_t>(numberCount) * numberSize;
    if (entry.size() < end) return {};

    TerminfoFacts facts;
    // A boolean is 1 when present, 0 when absent, -2 when cancelled.
    if (booleanCount > bceIndex) facts.backColourErase = static_cast<signed char>(entry[booleans + bceIndex]) > 0;
    // A number is -1 when absent, -2 when cancelled.
    if (numberCount > coloursIndex) {
        const std::int32_t colours = littleEndian(entry, numbers + coloursIndex * numberSize, numberSize);
        facts.colours = colours >= 0 ? colours : -1;
    }
    // The strings: their offsets, then the table they point into.
    const std::size_t offsets = end;
    const std::size_t table = offsets + static_cast<std::size_t>(std::max(stringCount, 0)) * 2;
    if (stringCount > 0 && stringTableSize > 0 && entry.size() >= table + static_cast<std::size_t>(stringTableSize)) {
        std::string enter = stringCapability(entry, offsets, stringCount, table, stringTableSize, smcupIndex);
        std::string leave = stringCapability(entry, offsets, stringCount, table, stringTableSize, rmcupIndex);
        if (!enter.empty() && !leave.empty()) {
            facts.enterAlternate = std::move(enter);
            facts.leaveAlternate = std::move(leave);
        }
    }
    return facts;
}

std::vector<std::string> terminfoCandidates(std::string_view term, const TerminfoPlaces& places) {
    if (term.empty() || term == "." || term == ".." || term.find('/') != std::string_view::npos) return {};
    std::vector<std::string> directories;
    auto add = [&](std::string directory) {
        if (std::find(directories.begin(), directories.end(), directory) == directories.end())
            directories.push_back(std::move(directory));
    };
    if (isSet(places.terminfo)) add(places.terminfo);
    if (isSet(places.home)) add(std::string(places.home) + "/.terminfo");
    if (isSet(places.terminfoDirs)) {
        std::string_view list = places.terminfoDirs;
        while (true) {
            const auto colon = list.find(':');
            const std::string_view directory = list.substr(0, colon);
            // An empty entry stands for the system's own place.
            add(directory.empty() ? std::string("/usr/share/terminfo") : std::string(directory));
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    for (const auto directory : systemDirectories) add(std::string(directory));

    static constexpr char hexDigits[] = "0123456789abcdef";
    const auto first = static_cast<unsigned char>(term[0]);
    const std::string letter(1, term[0]);
    const std::string hex{hexDigits[first >> 4], hexDigits[first & 0xF]};
    std::vector<std::string> files;
    for (const auto& directory : directories) {
        files.push_back(directory + '/' + letter + '/' + std::string(term));
        files.push_back(directory + '/' + hex + '/' + std::string(term));
    }
    return files;
}

TerminfoFacts findTerminfo(std::string_view term, const TerminfoPlaces& places) {
    for (const auto& file : terminfoCandidates(term, places))
        if (const auto entry = readTerminfoFile(file, maximumEntrySize)) return parseTerminfo(*entry);
    return {};
}

} // namespace platform
