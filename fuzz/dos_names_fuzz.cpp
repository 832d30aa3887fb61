// Fuzzes the DOS name resolver and the wildcard match. The first byte picks the current drive,
// the second the wildcard rule and the current directory; the rest, up to a byte 0, is the name,
// and what follows that byte is a file name for the wildcard match.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dos/dos_names.h"

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

void checkResolved(const platform::FailureOr<platform::DosName>& resolved, const platform::DosPlace& place,
                   platform::Wildcards wildcards) {
    if (resolved.failed()) {
        if (resolved.failure().number != platform::FailureNumber::badFileName) std::abort();
        return;
    }
    const platform::DosName& r = resolved.value();
    if (r.drive < 'A' || r.drive > 'Z') std::abort();
    const std::string form = platform::dosForm(r);
    if (form.size() > platform::maximumNameLength) std::abort();
    for (const auto& c : r.components) {
        if (c.empty() || c == "." || c == "..") std::abort();
        for (char ch : c)
            if (isSeparator(ch) || ch == ':') std::abort();
    }
    // The full form names the same file again, from anywhere.
    const auto again = platform::resolveName(form, place, wildcards);
    if (again.failed() || again->drive != r.drive || again->components != r.components) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    platform::DosPlace place;
    place.currentDrive = static_cast<char>('A' + data[0] % 26);
    const auto wildcards = (data[1] & 1) ? platform::Wildcards::inLastComponent : platform::Wildcards::refused;
    if (data[1] & 2) place.directoryOf(place.currentDrive) = {"GAMES", "VARNOK"};
    if (data[1] & 4) place.directoryOf('D') = {std::string(120, 'D')};

    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const auto zero = rest.find('\0');
    const std::string_view name = rest.substr(0, zero);
    checkResolved(platform::resolveName(name, place, wildcards), place, wildcards);

    const std::string upper = platform::dosUpper(name);
    if (platform::dosUpper(upper) != upper || upper.size() != name.size()) std::abort();
    if (name.find_first_of("*?") == std::string_view::npos) {
        // A name without wildcards matches itself, in any case.
        if (!platform::matchesWildcards(name, name) || !platform::matchesWildcards(upper, name)) std::abort();
    }
    if (zero != std::string_view::npos) (void)platform::matchesWildcards(name, rest.substr(zero + 1));
    return 0;
}
