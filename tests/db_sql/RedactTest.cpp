/*
 * Checks two things. First, that redactSecrets replaces each literal that is compared with, listed
 * against, or inserted into a secret-named column with '***', leaving all other text as it was.
 * Second, that isSecretColumnName picks those names.
 */
#include <gtest/gtest.h>

#include "Platform/DB/Sql/SqlRedact.h"

namespace mmdb::db::sql {
namespace {

TEST(SqlRedact, HidesTheValuesOfSecretColumns) {
    struct Case {
        const char* sql;
        const char* logged;
    };
    // These cases cover several behaviours. N prefixes are dropped, doubled quotes stay inside one
    // literal, and numbers such as -42 become '***' too. An INSERT's VALUES rows are matched to
    // its column list by position, and an unterminated literal is closed. Literals in comments, or
    // beside other columns, stay as written.
    const Case cases[] = {
        {"UPDATE T SET UserPassword = N'se''cret', HwEncKey = 'k', Name = 'n' WHERE Id = 1",
         "UPDATE T SET UserPassword = '***', HwEncKey = '***', Name = 'n' WHERE Id = 1"},
        {"client_password='p' AND 'q' = Password AND x = 'keep'", "client_password='***' AND '***' = Password AND x = 'keep'"},
        {"C.PASSWORD <> 'a' + 'b' OR [Enc Key] LIKE 'k%' OR \"apiKey\" = -42",
         "C.PASSWORD <> '***' + '***' OR [Enc Key] LIKE '***' OR \"apiKey\" = '***'"},
        {"HwEncKey IN ('a', N'b') AND UserPassword NOT IN ('c')", "HwEncKey IN ('***', '***') AND UserPassword NOT IN ('***')"},
        {"INSERT INTO t (a, Password, c) VALUES (1, 'x', 3), (2, N'y''z', -4)",
         "INSERT INTO t (a, Password, c) VALUES (1, '***', 3), (2, '***', -4)"},
        {"INSERT INTO dbo.t ([key], b) VALUES (f('x', 1), 'y')", "INSERT INTO dbo.t ([key], b) VALUES (f('***', '***'), 'y')"},
        {"Password = 'it''s unterminated", "Password = '***'"},
        {"Password\t=\t'a'\t", "Password\t=\t'***'\t"},
        // Nothing secret: the text is unchanged.
        {"Name = 'password' AND Note = 'key' -- Password = 'x'", "Name = 'password' AND Note = 'key' -- Password = 'x'"},
        {"PasswordSet = PasswordSet + 1", "PasswordSet = PasswordSet + 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(redactSecrets(c.sql), c.logged) << c.sql;
}

TEST(SqlRedact, NamesSecretColumnsByPasswordOrKey) {
    // KEY, keyName and client_password count as secret, so the full word password or key marks a
    // name in any case, at either end. Passwd and Kee do not.
    for (const char* name : {"UserPassword", "client_password", "HwEncKey", "KEY", "keyName"}) EXPECT_TRUE(isSecretColumnName(name)) << name;
    for (const char* name : {"Name", "Passwd", "Kee", ""}) EXPECT_FALSE(isSecretColumnName(name)) << name;
}

}  // namespace
}  // namespace mmdb::db::sql
