// Reading varnok.conf.
#include "launcher/varnok_conf.h"

#include <cerrno>
#include <cstring>

#include "launcher/player_messages.h"
#include "platform/host/host_calls.h"
#include "platform/host/translation.h"

namespace launcher {

namespace fs = std::filesystem;
using platform::formatMessage;
using platform::translate;

namespace {

// Bounds the memory that a mistaken or huge file can take. Exactly 65536 bytes are still accepted;
// one more is refused with EFBIG.
constexpr std::size_t largestFile = 64 * 1024;

// The result is a view into the caller's text, so it lives no longer than that text. "\r" is cut
// at the end only, which makes files with CRLF line ends read like those with LF.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

VarnokConf parseVarnokConf(std::string_view text, const std::string& name) {
    VarnokConf conf;
    int lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // The newline goes with its line: from "a\nb" two characters are removed, leaving "b". A
        // last line without a newline takes all that is left, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        // Lines skipped here are already counted, so warnings give the number an editor shows. "#"
        // counts only at the start of a line; after a value it is part of the value.
        if (line.empty() || line.front() == '#') continue;
        // Only the first "=" divides the line: "emulator = a=b" gives the value "a=b".
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            conf.warnings.push_back(formatMessage(translate("varnok: %s, line %d: \"%s\" is no setting "
                                                            "(key = value); it is left out."),
                                                  shownSafely(name).c_str(), lineNumber, shownSafely(line).c_str()));
            continue;
        }
        const std::string key(trimmed(line.substr(0, equals)));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "emulator") {
            // A repeated key overwrites the earlier one, so the last line wins, and an empty value
            // sets the choice back to none.
            conf.emulator = value;
        } else {
            conf.warnings.push_back(formatMessage(translate("varnok: %s, line %d: the setting \"%s\" is "
                                                            "unknown and left out; the known one is "
                                                            "\"emulator\"."),
                                                  shownSafely(name).c_str(), lineNumber, shownSafely(key).c_str()));
        }
    }
    return conf;
}

VarnokConf readVarnokConf(const fs::path& file) {
    namespace host = platform::host;
    if (file.empty()) return {};
    const host::Result opened = host::openExisting(file, host::Access::read);
    // ENOTDIR means that a part of the path is no folder, so the file cannot exist there either;
    // both count as a missing file.
    if (opened.error == ENOENT || opened.error == ENOTDIR) return {};
    auto unreadable = [&](int error) {
        VarnokConf conf;
        conf.warnings.push_back(formatMessage(translate("varnok: %s cannot be read (%s); its settings are "
                                                        "left out."),
                                              shownSafely(file.string()).c_str(), std::strerror(error)));
        return conf;
    };
    if (opened.error != 0) return unreadable(opened.error);
    const int fd = static_cast<int>(opened.value);
    // The check is made on the open descriptor, not on the path, so what is checked is also what
    // is read.
    if (!host::isPlainFile(fd)) {
        host::closeFd(fd);
        return unreadable(EINVAL);
    }
    std::string text;
    char buffer[4096];
    int error = 0;
    // A read may bring less than a full buffer, so only 0 or an error ends the input. The loop
    // also stops once the text passes the limit, by at most one buffer.
    while (text.size() <= largestFile) {
        const host::Result got = host::readSome(fd, buffer, sizeof buffer);
        if (got.error != 0) error = got.error;
        if (got.error != 0 || got.value == 0) break;
        text.append(buffer, static_cast<std::size_t>(got.value));
    }
    host::closeFd(fd);
    // An error midway discards what was already read: settings are taken from a whole file or not
    // at all.
    if (error != 0) return unreadable(error);
    if (text.size() > largestFile) return unreadable(EFBIG);
    return parseVarnokConf(text, file.string());
}

std::string emulatorChoice(std::string_view value, const fs::path& base, const fs::path& home) {
    if (value.starts_with("~/") && !home.empty()) return (home / value.substr(2)).string();
    // The search comes first for a reason: an empty value has no "/" and returns here before
    // front() would be called on it.
    if (value.find('/') == std::string_view::npos || value.front() == '/' || base.empty()) return std::string(value);
    // "../tools/emu" with the base "/a/b" becomes "/a/tools/emu". This works on the text alone;
    // the disk is not consulted and symbolic links are not followed.
    return (base / value).lexically_normal().string();
}

fs::path varnokConfFile(const fs::path& configFolder) {
    // An empty folder has to stay an empty path, which readVarnokConf takes as no settings;
    // joined, it would name a varnok.conf in the current directory.
    return configFolder.empty() ? fs::path{} : configFolder / "varnok.conf";
}

} // namespace launcher
