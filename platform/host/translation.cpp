// Message catalogues through gettext, found without installing them.
#include "platform/host/translation.h"

#include "platform/host/executable.h"

#include <libintl.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

#ifndef VARNOK_LOCALEDIR
#define VARNOK_LOCALEDIR "/usr/share/locale"
#endif

bool holdsCatalogues(const fs::path& folder) {
    std::error_code ec;
    return fs::exists(folder / "de" / "LC_MESSAGES" / "varnok.mo", ec);
}

fs::path catalogueFolder() {
    const fs::path executable = host::executablePath();
    if (!executable.empty()) {
        const fs::path here = executable.parent_path();
        for (const fs::path& folder : {here / "locale", here.parent_path() / "share" / "locale"}) {
            if (holdsCatalogues(folder)) return folder;
        }
    }
    return VARNOK_LOCALEDIR;
}

} // namespace

void startTranslation() {
    static bool started = false;
    if (started) return;
    started = true;
    // Only the messages follow the locale: the DOS names and the screen keep the C rules. A
    // locale the system has not generated leaves C.UTF-8, under which gettext still honours
    // LANGUAGE (under plain C it would not).
    if (std::setlocale(LC_MESSAGES, "") == nullptr) std::setlocale(LC_MESSAGES, "C.UTF-8");
    ::bindtextdomain(messageDomain, catalogueFolder().c_str());
    // The terminal is spoken to in UTF-8 whatever the locale's character set.
    ::bind_textdomain_codeset(messageDomain, "UTF-8");
}

const char* translate(const char* english) {
    // Loaded at the first message, not at start: most runs print none, and the locale's files
    // cost a noticeable part of the time to the title screen.
    startTranslation();
    return ::dgettext(messageDomain, english);
}

std::string formatMessage(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

} // namespace platform
