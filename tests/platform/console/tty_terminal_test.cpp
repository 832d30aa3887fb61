// The pure decisions of the real terminal back end.
#include "platform/console/tty_terminal.h"

#include <gtest/gtest.h>

namespace {

TEST(SizeProblem, NamesTheSizeNeededAndTheSizeFound) {
    EXPECT_EQ(platform::sizeProblem(25, 80), std::nullopt);
    EXPECT_EQ(platform::sizeProblem(50, 200), std::nullopt);
    // A terminal that reports no size is given the benefit of the doubt.
    EXPECT_EQ(platform::sizeProblem(0, 0), std::nullopt);
    const auto message = platform::sizeProblem(24, 80);
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("at least 80 columns and 25 rows"), std::string::npos) << *message;
    EXPECT_NE(message->find("has 80 columns and 24 rows."), std::string::npos) << *message;
    EXPECT_TRUE(platform::sizeProblem(25, 79));
}

} // namespace
