// Whether the tests run inside the Debian package build, where debian/rules sets
// VARNOK_PACKAGE_BUILD: there a test mounts nothing (a package build leaves the machine's mounts
// alone, even as root) and builds no package of its own.
#pragma once

#include <cstdlib>

namespace testing_support {

inline bool insidePackageBuild() { return std::getenv("VARNOK_PACKAGE_BUILD") != nullptr; }

// The reason a mount is not tried there, for GTEST_SKIP.
inline constexpr char noMountsInPackageBuild[] = "a package build mounts nothing (VARNOK_PACKAGE_BUILD is set)";

} // namespace testing_support
