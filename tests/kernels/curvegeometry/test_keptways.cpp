// The two-way table of kept answers: what it finds, and which entry a new
// answer replaces.
#include "keptways.h"

#include <gtest/gtest.h>

namespace {

struct Answer {
    bool used = false;
    int key = 0;
};

// Keys that fall in set 0 of a table of two sets.
uint64_t inSet0(int k) { return uint64_t(2 * k) << 20; }

void put(KeptWays<Answer> &t, uint64_t h, int key)
{
    Answer &a = t.slot(h, [](const Answer &e) { return e.used; });
    a.used = true;
    a.key = key;
}

bool has(KeptWays<Answer> &t, uint64_t h, int key)
{
    return t.find(h, [&](const Answer &e) { return e.used && e.key == key; }) != nullptr;
}

TEST(KeptWays, TwoKeysOfASetStayAndTheOlderGoesForAThird)
{
    KeptWays<Answer> t(4);
    ASSERT_EQ(t.setOf(inSet0(1)), t.setOf(inSet0(2)));
    put(t, inSet0(1), 1);
    put(t, inSet0(2), 2);
    EXPECT_TRUE(has(t, inSet0(1), 1));
    EXPECT_TRUE(has(t, inSet0(2), 2));
    // Key 1 was asked after key 2: key 2 is the older and goes.
    EXPECT_TRUE(has(t, inSet0(1), 1));
    put(t, inSet0(3), 3);
    EXPECT_TRUE(has(t, inSet0(1), 1));
    EXPECT_FALSE(has(t, inSet0(2), 2));
    EXPECT_TRUE(has(t, inSet0(3), 3));
    // The other set is untouched by all this.
    EXPECT_FALSE(has(t, uint64_t(1) << 20, 1));
}

} // namespace
