// The usage of --help.
#include "launcher/usage.h"

#include <gtest/gtest.h>

namespace {

// The order matters: ln -s fails if the folder that is to hold the link does not exist, and &&
// skips it when mkdir fails.
TEST(UsageText, TheLinkHintCreatesTheFolderFirst) {
    const std::string usage = launcher::usageText("/home/p/.config/varnok", {});
    EXPECT_NE(usage.find("  mkdir -p /home/p/.config/varnok && ln -s GAME-DIRECTORY /home/p/.config/varnok/game\n"),
              std::string::npos)
        << usage;
}

} // namespace
