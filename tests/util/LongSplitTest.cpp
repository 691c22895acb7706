/*
 * Checks that dLongToLongDB splits a 64-bit value into high and low longs and that longToDlongDB
 * joins them back, for zero, values on either side of 32 bits, negatives and the most negative
 * value.
 */
#include <gtest/gtest.h>

#include "Platform/Util/LongSplit.h"

TEST(LongSplit, RoundTripsEveryShapeOfValue) {
    for (long long value : {0LL, 1LL, 0xFFFFFFFFLL, 0x100000000LL, 0x123456789ABCDEFLL, -1LL,
                            -123456LL, static_cast<long long>(0x8000000000000000ULL)}) {
        long high = 0, low = 0;
        dLongToLongDB(value, &high, &low);
        long long back = 0;
        longToDlongDB(&back, high, low);
        EXPECT_EQ(back, value);
    }
}

TEST(LongSplit, LowHalfIsTheUnsignedLower32Bits) {
    long high = 0, low = 0;
    dLongToLongDB(0x0000000500000007LL, &high, &low);
    EXPECT_EQ(high, 5);
    EXPECT_EQ(low, 7);
    // The low half keeps all 32 bits as unsigned, so 0xFFFFFFFF stays 4294967295 instead of
    // becoming -1, and the high half is 0.
    dLongToLongDB(0xFFFFFFFFLL, &high, &low);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(low, 0xFFFFFFFFL);
}
