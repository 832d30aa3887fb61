#include "platform/host/failure.h"

#include <gtest/gtest.h>

namespace {

TEST(FailureText, KnownNumbersHaveTheirGermanTextInCodePage437) {
    EXPECT_EQ(platform::failureText(55), "Datei bereits ge\x94" "ffnet");
    EXPECT_EQ(platform::failureText(53), "Datei nicht gefunden");
    EXPECT_EQ(platform::failureText(9), "Index au\xE1" "erhalb des Bereichs");
}

TEST(FailureText, UnknownNumberHasTheFallbackText) {
    EXPECT_EQ(platform::failureText(200), "Fehler kann nicht ausgegeben werden");
}

TEST(RaiseFailure, ThrowsTheNumber) {
    try {
        platform::raiseFailure(62);
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number, 62);
    }
}

} // namespace
