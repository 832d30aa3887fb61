// A compiled message catalogue (a .mo file of GNU gettext) read by hand, for a host without
// gettext: the English messages and their translations.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace platform {

// The messages of the catalogue `bytes` (either byte order), each English text to its
// translation; the header entry (the empty text) left out. Empty for bytes that are no catalogue
// or end too soon.
std::map<std::string, std::string, std::less<>> readMessageCatalogue(std::string_view bytes);

} // namespace platform
