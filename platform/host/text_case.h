// Letters compared without regard to case the way DOS and the game's own names need it: only the
// ASCII letters A-Z have another case; every other byte (code page 437, UTF-8) stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace platform::host {

// `text` with A-Z turned into a-z, whatever the locale says.
inline std::string asciiLowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

} // namespace platform::host
