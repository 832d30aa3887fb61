// The messages of a missing or small terminal and the notice that stands in for the picture.
#include "platform/console/size_notice.h"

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

TEST(SizeNotice, OneCentredLineWhereItFitsElseBrokenBetweenWords) {
    const std::string message = *platform::sizeProblem(20, 200);
    const int column = (200 - static_cast<int>(message.size())) / 2 + 1;
    // The window is blanked as the caller says, after the cursor is hidden.
    const std::string blank = "<blank>";
    EXPECT_EQ(platform::sizeNotice(20, 200, message, blank),
              "\x1b[?25l<blank>\x1b[10;" + std::to_string(column) + "H" + message);
    EXPECT_EQ(platform::sizeNotice(5, 13, "ab cdef ghijklmnopq", blank),
              "\x1b[?25l<blank>\x1b[2;4Hab cdef\x1b[3;2Hghijklmnopq");
}

} // namespace
