/*
 * Checks that while a FakeTimeSource lives, nowSeconds and the sleep call go to it, and that the
 * real clock returns once it is destroyed.
 */
#include <gtest/gtest.h>

#include "Platform/Util/TimeSource.h"
#include "tests/support/FakeTimeSource.h"

TEST(TimeSource, InstalledSourceAnswersTheClockAndTheSleepCall) {
    {
        mmdb::test::FakeTimeSource fake(1'000);
        EXPECT_EQ(mmdb::nowSeconds(), 1'000);
        ZYSLEEP_InTeRnAl(10'000, __FILE__, __LINE__);  // must not really wait
        ASSERT_EQ(fake.sleeps.size(), 1u);
        EXPECT_EQ(fake.sleeps[0].count(), 10'000);
        // The recorded 10'000 sleep moved the fake clock from 1'000 to 1'010 seconds.
        EXPECT_EQ(mmdb::nowSeconds(), 1'010);
    }
    EXPECT_GT(mmdb::nowSeconds(), 1'600'000'000);  // the real clock is back
}
