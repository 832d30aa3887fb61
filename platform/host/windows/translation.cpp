// Message catalogues on Windows, which has no gettext: the .mo file of the player's language
// read by hand from the catalogue folder. The language comes from LANGUAGE, LC_ALL, LC_MESSAGES
// and LANG as on POSIX, else from the language of Windows' own user interface.
#include "platform/host/translation.h"

#include "platform/host/catalogue_folder.h"
#include "platform/host/message_catalogue.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace platform {

namespace {

using Messages = std::map<std::string, std::string, std::less<>>;

// The language named first: "de_DE.UTF-8" and "de:en" give "de"; "C" and "POSIX" give none.
std::string firstLanguage() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || value[0] == '\0') continue;
        std::string language(value);
        language = language.substr(0, language.find_first_of(":_.@"));
        if (language == "C" || language == "POSIX") return {};
        return language;
    }
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_GERMAN ? "de" : "";
}

Messages& messages() {
    static Messages loaded;
    return loaded;
}

} // namespace

void startTranslation() {
    static bool started = false;
    if (started) return;
    started = true;
    const std::string language = firstLanguage();
    if (language.empty()) return;
    std::ifstream file(catalogueFolder() / language / "LC_MESSAGES" / (std::string(messageDomain) + ".mo"),
                       std::ios::binary);
    if (!file) return;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    messages() = readMessageCatalogue(bytes);
}

const char* translate(const char* english) {
    startTranslation();
    const auto found = messages().find(std::string_view(english));
    return found != messages().end() ? found->second.c_str() : english;
}

} // namespace platform
