// DOS names: the resolver and the wildcard match of the directory search.
#include "platform/dos/dos_names.h"

#include <algorithm>

namespace platform {

unsigned char dosUpperCode(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
    // The accented small letters of code page 437 that have a capital in it.
    switch (c) {
    case 0x81: return 0x9A; // u-umlaut
    case 0x84: return 0x8E; // a-umlaut
    case 0x94: return 0x99; // o-umlaut
    case 0x82: return 0x90; // e-acute
    case 0x86: return 0x8F; // a-ring
    case 0x87: return 0x80; // c-cedilla
    case 0x91: return 0x92; // ae
    case 0xA4: return 0xA5; // n-tilde
    default: return c;
    }
}

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isWildcard(char c) { return c == '*' || c == '?'; }

// The characters DOS refuses in a name, besides the control characters.
bool isRefused(unsigned char c) {
    static constexpr std::string_view refused = "\"+,:;<=>[]|";
    return c < 32 || refused.find(static_cast<char>(c)) != std::string_view::npos;
}

// One part (name or extension) of the directory search's match.
bool matchesPart(std::string_view pattern, std::string_view text) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char p = pattern[i];
        // As in DOS, a star fills the rest of its part: what follows it is never looked at.
        if (p == '*') return true;
        if (i >= text.size()) {
            if (p != '?') return false;
            continue; // a question mark also matches the end of the part
        }
        if (p != '?' &&
            dosUpperCode(static_cast<unsigned char>(p)) != dosUpperCode(static_cast<unsigned char>(text[i])))
            return false;
    }
    return text.size() <= pattern.size();
}

std::pair<std::string_view, std::string_view> splitExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

} // namespace

std::string dosUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(dosUpperCode(static_cast<unsigned char>(c)));
    return upper;
}

FailureOr<DosName> resolveName(std::string_view name, const DosPlace& place, Wildcards wildcards) {
    DosName result;
    result.drive = place.currentDrive;
    std::string_view rest = name;
    if (rest.size() >= 2 && rest[1] == ':') {
        const char letter = static_cast<char>(dosUpperCode(static_cast<unsigned char>(rest[0])));
        if (letter < 'A' || letter > 'Z') return FailureNumber::badFileName;
        result.drive = letter;
        rest.remove_prefix(2);
    }
    for (char c : rest) {
        if (isRefused(static_cast<unsigned char>(c))) return FailureNumber::badFileName;
    }

    auto& components = result.components;
    if (rest.empty() || !isSeparator(rest.front())) components = place.directoryOf(result.drive);

    std::vector<std::string_view> given;
    std::size_t start = 0;
    while (start <= rest.size()) {
        auto end =
            std::find_if(rest.begin() + static_cast<std::ptrdiff_t>(start), rest.end(), isSeparator) - rest.begin();
        const auto part = rest.substr(start, static_cast<std::size_t>(end) - start);
        if (!part.empty()) given.push_back(part);
        start = static_cast<std::size_t>(end) + 1;
    }
    for (std::size_t i = 0; i < given.size(); ++i) {
        const auto part = given[i];
        if (std::any_of(part.begin(), part.end(), isWildcard) &&
            (wildcards == Wildcards::refused || i + 1 != given.size()))
            return FailureNumber::badFileName;
        if (part == ".") continue;
        if (part == "..") {
            // A root has no parent: ".." stays at the root, whatever the name asks for.
            if (!components.empty()) components.pop_back();
            continue;
        }
        components.emplace_back(part);
    }
    if (dosForm(result).size() > maximumNameLength) return FailureNumber::badFileName;
    return result;
}

std::string dosForm(const DosName& name) {
    std::string form{name.drive, ':'};
    if (name.components.empty()) return form + '\\';
    for (const auto& component : name.components) {
        form += '\\';
        form += component;
    }
    return form;
}

bool matchesWildcards(std::string_view pattern, std::string_view fileName) {
    const auto [patternName, patternExtension] = splitExtension(pattern);
    const auto [name, extension] = splitExtension(fileName);
    return matchesPart(patternName, name) && matchesPart(patternExtension, extension);
}

} // namespace platform
