/*
 * Exercises the column value classes through their ZKDBDataTypeBase base, and the DB_DATETIME
 * record field. Covered are type numbers, NULL and updated state, the text form made by setString,
 * what setting NULL clears, byte writes through setData, and the time stamp's assignment rules.
 * Each test builds its own values, so there is no shared state and no required order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Db/RowModel/DB_DATETIME.h"
#include "Db/RowModel/ZKDBPrimitiveType.h"
#include "Db/RowModel/ZKDB_datetime.h"
#include "Db/RowModel/ZKDB_string.h"

namespace {

// Each value is held as a pointer to the base, so every check goes through the virtual interface.
TEST(ColumnValueTest, TypeNumbersThroughTheBase) {
    const std::unique_ptr<ZKDBDataTypeBase> values[] = {
        std::make_unique<mmdb::ZKDBInt>(), std::make_unique<mmdb::ZKDBFloat>(), std::make_unique<mmdb::ZKDBInt64>(),
        std::make_unique<ZKDB_datetime>(), std::make_unique<ZKDB_string>()};
    const int expected[] = {1, 2, 4, 5, 6};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(values[i]->getDataType(), expected[i]);
        EXPECT_TRUE(values[i]->isNull()) << "default-constructed values start NULL";
        EXPECT_EQ(values[i]->getUpdated(), UpdatedStatus::NotUpdated);
    }
}

TEST(ColumnValueTest, ValueConstructorsGiveNonNullUpdatedValues) {
    mmdb::ZKDBInt i(-7);
    mmdb::ZKDBInt64 b(1LL << 40);
    ZKDB_string s("store");
    // A leap day is a valid date, and the fraction 123 prints after the seconds as ".123".
    ZKDB_datetime t(ZKTIMESTAMP_STRUCT{2024, 2, 29, 23, 59, 58, 123});
    for (const ZKDBDataTypeBase* v : {static_cast<ZKDBDataTypeBase*>(&i), static_cast<ZKDBDataTypeBase*>(&b),
                                      static_cast<ZKDBDataTypeBase*>(&s), static_cast<ZKDBDataTypeBase*>(&t)}) {
        EXPECT_FALSE(v->isNull());
        EXPECT_EQ(v->getUpdated(), UpdatedStatus::Updated);
        // setString is called through a pointer to const, so it is a const member that fills the
        // text later returned by getStr.
        v->setString();
    }
    EXPECT_EQ(i.getStr(), "-7");
    // 1 << 40 is 1099511627776.
    EXPECT_EQ(b.getStr(), "1099511627776");
    EXPECT_EQ(s.getStr(), "store");
    EXPECT_EQ(t.getStr(), "2024-02-29 23:59:58.123");
    EXPECT_STREQ(mmdb::ZKDBInt64::getFormatString(), "%lld");

    ZKDB_string none(nullptr);  // no text: a NULL value, never a crash
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.getValue(), "");
}

// getStr is not recomputed by setValue: it answers whatever the last setString stored.
TEST(ColumnValueTest, GetStrKeepsTheLastWrittenForm) {
    mmdb::ZKDBInt v(1);
    v.setString();
    v.setValue(2);
    EXPECT_EQ(v.getStr(), "1");
    v.setString();
    EXPECT_EQ(v.getStr(), "2");
}

// Setting NULL empties a text, but integer and time values keep their stored numbers.
TEST(ColumnValueTest, SettingNullClearsTextButKeepsNumbers) {
    ZKDB_string s("abc");
    s.setInternalNull(true);
    EXPECT_TRUE(s.isNull());
    EXPECT_EQ(s.getValue(), "");
    s.setInternalNull(false);
    EXPECT_EQ(s.getValue(), "") << "becoming non-NULL brings no value back";

    mmdb::ZKDBInt64 b(42);
    b.setInternalNull(true);
    EXPECT_EQ(b.getValue(), 42);
    ZKDB_datetime t(ZKTIMESTAMP_STRUCT{2020, 1, 2, 3, 4, 5, 6});
    t.setInternalNull(true);
    EXPECT_EQ(t.getValue().year, 2020);
}

// clearMemoryOnNULL runs only when a value changes from non-NULL to NULL. The second true is no
// change, while false followed by true is a change, giving the count of 2.
TEST(ColumnValueTest, SameNullStateAgainClearsOnlyOnce) {
    struct Counting : ZKDB_string {
        using ZKDB_string::ZKDB_string;
        void clearMemoryOnNULL() override {
            ++clears;
            ZKDB_string::clearMemoryOnNULL();
        }
        int clears = 0;
    } v("x");
    v.setInternalNull(true);
    v.setInternalNull(true);
    EXPECT_EQ(v.clears, 1);
    v.setInternalNull(false);
    v.setInternalNull(true);
    EXPECT_EQ(v.clears, 2);
}

// setData writes length bytes at a byte offset inside the value and refuses ranges that do not
// fit.
TEST(ColumnValueTest, SetDataWritesOnlyTheGivenBytes) {
    mmdb::ZKDBInt64 v(0x1111111122222222LL);
    const std::uint32_t upper = 0xAABBCCDD;
    // Bytes 4 to 7 are the upper half in the little-endian layout the expected value assumes:
    // 0x1111111122222222 becomes 0xAABBCCDD22222222.
    ASSERT_TRUE(v.setData(reinterpret_cast<const char*>(&upper), 4, 4, false));
    EXPECT_EQ(static_cast<unsigned long long>(v.getValue()), 0xAABBCCDD22222222ULL);

    // Bytes outside the value are refused, not written.
    const char bytes[8] = {};
    // Offset 5 plus 4 bytes would end at 9, past the 8-byte value, and a negative offset is
    // refused too.
    EXPECT_FALSE(v.setData(bytes, 5, 4, false));
    EXPECT_FALSE(v.setData(bytes, -1, 2, false));
    EXPECT_EQ(static_cast<unsigned long long>(v.getValue()), 0xAABBCCDD22222222ULL);

    ZKDB_string s("hello");
    // "hello" with "p!" written from offset 3 becomes "help!". Offset 9 lies beyond the end of the
    // 5 characters.
    ASSERT_TRUE(s.setData("p!", 3, 2, false));
    EXPECT_EQ(s.getValue(), "help!");
    EXPECT_FALSE(s.setData("x", 9, 1, false)) << "a gap in the text";
}

// DB_DATETIME assignment copies the time fields and the flag, but resets text to empty.
TEST(DbDatetimeTest, AssignmentCopiesTimeAndFlagButNeverTheText) {
    DB_DATETIME source;
    source = tagTIMESTAMP_STRUCT{2023, 12, 31, 22, 30, 15, 250};
    std::strcpy(source.text, "scratch");
    source.flag = 3;

    DB_DATETIME copy;
    std::strcpy(copy.text, "old");
    copy = source;
    EXPECT_EQ(copy.year, 2023);
    EXPECT_EQ(copy.second, 15);
    EXPECT_EQ(copy.fraction, 250u);
    EXPECT_EQ(copy.flag, 3);
    EXPECT_STREQ(copy.text, "");

    // Assigning a bare tagTIMESTAMP_STRUCT sets the flag to 0, since that struct carries none.
    copy = tagTIMESTAMP_STRUCT{1999, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(copy.flag, 0) << "a plain time stamp clears the flag";
    EXPECT_EQ(copy.year, 1999);

    // clear zeroes the time fields, fraction included.
    copy.clear();
    EXPECT_EQ(copy.year, 0);
    EXPECT_EQ(copy.fraction, 0u);
}

}  // namespace
