/*
 * Pins the texts that failure numbers turn into, with one fallback for a number that has none, and
 * the exception that carries such a number to whoever catches it.
 */
#include "platform/host/failure.h"

#include <gtest/gtest.h>

namespace {

TEST(FailureText, KnownNumbersHaveTheirGermanTextInCodePage437) {
    // The literal is split because a hex escape takes in every hex digit that follows, here the
    // two f's.
    EXPECT_EQ(platform::failureText(platform::FailureNumber::fileAlreadyOpen), "Datei bereits ge\x94"
                                                                               "ffnet");
    EXPECT_EQ(platform::failureText(platform::FailureNumber::fileNotFound), "Datei nicht gefunden");
    EXPECT_EQ(platform::failureText(platform::FailureNumber::indexOutOfRange), "Index au\xE1"
                                                                               "erhalb des Bereichs");
}

TEST(FailureText, UnknownNumberHasTheFallbackText) {
    EXPECT_EQ(platform::failureText(platform::FailureNumber{200}), "Fehler kann nicht ausgegeben werden");
}

TEST(RaiseFailure, ThrowsTheNumber) {
    try {
        platform::raiseFailure(platform::FailureNumber::inputPastEnd);
        // Reached only if raiseFailure returns.
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number, platform::FailureNumber::inputPastEnd);
    }
}

} // namespace
