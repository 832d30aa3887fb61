// Message catalogues through gettext, found without installing them.
#include "platform/host/translation.h"

#include "platform/host/catalogue_folder.h"

#include <libintl.h>

#include <clocale>

namespace platform {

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

} // namespace platform
