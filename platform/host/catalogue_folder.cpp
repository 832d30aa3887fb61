// The catalogue folder of catalogue_folder.h, found without installing the catalogues.
#include "platform/host/catalogue_folder.h"

#include "platform/host/executable.h"

#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

#ifndef VARNOK_LOCALEDIR
#define VARNOK_LOCALEDIR "/usr/share/locale"
#endif

// The German catalogue stands for the whole folder; a folder that cannot be looked into counts as
// not holding it.
bool holdsCatalogues(const fs::path& folder) {
    std::error_code ec;
    return fs::exists(folder / "de" / "LC_MESSAGES" / "varnok.mo", ec);
}

} // namespace

fs::path catalogueFolder() {
    const fs::path executable = host::executablePath();
    if (!executable.empty()) {
        const fs::path here = executable.parent_path();
        // For /opt/varnok/bin/varnok: /opt/varnok/bin/locale, then /opt/varnok/share/locale.
        for (const fs::path& folder : {here / "locale", here.parent_path() / "share" / "locale"}) {
            if (holdsCatalogues(folder)) return folder;
        }
    }
    // Returned unchecked, also when the executable's path is unknown.
    return VARNOK_LOCALEDIR;
}

} // namespace platform
