/*
 * Tests DBsizeof, DBsprintf and formatSqlv by comparing each formatted result with an expected
 * string. Text cases run both through a measure-then-write helper and through formatSqlv. Quotes
 * in a value are doubled only when the conversion sits inside a quoted literal of the format;
 * outside one, the value goes in as written. The length tests show that DBsprintf answers the
 * written length plus one when the text fits its capacity, and otherwise 0 with an empty text.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/DB/Format/DBsprintf.h"
#include "Platform/DB/Format/SqlFormat.h"

namespace {

// Formats through DBsizeof and DBsprintf into a buffer of exactly the measured size, so
// every case also shows that the measure is the written length and that an exact fit works.
std::string viaBuffer(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    // DBsizeof uses up the list it reads, so it gets a copy and DBsprintf still gets the arguments
    // from their start.
    va_copy(measure, args);
    const int size = DBsizeof(format, measure);
    va_end(measure);
    // Two bytes past the measure: one for the terminator and one 'z' sentinel that must still be
    // there afterwards.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 2, 'z');
    // The capacity is the measured length without the terminator, the tightest value that fits.
    const int rc = DBsprintf(buffer.data(), static_cast<unsigned long>(size), format, args);
    va_end(args);
    // Success answers the length plus one; for example "Id = 10" is 7 characters and answers 8.
    EXPECT_EQ(rc, size + 1) << format;
    EXPECT_EQ(std::strlen(buffer.data()), static_cast<std::size_t>(size)) << format;
    EXPECT_EQ(buffer[static_cast<std::size_t>(size) + 1], 'z') << "wrote past the buffer: " << format;
    return buffer.data();
}

struct TextCase {
    const char* format;
    const char* value;
    const char* expected;
};

class TextConversion : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextConversion, DoublesQuotesOnlyInsideLiterals) {
    const TextCase& c = GetParam();
    EXPECT_EQ(viaBuffer(c.format, c.value), c.expected);
    EXPECT_EQ(mmdb::db::formatSqlv(c.format, c.value), c.expected);
}

// Each case has one text conversion; the expected text shows whether its quotes were doubled, cut
// by a precision or padded by a width.
INSTANTIATE_TEST_SUITE_P(Cases, TextConversion, ::testing::Values(
    TextCase{"Name = '%s'", "O'Brien", "Name = 'O''Brien'"},
    TextCase{"Name = N'%b'", "it's", "Name = N'it''s'"},
    TextCase{"N'%8'", "a'b'", "N'a''b'''"},                          // %8 followed by a quote
    TextCase{"Name = '%s'", "' OR 1=1 --", "Name = ''' OR 1=1 --'"},
    TextCase{"MediaId IN (%s)", "1,2,3", "MediaId IN (1,2,3)"},      // fragment outside quotes
    TextCase{"SourcePath = %s", "N'a''b'", "SourcePath = N'a''b'"},  // caller-built literal
    TextCase{"A = 'x' AND %s", "B = 'y'", "A = 'x' AND B = 'y'"},    // literal closed before
    TextCase{"Note = 'it''s %s'", "a'b", "Note = 'it''s a''b'"},     // '' keeps the literal open
    TextCase{"BarCode LIKE '%s%%'", "AB'", "BarCode LIKE 'AB''%'"},
    TextCase{"Name = '%s'", "100%d%s%n", "Name = '100%d%s%n'"},       // % in data is a character
    TextCase{"x LIKE 'a%' AND y = '%s'", "b'c", "x LIKE 'a%' AND y = 'b''c'"},  // stray % in format
    TextCase{"Name = '%s'", nullptr, "Name = '(null)'"},
    TextCase{"N'%b'", "M\xC3\xBCller's", "N'M\xC3\xBCller''s'"},
    TextCase{"[%5s]", "ab", "[   ab]"},
    TextCase{"'%.3s'", "a'bcd", "'a''b'"},                            // precision cuts the value
    TextCase{"N'%.2b'", "a\xC3\xA9", "N'a'"},                         // never half a character
    TextCase{"'%-6s|'", "a'", "'a''   |'"}));                         // width counts the output

// The same format and arguments go to snprintf, so every standard conversion must match it byte
// for byte. This includes a width or precision taken from an argument (%*d takes 7, %.*f takes 2)
// and %hhd, which narrows 300 to 44.
TEST(SqlFormat, PrintfConversionsMatchSnprintf) {
    int width = 7;
    long long big = -9007199254740993LL;
    const char* format = "%d|%i|%u|%ld|%lu|%lld|%llu|%x|%X|%08x|%o|%f|%.2lf|%g|%e|%zd|%zu|%5.1f|%-6d|%+d|%*d|%.*f|%hhd|%c|%%";
    char expected[512];
    std::snprintf(expected, sizeof expected, format, -5, 6, 4000000000u, -7L, 8UL, big, 18446744073709551615ULL, 255u,
                  255u, 48879u, 8u, 3.25, 2.345, 0.0001, 12345.678, static_cast<ssize_t>(-3), static_cast<size_t>(9),
                  2.25, 42, 3, width, 11, 2, 3.14159, 300, 'q');
    EXPECT_EQ(viaBuffer(format, -5, 6, 4000000000u, -7L, 8UL, big, 18446744073709551615ULL, 255u, 255u, 48879u, 8u, 3.25,
                        2.345, 0.0001, 12345.678, static_cast<ssize_t>(-3), static_cast<size_t>(9), 2.25, 42, 3, width, 11,
                        2, 3.14159, 300, 'q'),
              expected);
}

TEST(SqlFormat, PlatformAndTextSpecificConversions) {
    EXPECT_EQ(viaBuffer("JobId = %I64d", -12345678901LL), "JobId = -12345678901");
    EXPECT_EQ(viaBuffer("%8d|%8s|N'%8'", 42, "ab", "x"), "      42|      ab|N'x'");  // %8 only when not a width
    EXPECT_EQ(viaBuffer("%8", "end"), "end");
    EXPECT_EQ(viaBuffer("'%c','%c'", '\'', 'a'), "'''','a'");
    EXPECT_EQ(viaBuffer("N'%ls'", L"\u00e9'"), "N'\xC3\xA9'''");
    EXPECT_EQ(viaBuffer("N'%.2ls'", L"a\u00e9"), "N'a'");  // the precision never cuts a character
    int untouched = 17;
    // %n still takes its pointer argument from the list but prints nothing.
    EXPECT_EQ(viaBuffer("ab%ncd", &untouched), "abcd");
    EXPECT_EQ(untouched, 17) << "%n must never write";
    void* p = &untouched;
    char expected[64];
    std::snprintf(expected, sizeof expected, "0x%p", p);
    EXPECT_EQ(viaBuffer("0x%p", p), expected);
}

// Unlike viaBuffer, passes the caller's capacity unmeasured, so a text that is too long can be
// shown.
std::string formatInto(char* buffer, unsigned long capacity, int* rc, const char* format, ...) {
    va_list args;
    va_start(args, format);
    *rc = DBsprintf(buffer, capacity, format, args);
    va_end(args);
    return buffer;
}

TEST(SqlFormat, TooLongAnswersZeroAndLeavesAnEmptyText) {
    char buffer[8];
    std::memset(buffer, 'z', sizeof buffer);
    int rc = -1;
    EXPECT_EQ(formatInto(buffer, 6, &rc, "Id = %d", 10), "");  // 7 characters, capacity 6
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(buffer[7], 'z');
    // Capacity counts characters without the terminator: 7 characters fit in 7, with the NUL in
    // buffer[7].
    EXPECT_EQ(formatInto(buffer, 7, &rc, "Id = %d", 10), "Id = 10");
    EXPECT_EQ(rc, 8);
    EXPECT_EQ(formatInto(buffer, 7, &rc, "%s", ""), "");  // an empty text fits: non-zero
    EXPECT_EQ(rc, 1);
    // Doubling makes the text longer than the value: the measure must count it.
    EXPECT_EQ(formatInto(buffer, 7, &rc, "'%s'", "a'b'c"), "");
    EXPECT_EQ(rc, 0);
}

TEST(SqlFormat, LongNameIsSizedWithDBsizeof) {
    std::string name(4000, 'n');
    name[10] = '\'';
    char small[4096];
    int rc = -1;
    // 9 bytes of prefix, 4000 of name, one doubled quote and the closing quote give 4011
    // characters, which fit in 4095.
    EXPECT_EQ(formatInto(small, sizeof small - 1, &rc, "Name = N'%b'", name.c_str()).size(), 4011u);
    EXPECT_EQ(rc, 4012);

    const std::string quotes(4000, '\'');
    // 4000 quotes double to 8000, far past 4095, so the call answers 0.
    formatInto(small, sizeof small - 1, &rc, "Name = N'%b'", quotes.c_str());
    EXPECT_EQ(rc, 0);
    // Sized by DBsizeof first, the same value fits in full.
    EXPECT_EQ(viaBuffer("Name = N'%b'", quotes.c_str()), "Name = N'" + std::string(8000, '\'') + "'");
}

}  // namespace
