// Every declared table, procedure and cursor, checked against the embedded database: its DDL
// creates, and a row with every column set goes in and comes back unchanged; records copy deeply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>
#include <string>

#include "Db/RowModel/Catalogue.h"
#include "Db/RowModel/ZKDBRowBase.h"
#include "Platform/DB/RowCodec.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/TimeStamp.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

using rowmodel::CatalogueEntry;

// Gives every column of a record a value of its own (a text with a quote and a percent sign,
// a time stamp with milliseconds, 64-bit values beyond 32 bits).
void fillEveryColumn(const db::TableDesc& desc, void* row) {
    // Counts every column from 1, including a skipped serial column, so each value depends on its
    // position: the third column, if Int, gets 1003.
    int n = 0;
    for (const db::ColumnDesc& column : desc.columns) {
        ++n;
        char* field = static_cast<char*>(row) + column.offset;
        // The serial column is left alone for the database to assign; the round-trip comparison
        // skips it too.
        if (desc.hasSerial() && std::strcmp(column.name, desc.serialColumn) == 0) continue;
        switch (column.type) {
            case db::ColumnType::Int: *reinterpret_cast<int*>(field) = 1000 + n; break;
            case db::ColumnType::BigInt:
            // For the first column this is 1099511627777, a value that only fits in 64 bits.
            case db::ColumnType::Time64: *reinterpret_cast<long long*>(field) = (1LL << 40) + n; break;
            case db::ColumnType::Float: *reinterpret_cast<float*>(field) = 1.5f + static_cast<float>(n); break;
            case db::ColumnType::Timestamp:
                *reinterpret_cast<tagTIMESTAMP_STRUCT*>(field) = {2026, 12, 13, 10, 20, 30, static_cast<std::uint32_t>(n)};
                break;
            case db::ColumnType::Text:
            case db::ColumnType::UnicodeText: {
                // For column 2 this is "v'2%d" followed by 300 'x', 305 characters, so a
                // fixed-width column gets the text cut.
                const std::string text = "v'" + std::to_string(n) + "%d" + std::string(300, 'x');
                // Width 0 marks a column the record keeps as a heap pointer: the old buffer is
                // released with delete[] (a no-op on null) and the full text is copied into a new
                // one.
                if (column.width == 0) {
                    char*& owned = *reinterpret_cast<char**>(field);
                    delete[] owned;
                    owned = new char[text.size() + 1];
                    std::memcpy(owned, text.c_str(), text.size() + 1);
                } else {
                    // A fixed-width column takes at most width - 1 characters and a terminator;
                    // with width 64, 63 characters are kept.
                    const std::size_t n2 = std::min<std::size_t>(text.size(), static_cast<std::size_t>(column.width) - 1);
                    std::memcpy(field, text.data(), n2);
                    field[n2] = '\0';
                }
                break;
            }
        }
    }
}

// Compares column by column through db::fieldValue and names table.column in any failure;
// skipSerial drops the value the database assigned on insert.
void expectSameColumns(const db::TableDesc& desc, const void* expected, const void* actual, bool skipSerial) {
    for (const db::ColumnDesc& column : desc.columns) {
        if (skipSerial && desc.hasSerial() && std::strcmp(column.name, desc.serialColumn) == 0) continue;
        EXPECT_EQ(db::fieldValue(column, expected), db::fieldValue(column, actual)) << desc.name << "." << column.name;
    }
}

// Parameterised over every catalogue entry; EveryTable narrows this to tables only.
class EveryDeclaration : public TestDatabase, public ::testing::WithParamInterface<CatalogueEntry> {};
class EveryTable : public EveryDeclaration {};

// Only entries of kind Table get the create-and-insert test; procedures and cursors take part in
// the schema and copy tests alone.
std::vector<CatalogueEntry> tablesOnly() {
    std::vector<CatalogueEntry> tables;
    for (const CatalogueEntry& entry : rowmodel::catalogue())
        if (entry.desc->kind == db::ObjectKind::Table) tables.push_back(entry);
    return tables;
}

// Uses the class name as the test name suffix, so googletest requires each one to be unique and
// made only of letters, digits and underscores.
std::string nameOf(const ::testing::TestParamInfo<CatalogueEntry>& info) { return info.param.className; }

TEST_P(EveryDeclaration, SchemaMatchesTheRecord) {
    const CatalogueEntry& entry = GetParam();
    auto schema = entry.newSchema();
    EXPECT_EQ(schema->getColumnCount(), static_cast<int>(entry.desc->columns.size()));
    EXPECT_EQ(schema->getStructDef().find('x'), std::string::npos);
    EXPECT_EQ(schema->getHeaderType(), static_cast<int>(entry.desc->kind));
    const std::string text = entry.structSchema;
    // The struct schema text carries one '|' per column, so three columns give three bars.
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '|')), entry.desc->columns.size());
}

TEST_P(EveryTable, ARowWithEveryColumnSetRoundTrips) {
    const CatalogueEntry& entry = GetParam();
    // The generated DDL is printed when the table cannot be created.
    ASSERT_EQ(db::createTable(*entry.desc), 0) << db::tableDdl(*entry.desc);

    auto record = entry.newRecord();
    fillEveryColumn(*entry.desc, record.get());
    {
        // The insert binding lives only inside this block and is destroyed before the read binding
        // is made.
        auto insert = entry.newBinding(nullptr);
        // Copies the filled record into the binding's own row before inserting it.
        entry.assignRecord(entry.boundRow(*insert), record.get());
        ASSERT_EQ(insert->rowInsert(true), 0) << insert->getErrorStr(0);
    }
    auto read = entry.newBinding(nullptr);
    // A new binding fetches the one row back; every column but the serial must match what went in.
    ASSERT_EQ(getOneRow(*read, false, -1, 0), 0);
    expectSameColumns(*entry.desc, record.get(), entry.boundRow(*read), /*skipSerial=*/true);
}

TEST_P(EveryDeclaration, RecordsCopyDeeply) {
    const CatalogueEntry& entry = GetParam();
    auto original = entry.newRecord();
    fillEveryColumn(*entry.desc, original.get());
    auto copy = entry.newRecord();
    // Copies into a separate record, which is compared with the original before the original is
    // released.
    entry.assignRecord(copy.get(), original.get());
    expectSameColumns(*entry.desc, original.get(), copy.get(), false);
    original.reset();  // the copy shares nothing with it (ASan would see a use after free)
    // Copying the copy after the original is gone shows the copy's text buffers are its own.
    auto again = entry.newRecord();
    entry.assignRecord(again.get(), copy.get());
    expectSameColumns(*entry.desc, copy.get(), again.get(), false);
}

// Each catalogue entry becomes one instance of every EveryDeclaration test.
INSTANTIATE_TEST_SUITE_P(Catalogue, EveryDeclaration,
                         ::testing::ValuesIn(rowmodel::catalogue().begin(), rowmodel::catalogue().end()), nameOf);
// tablesOnly() runs once here, when the instances are registered.
INSTANTIATE_TEST_SUITE_P(Catalogue, EveryTable, ::testing::ValuesIn(tablesOnly()), nameOf);

}  // namespace
}  // namespace mmdb::test

namespace mmdb::rowmodel {
// Test names and failure messages show the object's name, not the entry's bytes.
void PrintTo(const CatalogueEntry& entry, std::ostream* out) { *out << entry.className; }
}  // namespace mmdb::rowmodel
