// Reading varnok.conf.
#include "launcher/varnok_conf.h"

#include "launcher/shown_safely.h"
#include "platform/host/files.h"
#include "platform/host/translation.h"

namespace launcher {

namespace fs = std::filesystem;
using platform::formatMessage;
using platform::translate;

namespace {

// Checked after each read, not before, so the text in memory can pass this by at most one buffer:
// 64 KiB plus 4096 bytes.
constexpr std::size_t largestFile = 64 * 1024;

// Returns a view into the caller's text, which must outlive it. The carriage return is cut at the
// end only, so a file with CRLF line ends reads like one with LF; a line of blanks alone comes out
// empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

} // namespace

// Cuts line after line off the front of `text` until nothing is left. The settings are copied into
// the result, so it does not depend on the text afterwards. A key given twice keeps its last
// value.
VarnokConf parseVarnokConf(std::string_view text, const std::string& name) {
    VarnokConf conf;
    int lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline has no `end`, so the whole rest is taken and removed,
        // which ends the loop. For "a = b\nc", `end` is 5 and 6 characters go, leaving "c".
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank lines and comments are skipped, so the number in a warning is the
        // one an editor shows.
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        // The first "=" parts key from value, so a value may hold more of them: "game = a=b" gives
        // "a=b".
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            conf.warnings.push_back(formatMessage(translate("varnok: %s, line %d: \"%s\" is no setting "
                                                            "(key = value); it is left out."),
                                                  shownSafely(name).c_str(), lineNumber, shownSafely(line).c_str()));
            continue;
        }
        const std::string key(trimmed(line.substr(0, equals)));
        const std::string_view value = trimmed(line.substr(equals + 1));
        // Keys are compared exactly, capitals included: "Game" ends up among the unknown ones.
        if (key == "emulator") {
            conf.emulator = value;
        } else if (key == "game") {
            conf.game = value;
        } else {
            conf.warnings.push_back(formatMessage(translate("varnok: %s, line %d: the setting \"%s\" is "
                                                            "unknown and left out; the known ones are "
                                                            "\"emulator\" and \"game\"."),
                                                  shownSafely(name).c_str(), lineNumber, shownSafely(key).c_str()));
        }
    }
    return conf;
}

VarnokConf readVarnokConf(const fs::path& file) {
    namespace host = platform::host;
    using host::HostCondition;
    if (file.empty()) return {};
    const auto opened = host::openExisting(file, host::Access::read);
    // A missing folder on the way, or a plain file in a folder's place, counts as no settings too.
    // This has to come before the general failure check, which would turn it into a warning.
    if (opened.failedWith(HostCondition::notFound) || opened.failedWith(HostCondition::notADirectory)) return {};
    // Starts from an empty result, so a failure halfway through yields one warning and no settings
    // from the part already read.
    auto unreadable = [&](const host::HostError& error) {
        VarnokConf conf;
        conf.warnings.push_back(formatMessage(translate("varnok: %s cannot be read (%s); its settings are "
                                                        "left out."),
                                              shownSafely(file.string()).c_str(), error.text().c_str()));
        return conf;
    };
    if (opened.failed()) return unreadable(opened.error());
    // A FIFO or a device is no settings file.
    if (!opened->facts.isPlain) return unreadable(HostCondition::invalid);
    std::string text;
    char buffer[4096];
    // "<=" lets the loop read on at exactly 64 KiB: the next read then gives 0 at the file's end
    // and the file is accepted, while one byte more is refused below.
    while (text.size() <= largestFile) {
        const auto got = host::readSome(opened->descriptor, buffer, sizeof buffer);
        if (got.failed()) return unreadable(got.error());
        if (got.value() == 0) break;
        text.append(buffer, got.value());
    }
    if (text.size() > largestFile) return unreadable(HostCondition::fileTooLarge);
    return parseVarnokConf(text, file.string());
}

// With home /h and base /c, "~/bin/x" gives /h/bin/x, "bin/../x" gives /c/x, and "/opt/x" and "x"
// stay as they are. The ".." is resolved on the text alone, without a look at the disk.
std::string emulatorChoice(std::string_view value, const fs::path& base, const fs::path& home) {
    if (value.starts_with("~/") && !home.empty()) return (home / value.substr(2)).string();
    // The search for "/" comes first: once it has found one, the value is not empty and front()
    // may be called.
    if (value.find('/') == std::string_view::npos || value.front() == '/' || base.empty()) return std::string(value);
    return (base / value).lexically_normal().string();
}

// An empty folder must give an empty path, which readVarnokConf takes as no settings; the bare
// file name would be looked up in the current directory instead.
fs::path varnokConfFile(const fs::path& configFolder) {
    return configFolder.empty() ? fs::path{} : configFolder / "varnok.conf";
}

} // namespace launcher
