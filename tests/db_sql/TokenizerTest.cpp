/*
 * Checks the tokenizer and the time-stamp reader. describe() prints each token that is not
 * whitespace as its kind, an ! when the token is unterminated, and its text, so a table of cases
 * can compare whole token streams. The other tests check that token texts join back into the
 * input, that literalValue undoes doubled quotes, and which date-time literals canonicalTimeStamp
 * accepts.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/DB/Sql/SqlTimeLiteral.h"
#include "Platform/DB/Sql/SqlTokenizer.h"

namespace mmdb::db::sql {
namespace {

// The significant tokens as "kind:text", kinds abbreviated.
std::string describe(std::string_view sql) {
    std::string out;
    for (const Token& t : tokenize(sql)) {
        if (t.kind == TokenKind::Whitespace) continue;
        // Indexed by the TokenKind value, so this list must follow the enum's order.
        static const char* const kNames[] = {"ws", "comment", "id", "qid", "str", "nstr", "num", "param", "op", "other"};
        out += std::string(kNames[static_cast<int>(t.kind)]) + (t.unterminated ? "!" : "") + ":" + std::string(t.text) + " ";
    }
    return out;
}

TEST(SqlTokenizer, SplitsTheTextsIntoTokens) {
    struct Case {
        const char* sql;
        const char* tokens;
    };
    // N alone is an identifier; only N or n directly before a quote starts an N-string. 5WHERE
    // splits after the digits, and 2e with no exponent digits is the number 2 followed by the
    // identifier e. A doubled ] stays inside a bracketed name. An unclosed string or comment runs
    // to the end and is marked.
    const Case cases[] = {
        {"a = 'it''s' AND b", "id:a op:= str:'it''s' id:AND id:b "},
        {"x = N'n''m' OR n'y'", "id:x op:= nstr:N'n''m' id:OR nstr:n'y' "},
        {"N = 1", "id:N op:= num:1 "},
        {"[my col]] x] = \"q\"", "qid:[my col]] x] op:= qid:\"q\" "},
        {"5WHERE 0x1F 1.5e3 .5 2e", "num:5 id:WHERE num:0x1F num:1.5e3 num:.5 num:2 id:e "},
        {"a+=1,b|=2,c&=~3,d<=4,e<>5,f!=6", "id:a op:+= num:1 op:, id:b op:|= num:2 op:, id:c op:&= op:~ num:3 op:, "
                                           "id:d op:<= num:4 op:, id:e op:<> num:5 op:, id:f op:!= num:6 "},
        {"a -- note 'x'\n/* b */ c", "id:a comment:-- note 'x' comment:/* b */ id:c "},
        {"t.col = ?3 AND @v = #t", "id:t op:. id:col op:= param:?3 id:AND id:@v op:= id:#t "},
        {"x = 'open", "id:x op:= str!:'open "},
        {"x /* open", "id:x comment!:/* open "},
        {"a\t=\t'b\tc'", "id:a op:= str:'b\tc' "},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(c.sql), c.tokens) << c.sql;
}

TEST(SqlTokenizer, TokensJoinBackToTheInput) {
    // The inputs include whitespace, a trailing comment, an unterminated string and bytes outside
    // ASCII. Joining the token texts must give back every byte once and in order.
    for (std::string_view sql : {"SELECT  TOP 1 x FROM t(nolock)\tWHERE y = N'a''b' -- c", "'unterminated ''", "é = 'ü'"}) {
        std::string joined;
        for (const Token& t : tokenize(sql)) joined += t.text;
        EXPECT_EQ(joined, sql);
    }
}

TEST(SqlTokenizer, LiteralValueUndoublesQuotes) {
    // literalValue strips the quotes and any N prefix and turns each '' into '.
    EXPECT_EQ(literalValue(tokenize("'it''s'")[0]), "it's");
    EXPECT_EQ(literalValue(tokenize("N''")[0]), "");
    EXPECT_EQ(literalValue(tokenize("N'''x'''")[0]), "'x'");
}

TEST(SqlTimeLiteral, GivesTheCanonicalTimeStampText) {
    struct Case {
        const char* literal;
        const char* canonical;  // nullptr: not a time-stamp literal
    };
    // Year/month/day or month/day/year with / or - is accepted, with single-digit parts and one or
    // more spaces before the time. Fractions are padded or cut to three digits. 5/5/5 reads its
    // year as 5. Month 13, hour 24, a dot with no digits, a missing time or seconds, extra text on
    // either side, and the empty string are all rejected.
    const Case cases[] = {
        {"2024/1/5  3:4:5.250", "2024-01-05 03:04:05.250"},
        {"2024/12/31 23:59:59.999", "2024-12-31 23:59:59.999"},
        // Digits of a second: tenths, hundredths, thousandths; below a millisecond dropped.
        {"2024/1/5 3:4:5.5", "2024-01-05 03:04:05.500"},
        {"2024/1/5 9:5:7.1", "2024-01-05 09:05:07.100"},
        {"2024/1/5 9:5:7.25", "2024-01-05 09:05:07.250"},
        {"2024/1/5 9:5:7.05", "2024-01-05 09:05:07.050"},
        {"2024/1/5 9:5:7.007", "2024-01-05 09:05:07.007"},
        {"2024/1/5 9:5:7.1239", "2024-01-05 09:05:07.123"},
        {"2024/1/5 3:4:5", "2024-01-05 03:04:05.000"},
        {"1/5/2024 10:00:00.0", "2024-01-05 10:00:00.000"},
        {"2024-1-5 3:4:5", "2024-01-05 03:04:05.000"},
        {"2024-01-05 03:04:05.250", "2024-01-05 03:04:05.250"},
        {"5/5/5  5:5:5.5", "0005-05-05 05:05:05.500"},
        {"2024/13/5 3:4:5", nullptr},
        {"2024/1/5 24:00:00", nullptr},
        {"2024/1/5 3:4:5.", nullptr},
        {"2024/1/5", nullptr},
        {"2024/1/5 3:4", nullptr},
        {"a 2024/1/5 3:4:5", nullptr},
        {"2024/1/5 3:4:5 x", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // *got is streamed only when the assertion fails, that is, only when a value came back.
        const auto got = canonicalTimeStamp(c.literal);
        if (c.canonical)
            EXPECT_EQ(got.value_or("<none>"), c.canonical) << c.literal;
        else
            EXPECT_FALSE(got) << c.literal << " gave " << *got;
    }
}

}  // namespace
}  // namespace mmdb::db::sql
