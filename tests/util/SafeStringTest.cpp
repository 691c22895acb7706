/*
 * Tests bounded C-string copies. zkstrcpy, strcpy_s and strncpy_s must keep at most size minus one
 * bytes and always terminate. utf8BoundedCopy must drop a whole multibyte character rather than
 * split it, and _stricmp must ignore case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "Platform/Util/SafeString.h"

namespace {

struct CopyCase {
    const char* source;
    std::size_t size;
    const char* expected;
};

// Lets gtest print each parameter by its source and size, so a failing case names itself.
void PrintTo(const CopyCase& c, std::ostream* out) { *out << '"' << c.source << "\" into " << c.size; }

class BoundedCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(BoundedCopy, KeepsAtMostSizeMinusOneBytesAndTerminates) {
    const CopyCase& c = GetParam();
    char buffer[16];
    // Filling with 'z' lets the last check see whether buffer[size] was written; every size used
    // is below 16.
    std::memset(buffer, 'z', sizeof buffer);
    zkstrcpy(buffer, c.source, c.size);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(buffer[c.size], 'z') << "wrote past the bound";
}

// The last case, "x" into size 1, leaves room only for the terminator and gives empty text.
INSTANTIATE_TEST_SUITE_P(Cases, BoundedCopy, ::testing::Values(
    CopyCase{"abc", 8, "abc"},
    CopyCase{"abcdefg", 8, "abcdefg"},     // exactly size - 1
    CopyCase{"abcdefgh", 8, "abcdefg"},    // size bytes: cut to size - 1
    CopyCase{"abcdefghijk", 8, "abcdefg"},
    CopyCase{"", 8, ""},
    CopyCase{"x", 1, ""}));

TEST(BoundedCopy, NullSourceGivesEmptyText) {
    char buffer[4] = "old";
    EXPECT_EQ(strcpy_s(buffer, sizeof buffer, nullptr), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(BoundedCopy, StrncpyHonoursTheSmallerOfCountAndSize) {
    char buffer[8];
    strncpy_s(buffer, sizeof buffer, "abcdef", 3);
    EXPECT_STREQ(buffer, "abc");
    // A null destination must give a non-zero answer.
    EXPECT_NE(strncpy_s(nullptr, 4, "a", 1), 0);
}

TEST(Utf8BoundedCopy, NeverCutsACharacterInTwo) {
    const std::string text = "ab\xC3\xA9\xE2\x82\xAC";  // "abé€": 2 + 2 + 3 bytes
    char buffer[16];
    // Size 4 leaves room for 3 bytes, one short of "ab" plus é, so é is dropped; size 7 leaves
    // room for 6 bytes, one short of the 3-byte €, so € is dropped whole.
    const struct { std::size_t size; std::string expected; } cases[] = {
        {3, "ab"}, {4, "ab"}, {5, "ab\xC3\xA9"}, {6, "ab\xC3\xA9"}, {7, "ab\xC3\xA9"},
        {8, text}, {16, text},
    };
    for (const auto& c : cases) {
        mmdb::utf8BoundedCopy(buffer, text.c_str(), c.size);
        EXPECT_EQ(std::string(buffer), c.expected) << "size " << c.size;
    }
}

TEST(Stricmp, IgnoresCase) {
    EXPECT_EQ(_stricmp("JobMgr", "jobmgr"), 0);
    EXPECT_NE(_stricmp("JobMgr", "jobmgr2"), 0);
}

}  // namespace
