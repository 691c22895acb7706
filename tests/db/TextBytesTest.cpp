// Texts that are not whole UTF-8 get one answer and the same stored bytes on every back end: a
// character cut at the end of a text is dropped whole, any other stray byte refuses the statement.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/Schema.h"
#include "tests/db/TestHelpers.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

using ::testing::HasSubstr;

const std::string kEuro = "\xE2\x82\xAC";       // three bytes
const std::string kEAcute = "\xC3\xA9";         // two bytes
const std::string kSmile = "\xF0\x9F\x98\x80";  // four bytes

class TextBytes : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        createTestTables();
    }

    // The stored bytes of a column of the row `id` (an empty text for NULL or no row).
    static std::string stored(const char* column, int id) {
        const auto rows = queryRows(std::string("SELECT ") + column + " FROM Item WHERE Id = " + std::to_string(id));
        return rows.empty() || db::isNull(rows[0][0]) ? std::string() : db::asText(rows[0][0]);
    }
};

// Name is a plain text of 15 bytes, Label a Unicode text in a field of 7 bytes, Note an owned
// text of any length. Each text is copied into its field as a caller would, byte-wise.
TEST_F(TextBytes, ACutCharacterIsDroppedAndAStrayByteRefusedAlikeOnBothBackEnds) {
    enum class Column { Name, Label, Note };
    const struct {
        const char* what;
        Column column;
        std::string written;
        std::string stored;  // what the column then holds; unused when refused
        int refusedAt = -1;  // offset of the byte named by the refusal, -1: stored
    } cases[] = {
        {"a lead byte cut at the end of a full plain field", Column::Name, "abcdefghijklmn\xC3", "abcdefghijklmn"},
        {"two of three bytes at the end", Column::Name, "abcdefghijklm\xE2\x82", "abcdefghijklm"},
        {"three of four bytes at the end of a Unicode field", Column::Label, "abc" + kSmile.substr(0, 3), "abc"},
        {"a cut character at the end of an owned text", Column::Note, "note " + kEuro + kEuro.substr(0, 1),
         "note " + kEuro},
        {"a text of one cut character", Column::Name, "\xC3", ""},
        {"multibyte text at exactly the plain width", Column::Name, "abc" + kEAcute + kEAcute + kEAcute + kEAcute +
                                                                         kEAcute + kEAcute,
         "abc" + kEAcute + kEAcute + kEAcute + kEAcute + kEAcute + kEAcute},
        {"multibyte text filling the Unicode field", Column::Label, kEuro + kEuro + "a", kEuro + kEuro + "a"},
        {"an invalid byte in the middle", Column::Name, "ab\xFF" "cd", "", 2},
        {"an invalid byte in an owned text", Column::Note, "ok\xFEok", "", 2},
        {"a lead byte followed by a letter", Column::Name, "a\xC3z", "", 1},
        {"a stray continuation byte at the end", Column::Name, "abc\x82", "", 3},
        {"an overlong form", Column::Label, "a\xC0\xAF", "", 1},
        {"an encoded surrogate", Column::Name, "a\xED\xA0\x80", "", 1},
    };
    int rows = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItemTable insert;
        const char* column = "Note";
        if (c.column == Column::Name) {
            ASSERT_LT(c.written.size(), sizeof insert.row.Name);
            std::strncpy(insert.row.Name, c.written.c_str(), sizeof insert.row.Name);
            column = "Name";
        } else if (c.column == Column::Label) {
            ASSERT_LT(c.written.size(), sizeof insert.row.Label);
            std::strncpy(insert.row.Label, c.written.c_str(), sizeof insert.row.Label);
            column = "Label";
        } else {
            insert.row.setNote(c.written.c_str());
        }
        const int rc = insert.rowInsert(true);
        if (c.refusedAt < 0) {
            ASSERT_EQ(rc, 0) << insert.getErrorStr(rc);
            ++rows;
            EXPECT_EQ(stored(column, insert.row.Id), c.stored);
        } else {
            EXPECT_EQ(rc, db::kInvalidText);
            const std::string error = insert.getErrorStr(rc);
            EXPECT_THAT(error, HasSubstr("offset " + std::to_string(c.refusedAt) + " is not UTF-8")) << error;
            EXPECT_THAT(error, HasSubstr("INSERT INTO Item")) << error;
        }
        EXPECT_EQ(countItems(), rows) << "a refused statement writes nothing";
    }
}

// Values in ready SQL texts and compared in a WHERE follow the same rule: a row written from a
// cut text is found again by that text, and a statement whose own text keeps a stray byte (one
// that holds its own `?`, so its literals stay in it) is refused before either database sees it.
TEST_F(TextBytes, TheRuleHoldsForLiteralsAndComparedValues) {
    ASSERT_EQ(insertItem("abcdefghijklmn\xC3"), 0);
    ItemTable byCutName;
    byCutName.setWhere("Name = 'abcdefghijklmn\xC3'");
    ASSERT_EQ(getOneRow(byCutName, false, -1, 0), 0);
    EXPECT_STREQ(byCutName.row.Name, "abcdefghijklmn");

    ItemTable set;
    set.setWhere("Id = 1");
    EXPECT_EQ(set.rowUpdate("Name = 'ab\xFF'"), db::kInvalidText);
    const char withNul[] = "UPDATE Item SET Note = 'a\0b' WHERE Id = 1";
    EXPECT_EQ(db::executeSql(std::string(withNul, sizeof withNul - 1)), db::kInvalidText)
        << "a NUL, which no server text holds";
    EXPECT_EQ(db::executeSql("UPDATE Item SET Note = 'a\xFF' WHERE Id = ? OR Id = 1"), db::kInvalidText);
    EXPECT_EQ(db::executeSql("UPDATE Item SET Note = 'x' WHERE Id = ? OR Id = 1"), 0) << "a valid one of that form runs";
    EXPECT_EQ(stored("Name", 1), "abcdefghijklmn");
    EXPECT_EQ(stored("Note", 1), "x");
}

}  // namespace
}  // namespace mmdb::test
