// UTF-8, the launcher's host text, to and from the UTF-16 of Windows' own calls.
#pragma once

#include <string>
#include <string_view>

namespace platform::host {

// `utf8` as UTF-16; invalid bytes become U+FFFD.
std::wstring wideText(std::string_view utf8);
// `wide` as UTF-8; unpaired surrogates become U+FFFD.
std::string utf8Text(std::wstring_view wide);

} // namespace platform::host
