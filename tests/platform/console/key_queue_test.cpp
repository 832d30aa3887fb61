// The keyboard buffer: 4,096 keys wait, the ones after them are dropped, the oldest comes first.
#include "platform/console/key_queue.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/key_values.h"

namespace {

using platform::KeyQueue;

TEST(KeyQueue, HoldsFourThousandAndNinetySixKeysAndDropsTheRest) {
    KeyQueue queue;
    // The letters go round the alphabet, so the first key is "a" and the last, number 4,096, is
    // "n".
    for (std::size_t i = 0; i < KeyQueue::capacity; ++i)
        ASSERT_TRUE(queue.push(std::string(1, static_cast<char>('a' + i % 26)))) << i;
    EXPECT_EQ(KeyQueue::capacity, 4096u);
    EXPECT_FALSE(queue.push(platform::keys::enter)) << "a full queue drops the key";
    EXPECT_EQ(queue.size(), KeyQueue::capacity);
    // The refused push did not push out the oldest key: "a" is still first.
    EXPECT_EQ(queue.take(), "a");
    // One taken, one more fits, behind the others, however often the ring has turned.
    EXPECT_TRUE(queue.push(platform::keys::up));
    EXPECT_FALSE(queue.push("z"));
    std::string last;
    while (!queue.empty()) last = queue.take();
    // The key added after the take comes out last, behind the "n" that ended the first filling.
    EXPECT_EQ(last, platform::keys::up);
}

TEST(KeyQueue, KeepsCharactersAndExtendedKeysInOrderAcrossTheRingsEnd) {
    KeyQueue queue;
    // Each round moves 4,098 keys through, two more than the capacity, so the next round starts at
    // a different place. With one slot per key, the first round's three marked keys lie in slots
    // 4095, 0 and 1, across the end.
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < KeyQueue::capacity - 1; ++i) ASSERT_TRUE(queue.push("x"));
        while (!queue.empty()) queue.take();
        ASSERT_TRUE(queue.push(platform::keys::ctrlBreak));
        ASSERT_TRUE(queue.push("\x84"));
        ASSERT_TRUE(queue.push(platform::keys::del));
        EXPECT_EQ(queue.take(), platform::keys::ctrlBreak);
        EXPECT_EQ(queue.take(), "\x84");
        EXPECT_EQ(queue.take(), platform::keys::del);
        EXPECT_TRUE(queue.empty());
    }
    queue.push("a");
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.room(), KeyQueue::capacity);
}

} // namespace
