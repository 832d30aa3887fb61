// The start-up questions and the answer that ends them.
#include "platform/console/start_questions.h"

#include <gtest/gtest.h>

namespace {

TEST(StartQuestions, AskTheColoursOnlyWhereTheDescriptionLeavesThemOpenAndTheDeviceAttributesLast) {
    // No colour hint and only 8 colours leave the question open. The second description settles
    // it, so the colour questions are left out.
    const std::string open = platform::startQuestions({"xterm", "", 8});
    const std::string known = platform::startQuestions({"xterm-direct", "truecolor", 16777216});
    EXPECT_EQ(known, "\x1b[?u\x1b[6n\x1b[c");
    EXPECT_EQ(open, "\x1b[?u\x1b[6n" + std::string(platform::colourQuestions()) + "\x1b[c");
}

// The answer must run from escape, bracket and question mark through digits and semicolons to a
// final c. Earlier answers may precede it, parameters may be missing, but a byte after the c or a
// letter among the parameters spoils it.
TEST(EndsWithDeviceAttributes, OnlyAWholeAnswerAtTheEnd) {
    struct Case {
        const char* bytes;
        bool ends;
    };
    for (const Case& c :
         {Case{"\x1b[?62;22c", true}, Case{"\x1b[?1;2c", true}, Case{"\x1b[?c", true},
          Case{"\x1b[?u\x1b[12;1R\x1b[?64;1c", true}, Case{"\x1b[?62;22", false}, Case{"\x1b[?62;22cx", false},
          Case{"\x1b[62;22c", false}, Case{"\x1b[?6x2c", false}, Case{"c", false}, Case{"", false}})
        EXPECT_EQ(platform::endsWithDeviceAttributes(c.bytes), c.ends) << testing::PrintToString(std::string(c.bytes));
}

} // namespace
