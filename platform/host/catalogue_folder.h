// Where the message catalogues lie: beside the executable, in an installed tree, or where the
// build put them.
#pragma once

#include <filesystem>

namespace platform {

// The catalogue folder (<folder>/<language>/LC_MESSAGES/varnok.mo): beside the executable (the
// build tree), then ../share/locale from it (an installed tree), then the folder given at build
// time.
std::filesystem::path catalogueFolder();

} // namespace platform
