// Reads and writes through DBtable: return codes, rows by column layout, text comparison.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <thread>

#include "Platform/Config/Settings.h"

#include "Platform/DB/CutText.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/Sql/SqlToSqlite.h"
#include "Platform/DB/TimeText.h"
#include "tests/db/TestHelpers.h"
#include "Platform/DB/ServerDatabase.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

class TableLayer : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        createTestTables();
    }
};

TEST_F(TableLayer, ReturnCodesOfMissingRowsAndDuplicateKeys) {
    ItemTable missing;
    missing.setWhere("Id = 42");
    EXPECT_EQ(getOneRow(missing, false, -1, 0), db::kNoData);

    TagTable tag;
    std::strcpy(tag.row.Name, "alpha");
    EXPECT_EQ(tag.rowInsert(true), 0);
    TagTable again;
    std::strcpy(again.row.Name, "ALPHA  ");  // case and trailing blanks do not make a new key
    EXPECT_EQ(again.rowInsert(true), db::kDuplicateKey);

    ItemTable update;
    update.setWhere("Id = 42");
    EXPECT_EQ(update.rowUpdate("Count = 1"), db::kNoData);
    ItemTable remove;
    remove.setWhere("Id = 42");
    EXPECT_EQ(remove.rowDelete(), db::kNoData);

    ItemTable broken;
    broken.setWhere("NoSuchColumn = 1");
    const int rc = getOneRow(broken, false, -1, 0);
    EXPECT_GT(rc, db::kDeadlock);
    EXPECT_NE(std::string(broken.getErrorStr(rc)).find("NoSuchColumn"), std::string::npos);
    EXPECT_EQ(getOneRow(missing, false, -1, 0), db::kNoData);
    EXPECT_EQ(std::string(missing.getErrorStr(db::kNoData)).find("NoSuchColumn"), std::string::npos)
        << "no text of another statement's failure";
}

// A database that lacks the tables, read by a thread whose connection is made for that read: the
// error text is the database's own message, not a bare code. (A program that names its database
// only in the settings runs in tests/db_settings.)
TEST_F(TableLayer, AReadOfAMissingTableTellsTheDatabasesMessage) {
    db::closeDatabase();
    if (onServerBackend()) {
        db::ServerDatabase server;
        server.connectionString = freshServerConnectionString();
        server.passwordFile = serverPasswordFile();
        db::openServerDatabase(server);
    } else {
        db::DatabaseFiles files;
        files.main = dir / "no-tables.db";
        db::openDatabase(files);
    }
    int rc = 0;
    std::string error;
    std::thread([&] {
        ItemTable read;
        read.setWhere("Id = 1");
        rc = getOneRow(read, false, -1, 0);
        error = read.getErrorStr(rc);
    }).join();
    EXPECT_GT(rc, db::kDeadlock);
    EXPECT_THAT(error, ::testing::AnyOf(::testing::HasSubstr("no such table: Item"),
                                        ::testing::HasSubstr("relation \"item\" does not exist")));
}

TEST_F(TableLayer, EveryColumnTypeRoundTripsAndTheSerialReachesTheRecord) {
    ItemTable insert;
    Item& item = insert.row;
    item.Count = -2147483647 - 1;
    item.Size = 0x123456789ABCLL;
    item.Ratio = 0.25f;
    item.Stamp = {2026, 12, 13, 9, 8, 7, 250};
    std::strcpy(item.Name, "it's 100%");
    std::strcpy(item.Label, "\xC3\xA9t\xC3\xA9");  // "été"
    const std::string note = std::string(4000, 'n') + "'%s%d\"";
    item.setNote(note.c_str());
    ASSERT_EQ(insert.rowInsert(true), 0);
    ASSERT_EQ(insertItem("other"), 0);
    EXPECT_EQ(item.Id, 1);

    ItemTable read;
    read.setWhere("Id = 1");
    ASSERT_EQ(getOneRow(read, false, -1, 0), 0);
    const Item& back = read.row;
    EXPECT_EQ(back.Count, item.Count);
    EXPECT_EQ(back.Size, item.Size);
    EXPECT_EQ(back.Ratio, 0.25f);
    EXPECT_EQ(back.Stamp.year, 2026);
    EXPECT_EQ(back.Stamp.second, 7);
    EXPECT_EQ(back.Stamp.fraction, 250u);
    EXPECT_STREQ(back.Name, "it's 100%");
    EXPECT_STREQ(back.Label, "\xC3\xA9t\xC3\xA9");
    ASSERT_NE(back.Note, nullptr);
    EXPECT_EQ(std::string(back.Note), note);
    EXPECT_EQ(countItems("Name = 'other'"), 1) << "no other row changed";
}

// An id written by hand moves the serial on past it, as the production server's identity does.
TEST_F(TableLayer, AnIdWrittenByHandMovesTheSerialOnPastIt) {
    ASSERT_EQ(db::executeSql("INSERT INTO Item (Id, Name) VALUES (7, 'by hand')"), 0);
    int drawn = 0;
    ASSERT_EQ(insertItem("drawn", nullptr, &drawn), 0);
    EXPECT_EQ(drawn, 8);
    ASSERT_EQ(db::executeSql("INSERT INTO Item (Id, Name) VALUES (3, 'below')"), 0);
    ASSERT_EQ(insertItem("next", nullptr, &drawn), 0);
    EXPECT_EQ(drawn, 9);
}

// NULL sorts first ascending and last descending, on both back ends.
TEST_F(TableLayer, NullsSortFirstAscendingAndLastDescending) {
    ASSERT_EQ(db::executeSql("INSERT INTO Item (Name, Note) VALUES ('b', 'x'), ('a', NULL), ('c', 'y')"), 0);
    for (const auto& [order, names] : {std::pair{"Note, Name", "abc"}, std::pair{"Note DESC, Name", "cba"}}) {
        ItemTable list;
        list.setOrderBy(order);
        std::string read;
        int state = 0;
        while (getNextRow(list, &state, -1, 0) == 0) read += list.row.Name;
        EXPECT_EQ(read, names) << order;
    }
}

TEST_F(TableLayer, ANullColumnGivesTheClearedValueOnEveryFetchAndSetsTheIndicator) {
    // Three rows through the record: the middle one's time stamp is cleared and its owned text
    // null, both written as NULL; its number and fixed text are made NULL as well.
    for (const char* name : {"first", "middle", "last"}) {
        ItemTable insert;
        Item& item = insert.row;
        std::strcpy(item.Name, name);
        item.Count = 5;
        item.Size = 6;
        item.Ratio = 0.5f;
        if (std::string(name) != "middle") {
            item.Stamp = {2024, 1, 5, 10, 0, 0, 0};
            item.setNote("note");
        }
        ASSERT_EQ(insert.rowInsert(true), 0);
    }
    EXPECT_EQ(countItems("Stamp is null"), 1) << "a cleared time stamp is no year-0 text";
    EXPECT_EQ(countItems("Note is null"), 1);
    ASSERT_EQ(db::executeSql("UPDATE Item SET Count = NULL, Size = NULL, Ratio = NULL, Label = NULL WHERE Id = 2"), 0);
    ASSERT_EQ(db::executeSql("UPDATE Item SET Name = NULL WHERE Id = 2"), 0);

    ItemTable list;
    std::strcpy(list.row.Label, "old");
    int state = 0;
    for (int id = 1; id <= 3; ++id) {
        ASSERT_EQ(getNextRow(list, &state, -1, 0), 0);
        const Item& row = list.row;
        ASSERT_EQ(row.Id, id);
        if (id == 2) {
            EXPECT_EQ(row.Count, 0);
            EXPECT_EQ(row.Size, 0);
            EXPECT_EQ(row.Ratio, 0.0f);
            EXPECT_STREQ(row.Name, "");
            EXPECT_STREQ(row.Label, "");
            EXPECT_EQ(row.Note, nullptr);
            EXPECT_EQ(row.Stamp.year, 0);
            EXPECT_EQ(row.Stamp.day, 0);
            EXPECT_EQ(row.Stamp.hour, 0);
            for (int column : {1, 2, 3, 4, 5, 6, 7}) EXPECT_EQ(list.indicators[column], db::kNullIndicator) << column;
        } else {
            EXPECT_EQ(row.Count, 5);
            EXPECT_STREQ(row.Name, id == 1 ? "first" : "last");
            ASSERT_NE(row.Note, nullptr);
            EXPECT_STREQ(row.Note, "note");
            EXPECT_EQ(row.Stamp.year, 2024);
            EXPECT_EQ(list.indicators[1], static_cast<long long>(sizeof(int)));
            EXPECT_EQ(list.indicators[7], 4);
        }
        EXPECT_EQ(list.indicators[0], static_cast<long long>(sizeof(int)));
    }
    EXPECT_EQ(getNextRow(list, &state, -1, 0), db::kNoData);
}

// Texts that look like dates are data; the same literal against the time-stamp column is a time.
TEST_F(TableLayer, OnlyALiteralMeetingATimeStampColumnIsReadAsATime) {
    const char* formats[] = {"2024/1/5  3:4:5.25", "2024/1/5 3:4:5.250", "2024-1-5 3:4:5.25", "1/5/2024 3:4:5.25",
                             "2024-01-05 03:04:05.250"};
    for (const char* text : formats) {
        ASSERT_EQ(db::executeSql("DELETE FROM Item"), 0);
        ItemTable insert;
        insert.row.setNote(text);
        insert.row.Stamp = {2024, 1, 5, 3, 4, 5, 250};
        ASSERT_EQ(insert.rowInsert(true), 0);
        const std::string quoted = std::string("'") + text + "'";
        EXPECT_EQ(countItems(("Note = " + quoted + " AND Note = N" + quoted).c_str()), 1) << text;
        EXPECT_EQ(countItems(("Stamp = " + quoted + " AND Stamp <= " + quoted).c_str()), 1) << text;
        EXPECT_EQ(countItems(("Stamp BETWEEN " + quoted + " AND " + quoted + " AND Stamp IN (" + quoted + ")").c_str()), 1)
            << text;
        EXPECT_EQ(countItems(("Id IN (SELECT I.Id FROM Item I WHERE I.Stamp = " + quoted + " AND I.Note = " + quoted + ")")
                                 .c_str()),
                  1)
            << text;

        // Written by SET: the text stays as given, the time stamp becomes the time.
        ItemTable update;
        update.setWhere(("Note = " + quoted).c_str());
        ASSERT_EQ(update.rowUpdate(("Name = 'x', Note = " + quoted + ", Stamp = '2024/1/5 9:5:7.1'").c_str()), 0) << text;
        ItemTable read;
        read.setWhere("Stamp = '2024-01-05 09:05:07.100'");
        ASSERT_EQ(getOneRow(read, false, -1, 0), 0) << text;
        ASSERT_NE(read.row.Note, nullptr);
        EXPECT_STREQ(read.row.Note, text);
        EXPECT_EQ(read.row.Stamp.fraction, 100u) << "a one-digit fraction is tenths of a second";
    }
}

TEST_F(TableLayer, FetchedTextsAreCutToTheirFieldWithoutSplittingACharacter) {
    // A Unicode column counts characters, its field bytes: four characters fit the column.
    ASSERT_EQ(db::executeSql("INSERT INTO Item (Id, Name, Label) VALUES (1, 'abcdefghijklmno', 'ab\xE2\x82\xAC\xE2\x82\xAC')"), 0);
    ItemTable read;
    read.setWhere("Id = 1");
    ASSERT_EQ(getOneRow(read, false, -1, 0), 0);
    EXPECT_STREQ(read.row.Name, "abcdefghijklmno");
    EXPECT_STREQ(read.row.Label, "ab\xE2\x82\xAC");  // 7 bytes of room: the second euro sign does not fit
}

// Name is a plain text of 15 bytes, Label a Unicode text of 7 characters.
TEST_F(TableLayer, TextsWiderThanTheirColumnAreRefusedOnEveryWritePath) {
    const std::string smile = "\xF0\x9F\x98\x80";  // one character, four bytes
    std::string sevenSmiles;
    for (int i = 0; i < 7; ++i) sevenSmiles += smile;
    ItemTable insert;
    std::strcpy(insert.row.Name, "abcdefghijklmno");
    ASSERT_EQ(insert.rowInsert(true), 0) << "exactly the width is stored whole";
    ASSERT_EQ(db::executeSql("UPDATE Item SET Label = '" + sevenSmiles + "' WHERE Id = 1"), 0);

    const auto expectRefused = [&](int rc, DBtable& binding, const char* column) {
        EXPECT_EQ(rc, db::kTextTooLong);
        const std::string error = binding.getErrorStr(rc);
        EXPECT_NE(error.find(std::string("Item.") + column), std::string::npos) << error;
    };
    // A bound row's field filled to its last byte, with no terminating NUL, is one byte over.
    ItemTable overInsert;
    std::memset(overInsert.row.Name, 'a', sizeof overInsert.row.Name);
    expectRefused(overInsert.rowInsert(true), overInsert, "Name");
    ItemTable bound;
    bound.setWhere("Id = 1");
    ASSERT_EQ(getOneRow(bound, false, -1, 0), 0);
    bound.row.Count = 5;
    std::memset(bound.row.Name, 'a', sizeof bound.row.Name);
    expectRefused(bound.rowUpdate(nullptr), bound, "Name");
    ItemTable overSet;
    overSet.setWhere("Id = 1");
    expectRefused(overSet.rowUpdate("Count = 5, Name = 'abcdefghijklmnop'"), overSet, "Name");
    expectRefused(overSet.rowUpdate(("Label = N'" + sevenSmiles + smile + "'").c_str()), overSet, "Label");
    EXPECT_EQ(countItems(), 1);

    ItemTable read;
    read.setWhere("Id = 1");
    ASSERT_EQ(getOneRow(read, false, -1, 0), 0);
    EXPECT_EQ(read.row.Count, 0) << "a refused statement writes nothing";
    EXPECT_STREQ(read.row.Name, "abcdefghijklmno");
    EXPECT_STREQ(read.row.Label, smile.c_str()) << "seven four-byte characters fit; the field keeps one";
}

TEST_F(TableLayer, AScalarSubqueryOfSeveralRowsFailsTheStatement) {
    ASSERT_EQ(insertItem("tape"), 0);
    ASSERT_EQ(insertItem("TAPE  "), 0);
    ASSERT_EQ(insertItem("disk"), 0);
    ItemTable one;
    one.setWhere("Id = (SELECT Id FROM Item WHERE Name = 'disk')");
    ASSERT_EQ(getOneRow(one, false, -1, 0), 0);
    EXPECT_STREQ(one.row.Name, "disk");
    ItemTable none;
    none.setWhere("Id = (SELECT Id FROM Item WHERE Name = 'none') OR Id IS NULL");
    EXPECT_EQ(getOneRow(none, false, -1, 0), db::kNoData);

    ItemTable several;
    several.setWhere("Id = (SELECT Id FROM Item WHERE Name = 'tape')");
    const int rc = getOneRow(several, false, -1, 0);
    EXPECT_EQ(rc, db::kSubqueryRows);
    EXPECT_NE(std::string(several.getErrorStr(rc)).find("more than one row"), std::string::npos);
    ItemTable update;
    update.setWhere("Name = 'disk'");
    EXPECT_EQ(update.rowUpdate("Count = (SELECT Id FROM Item WHERE Name = 'tape')"), db::kSubqueryRows);
    EXPECT_EQ(countItems("Count <> 0"), 0) << "the failed update wrote nothing";
    EXPECT_EQ(countItems("Id IN (SELECT Id FROM Item WHERE Name = 'tape')"), 2) << "IN takes every row";
}

TEST_F(TableLayer, ThirtyTwoBitColumnsRefuseValuesOutsideTheirRange) {
    const int rc = db::executeSql("INSERT INTO Item (Id, Count) VALUES (1, 2147483648)");
    EXPECT_NE(rc, 0);
    EXPECT_EQ(countItems(), 0);
}

TEST_F(TableLayer, TextComparisonIgnoresCaseAndTrailingBlanks) {
    ASSERT_EQ(insertItem("Tape01"), 0);
    ASSERT_EQ(insertItem("tape02"), 0);
    EXPECT_EQ(countItems("Name = 'TAPE01   '"), 1);
    ItemTable ordered;
    ordered.setOrderBy("Name DESC");
    int state = 0;
    ASSERT_EQ(getNextRow(ordered, &state, -1, 0), 0);
    EXPECT_STREQ(ordered.row.Name, "tape02");
}

// Long texts are compared from their first differing character on, wherever it lies, with only
// letters' case set aside.
TEST_F(TableLayer, LongTextsCompareByTheirFirstDifferenceBeyondCase) {
    ASSERT_EQ(insertItem("abcdefghijklmno"), 0);
    const struct {
        const char* where;
        int rows;
    } cases[] = {
        {"Name = 'ABCDEFGHIJklMNO'", 1},       // case only, in both eight-byte runs
        {"Name = 'abcdefghijklmno   '", 1},    // trailing blanks
        {"Name < 'abcdzfgA'", 1},              // the first difference decides, not the last
        {"Name < 'ABCDEFGZ'", 1},              // case differences before the one that decides
        {"Name > 'abcdefgI'", 0},              // 'h' against 'I' folded
        {"Name > 'abcdefgh'", 1},              // a longer text after its prefix
        {"Name < 'abcdefghijklmnp'", 1},       // past the last full eight-byte run
        {"Name > 'abcdefghijklmnN'", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(countItems(c.where), c.rows) << c.where;
}

// The embedded database's collation compares bytes once A-Z are folded: the bytes of a UTF-8
// character (0x80 and up) order after every ASCII byte. The server's collation orders
// linguistically instead, an accented letter beside its base letter ('é' between 'e' and 'f').
TEST_F(TableLayer, NonAsciiCharactersOrderAfterAsciiOnTheEmbeddedDatabase) {
    if (onServerBackend()) GTEST_SKIP() << "the server's collation orders accented letters beside their base letters";
    ASSERT_EQ(insertItem("abcdefghijklmno"), 0);
    for (const char* where : {"Name < 'abcdefghijklmn\xC3\xA9'", "Name < 'abcdefgh\xC3\xA9'"})
        EXPECT_EQ(countItems(where), 1) << where;
}

TEST_F(TableLayer, AnOrderByColumnPositionOrdersByThatColumn) {
    for (const char* name : {"a", "c", "b"}) ASSERT_EQ(insertItem(name), 0);
    const struct {
        const char* order;
        const char* names;
    } cases[] = {{"6 DESC", "cba"},         {"6 DESC, 1", "cba"},       {"Name DESC", "cba"},
                 {"Id * 0, 6 DESC", "cba"}, {"Id * 0, 1 DESC", "bca"}};  // a bound value before the position
    for (const auto& c : cases) {
        ItemTable list;
        list.setOrderBy(c.order);
        std::string names;
        int state = 0;
        while (getNextRow(list, &state, -1, 0) == 0) names += list.row.Name;
        EXPECT_EQ(names, c.names) << c.order;
    }
}

// A binding with the texts of its class, as the row model makes them, whose own order is used
// unless another is set.
struct ClassOrderedItems : ItemTable {
    struct Texts : ClassTexts {
        Texts(const char* columns, const char* order) : ClassTexts("Item", columns, order, itemDesc()) {}
    };
    explicit ClassOrderedItems(const Texts& texts) {
        m_columnList = texts.columns;
        useClassTexts(texts);
    }
};

// The class's order is made once when it holds no literal; either way rows come in that order,
// ties in the order they were inserted (or newest first).
TEST_F(TableLayer, AClassOrderOrdersItsReadsWithTheRowsTieBreak) {
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(insertItem(name), 0);
    const struct {
        const char* order;
        bool newestFirst;
        const char* names;
    } cases[] = {
        {"[Name] DESC", false, "cba"},
        {"Count", false, "abc"},
        {"Count", true, "cba"},
        {"CASE WHEN Name = 'b' THEN 0 ELSE 1 END, Id", false, "bac"},
    };
    // A class's texts last as long as the class (their address stands for them): every case's
    // stay until the end.
    std::list<ClassOrderedItems::Texts> classes;
    for (const auto& c : cases) {
        const auto& texts = classes.emplace_back("Id, Count, Size, Ratio, Stamp, Name, Label, Note", c.order);
        for (int round = 0; round < 2; ++round) {  // the second from the planned statement
            ClassOrderedItems list(texts);
            if (c.newestFirst) list.setLastInsertedFirst();
            std::string names;
            int state = 0;
            while (getNextRow(list, &state, -1, 0) == 0) names += list.row.Name;
            EXPECT_EQ(names, c.names) << c.order;

            ClassOrderedItems first(texts);
            if (c.newestFirst) first.setLastInsertedFirst();
            first.setWhere("Name <> 'x'");
            ASSERT_EQ(getOneRow(first, false, -1, 0), 0);
            EXPECT_EQ(first.row.Name[0], c.names[0]) << c.order;
        }
    }
}

TEST_F(TableLayer, ListReadsCountAndFetchUntilNoData) {
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(insertItem(name), 0);
    ItemTable list;
    list.setWhere("Name <> 'b'");
    ASSERT_EQ(list.openSelection(), 0);
    int rc = -1;
    EXPECT_EQ(list.countRows(rc), 2);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(list.fetchNext(), 0);
    EXPECT_STREQ(list.row.Name, "a");
    ASSERT_EQ(list.fetchNext(), 0);
    EXPECT_STREQ(list.row.Name, "c");
    EXPECT_EQ(list.fetchNext(), db::kNoData);
    list.closeCursor();

    ItemTable top;
    top.setTop(1);
    EXPECT_EQ(top.countRows(rc), 1) << top.getErrorStr(rc);
}

TEST_F(TableLayer, WholeRowUpdateAddressesTheKeyAndNeedsOne) {
    int id = 0;
    ASSERT_EQ(insertItem("before", nullptr, &id), 0);
    ASSERT_EQ(insertItem("bystander"), 0);
    ItemTable update;
    update.row.Id = id;
    std::strcpy(update.row.Name, "after");
    update.row.Count = 5;
    ASSERT_EQ(update.rowUpdate(nullptr), 0);
    EXPECT_EQ(countItems("Name = 'after' AND Count = 5"), 1);
    EXPECT_EQ(countItems("Name = 'bystander'"), 1);

    update.row.Id = 999;
    EXPECT_EQ(update.rowUpdate(nullptr), db::kNoData);

    // A table without a key is never overwritten whole.
    static const db::ColumnDesc columns[] = {{"Value", db::ColumnType::Int, 0, 0}};
    static const db::TableDesc keyless{"Keyless", 0, db::ObjectKind::Table, columns, {}, "", sizeof(int)};
    ASSERT_EQ(db::createTable(keyless), 0);
    struct KeylessTable : DBtable {
        int value = 3;
        KeylessTable() : DBtable("Keyless", 0, nullptr) { describe(keyless, &value); }
    } table;
    EXPECT_EQ(table.rowUpdate(nullptr), db::kNoKeyForUpdate);
}

// A statement is prepared once per shape of its texts; every text of one shape still runs with
// its own values.
TEST_F(TableLayer, TextsOfOneShapeRunWithTheirOwnValues) {
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(insertItem(name), 0);
    for (int id = 1; id <= 3; ++id)
        ASSERT_EQ(db::executeSql("UPDATE Item SET Count = " + std::to_string(40 - id * 10) + ", Stamp = '2024-01-0" +
                                 std::to_string(id) + " 00:00:00.000' WHERE Id = " + std::to_string(id)),
                  0);
    const struct {
        const char* where;
        int rows;
    } cases[] = {
        {"Name = 'a'", 1},          {"Name = N'zz'", 0},         {"Count >= 20", 2},
        {"Count >= 30", 1},         {"Count >= 15.5", 2},        {"Count >= 0x1E", 1},
        {"Count >= 0x0A", 3},       {"Stamp >= '2024/1/2 0:0:0'", 2}, {"Stamp >= '2024/1/3 0:0:0'", 1},
        {"Name IN ('a', 'c')", 2},  {"Name IN ('b', 'x')", 1},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) EXPECT_EQ(countItems(c.where), c.rows) << c.where << " round " << round;

    // A list too long to bind runs with its values in the text: still each text its own.
    std::string zeros;
    for (std::size_t i = 0; i < db::sql::kMaxParameters; ++i) zeros += "0, ";
    EXPECT_EQ(countItems(("Id IN (" + zeros + "1, 0)").c_str()), 1);
    EXPECT_EQ(countItems(("Id IN (" + zeros + "2, 3)").c_str()), 2);

    ItemTable update;
    update.setWhere("Name = 'b'");
    ASSERT_EQ(update.rowUpdate("Count = 7"), 0);
    update.setWhere("Name = 'c'");
    ASSERT_EQ(update.rowUpdate("Count = 8"), 0);
    EXPECT_EQ(countItems("Count = 7 AND Name = 'b'"), 1);
    EXPECT_EQ(countItems("Count = 8 AND Name = 'c'"), 1);
}

// A selection still open keeps the text it was opened with while reads of the same shape
// run with other texts, before and after it closes.
TEST_F(TableLayer, OpenSelectionsOfOneShapeKeepTheirOwnTexts) {
    for (const char* name : {"a", "a", "a", "b", "b"}) ASSERT_EQ(insertItem(name), 0);
    ItemTable outer;
    outer.setWhere("Name = N'a'");
    int state = 0;
    int rows = 0;
    while (getNextRow(outer, &state, -1, 0) == 0) {
        ++rows;
        EXPECT_STREQ(outer.getDataPtr()->Name, "a");
        EXPECT_EQ(countItems("Name = N'b'"), 2);
        ItemTable inner;
        inner.setWhere("Name = N'b'");
        ASSERT_EQ(getOneRow(inner, false, -1, 0), 0);
        EXPECT_STREQ(inner.getDataPtr()->Name, "b");
    }
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(countItems("Name = N'zz'"), 0);
}

TEST_F(TableLayer, APercentInAReadyTextIsACharacterAndFormatsDoubleQuotes) {
    ASSERT_EQ(insertItem("50%d'x"), 0);
    ItemTable ready;
    ready.setWhere("Name = '50%d''x'");
    ASSERT_EQ(getOneRow(ready, false, -1, 0), 0);

    ItemTable formatted;
    formatted.setWhere("Name = '%s' AND Id > %d", "50%d'x", 0);
    ASSERT_EQ(getOneRow(formatted, false, -1, 0), 0);

    ItemTable injected;
    injected.setWhere("Name = '%s'", "x' OR '1'='1");
    EXPECT_EQ(getOneRow(injected, false, -1, 0), db::kNoData);
}

TEST_F(TableLayer, ACutTextIsNeverRun) {
    ASSERT_EQ(insertItem("a"), 0);
    char buffer[32] = "Name = 'a";  // what a cut format left behind
    db::markCutText(buffer);
    ItemTable remove;
    remove.setWhere(buffer);
    EXPECT_EQ(remove.rowDelete(), db::kTextCut);
    EXPECT_EQ(countItems(), 1);
    db::clearCutText(buffer);
}

TEST_F(TableLayer, TheSeamFailsTheChosenStatements) {
    for (const char* name : {"a", "b", "c", "d", "e"}) ASSERT_EQ(insertItem(name), 0);
    db::injectFailure("Item", 1105, {.operations = db::Op::Fetch, .passFirst = 2});
    ItemTable list;
    int state = 0;
    EXPECT_EQ(getNextRow(list, &state, -1, 0), 0);
    EXPECT_EQ(getNextRow(list, &state, -1, 0), 0);
    EXPECT_EQ(getNextRow(list, &state, -1, 0), 1105);
    EXPECT_EQ(insertItem("f"), 0) << "only fetches were chosen";

    db::watchStatements(true);
    db::clearInjectedFailures();
    EXPECT_EQ(insertItem("g"), 0);
    EXPECT_TRUE(db::watchedStatements().empty()) << "clearing the seam also stops watching";
}

TEST_F(TableLayer, AKeyBesideTheSerialColumnIsUnique) {
    static const db::ColumnDesc columns[] = {{"Id", db::ColumnType::Int, 0, 0}, {"Name", db::ColumnType::Text, 16, 4}};
    static const char* const keys[] = {"Name"};
    static const db::TableDesc named{"Named", 0, db::ObjectKind::Table, columns, keys, "Id", 20};
    ASSERT_EQ(db::createTable(named), 0);
    ASSERT_EQ(db::executeSql("INSERT INTO Named (Name) VALUES ('a')"), 0);
    EXPECT_EQ(db::executeSql("INSERT INTO Named (Name) VALUES ('a')"), db::kDuplicateKey);
}

const db::TableDesc& historyTable() {
    static const db::ColumnDesc columns[] = {{"Value", db::ColumnType::Int, 0, 0}};
    static const db::TableDesc history{"DriveLog", 5, db::ObjectKind::Table, columns, {}, "", sizeof(int)};
    return history;
}

TEST_F(TableLayer, HistoryTablesLiveInTheAttachedFileOnTheEmbeddedDatabase) {
    if (onServerBackend()) GTEST_SKIP() << "the server keeps history tables in its one database";
    ASSERT_EQ(db::createTable(historyTable()), 0);
    ASSERT_EQ(db::executeSql("INSERT INTO DriveLog (Value) VALUES (1)"), 0);  // bare name resolves
    EXPECT_EQ(db::executeSql("SELECT * FROM history.DriveLog"), 0);
    EXPECT_EQ(db::executeSql("SELECT * FROM main.DriveLog"), db::kDatabaseErrorBase + 1);
}

TEST_F(TableLayer, HistoryTablesResolveByBareNameOnTheServer) {
    if (!onServerBackend()) GTEST_SKIP() << "the embedded database's history tables are the attached file's";
    ASSERT_EQ(db::createTable(historyTable()), 0);
    ASSERT_EQ(db::executeSql("INSERT INTO DriveLog (Value) VALUES (1)"), 0);
    EXPECT_EQ(db::executeSql("UPDATE DriveLog SET Value = 2 WHERE Value = 1"), 0);
    EXPECT_EQ(db::executeSql("DELETE FROM DriveLog WHERE Value = 2"), 0);
}

}  // namespace
}  // namespace mmdb::test

namespace mmdb::test {
namespace {

TEST(TimeText, IsCanonicalOnBothSidesOf1970) {
    using namespace std::chrono;
    EXPECT_EQ(db::timeText(system_clock::time_point(milliseconds(1'700'000'000'250))), "2023-11-14 22:13:20.250");
    EXPECT_EQ(db::timeText(system_clock::time_point(milliseconds(-250))), "1969-12-31 23:59:59.750");
    tagTIMESTAMP_STRUCT stamp;
    ASSERT_TRUE(db::parseTimeText("1969-12-31 23:59:59.750", stamp));
    EXPECT_EQ(stamp.fraction, 750u);
}

}  // namespace
}  // namespace mmdb::test
