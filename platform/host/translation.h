// The launcher's own messages (those that are not the game's screens) in the player's language,
// through gettext: English in the code, the catalogues in po/.
#pragma once

#include <string>

namespace platform {

// The message domain and the catalogues' file name: varnok.mo.
inline constexpr const char* messageDomain = "varnok";

// Chooses the language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, and the catalogue folder:
// beside the executable (the build tree), then ../share/locale from it (an installed tree),
// then the folder given at build time. Touches nothing but this process's message locale. Done
// once, by the first translate() at the latest.
void startTranslation();

// The message in the player's language (UTF-8); the English text itself when there is no
// translation. `english` is a literal that xgettext finds (keyword: translate).
const char* translate(const char* english) __attribute__((format_arg(1)));

// printf-style formatting of a translated message.
std::string formatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace platform
