/*
 * Checks the schema objects (the _t2 classes) that describe a declared row: table name, header
 * kind, serial column, primary-key WHERE text, struct definition text, column value objects,
 * foreign-key maps, traits texts and the table description, plus the compile-time index-list
 * check. Real tables and the small test declarations are both built directly. Names, keys and
 * texts are static per class: the first object fills them and later objects share them. Each
 * object owns its own column value objects. One test races eight threads on a first construction
 * to show the statics are filled once.
 */
#include <gtest/gtest.h>

#include <latch>
#include <map>
#include <string>
#include <set>
#include <thread>
#include <vector>

#include "Db/RowModel/ZKDBPrimitiveType.h"
#include "Db/Tbl/APP_Application.h"
#include "Db/Tbl/ArchVMAAppAFLink.h"
#include "Db/Tbl/IdxSIDBStore.h"
#include "Db/Tbl/MMHybridCloudMapping.h"
#include "Db/Tbl/SMMountMap.h"
#include "tests/rowmodel/TestDeclarations.h"

namespace {

// Number of static column names of a schema class (getColumnName_t2 answers null past the end).
int staticColumnCount(const ZKDBRowBase& schema) {
    // Probes positions 0, 1, 2… so the count is the first position without a name; for
    // IdxSIDBStore that is 39, the same as getColumnCount.
    int n = 0;
    while (schema.getColumnName_t2(n) != nullptr) ++n;
    return n;
}

TEST(SchemaTest, IdxSIDBStoreDescribesItsRow) {
    IdxSIDBStore_t2 schema;
    EXPECT_TRUE(schema.isSchema());
    EXPECT_EQ(schema.getTableName(), "IdxSIDBStore");
    // Header kind 1 is what every table case below reports; the procedure reports 2 and the cursor
    // 3.
    EXPECT_EQ(schema.getHeaderType(), 1);
    // SIDBStoreId, column 0, is the serial column, matching serialOffset 0 in the traits.
    EXPECT_EQ(schema.getSerialColNum(), 0);
    EXPECT_EQ(schema.getPrimaryWhere(), "SIDBStoreId = ?");
    // One entry per column, each ending in "|": a letter plus a width for fixed texts, where 1025
    // holds 1024 characters and a terminator. Position 36 (FullTime, declared x and a Time64 in
    // the table description) shows b, the same rewrite fillForTime performs.
    EXPECT_EQ(schema.getStructDef(),
              "i|u1025|u1025|i|i|i|i|b|b|b|i|i|b|b|i|i|i|i|i|i|s1025|i|i|i|i|i|i|i|i|i|b|b|i|i|b|i|b|i|b|");
    ASSERT_EQ(schema.getColumnCount(), 39u);
    EXPECT_EQ(staticColumnCount(schema), 39);
    EXPECT_EQ(schema.getColumnName(38), "LastQuickDDBVerificationTime");
    EXPECT_TRUE(schema.getForeignKeyMap().empty());

    // Value objects by letter: texts for 2, 3 and 21; 64-bit for the b and x columns.
    const auto data = schema.getData();
    // getData counts from zero, so data[1] and data[20] are the second and twenty-first columns of
    // the comment above. Type 6 is the text value, 4 the 64-bit one and 1 the integer, as
    // ValueTypesTest pairs them.
    EXPECT_EQ(data[1]->getDataType(), 6);
    EXPECT_EQ(data[20]->getDataType(), 6);
    EXPECT_EQ(data[7]->getDataType(), 4);
    EXPECT_EQ(data[36]->getDataType(), 4);
    EXPECT_EQ(data[0]->getDataType(), 1);
    // Looking a column up by name reaches the same owned object as its position in getData.
    EXPECT_EQ(schema.getColumn("SIDBSnapPath"), data[20]);
}

// One row of the parameterised table: a label for the test name, a factory returning the schema
// behind its base, the expected WHERE text, the serial column position (-1 for none) and the
// header kind.
struct KeyCase {
    const char* what;
    std::unique_ptr<ZKDBRowBase> (*make)();
    const char* where;
    int serialColNum;
    int headerType;
};

// gtest prints a parameter through PrintTo when one is found, so failures show the label instead
// of raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

// Gives each case a plain function pointer, so the case rows stay simple aggregates.
template <class T>
std::unique_ptr<ZKDBRowBase> make() { return std::make_unique<T>(); }

class SchemaKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SchemaKeys, WhereSerialKindAndKeyData) {
    const KeyCase& c = GetParam();
    const auto schema = c.make();
    EXPECT_EQ(schema->getPrimaryWhere(), c.where);
    EXPECT_EQ(schema->getSerialColNum(), c.serialColNum);
    EXPECT_EQ(schema->getHeaderType(), c.headerType);
    // No struct text keeps an x, even for TestLoose, whose declared text has one.
    EXPECT_EQ(schema->getStructDef().find('x'), std::string::npos);

    // getPrimaryData gives one value object per key, in key order, each the object getColumn finds
    // under that key's name. With no keys, both lists are empty and the loop does not run.
    const auto keyData = schema->getPrimaryData();
    // getPrimaryKeys is reached through SchemaObject, which the cast assumes every schema here
    // derives from.
    const auto& keys = static_cast<mmdb::rowmodel::SchemaObject&>(*schema).getPrimaryKeys();
    ASSERT_EQ(keyData.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keyData[i], schema->getColumn(keys[i])) << keys[i];
}

// With three keys, the clauses are joined as "?AND" with no space before AND. TestSerialOnly's
// RowId is column 1, so its serial position is 1 while its WHERE text stays empty.
INSTANTIATE_TEST_SUITE_P(Cases, SchemaKeys, ::testing::Values(
    KeyCase{"three keys", &make<TestLink_t2>, "CopyId = ?AND SIDBStoreId = ?AND TarrovinId = ?", -1, 1},
    KeyCase{"no key, no serial", &make<TestLoose_t2>, "", -1, 1},
    KeyCase{"serial last", &make<TestSerialOnly_t2>, "", 1, 1},
    KeyCase{"procedure", &make<TestProc_t2>, "", -1, 2},
    KeyCase{"cursor", &make<TestCur_t2>, "", -1, 3}),
    [](const auto& info) {
        // gtest allows only letters, digits and underscores in parameter names, so "three keys"
        // becomes "three_keys". The cast keeps isalnum defined for bytes above 127.
        std::string name = info.param.what;
        for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The map is keyed by referenced table, and each entry maps local column to referenced column, so
// both IdxSIDBStore keys share one inner map.
TEST(SchemaTest, ForeignKeysGroupedByReferencedTable) {
    TestLink_t2 schema;
    const ZKDBRowBase::ForeignKeyMap expected = {
        {"archGroupCopy", {{"CopyId", "id"}}},
        {"IdxSIDBStore", {{"SIDBStoreId", "SIDBStoreId"}, {"TarrovinId", "TarrovinId"}}}};
    EXPECT_EQ(schema.getForeignKeyMap(), expected);
}

TEST(SchemaTest, ALaterKeyIntoTheSameTableReplacesTheEarlierOne) {
    // Two keys into archFile sharing tarrovinId: the child's key stays.
    ArchVMAAppAFLink_t2 link;
    // Exactly the two columns of the surviving key are expected; nothing of the replaced key is
    // merged into the entry.
    EXPECT_EQ(link.getForeignKeyMap().at("archFile"),
              (std::map<std::string, std::string>{{"childAFId", "id"}, {"tarrovinId", "tarrovinId"}}));
    // Two one-column keys into archGroup: the log policy's stays.
    APP_Application_t2 application;
    EXPECT_EQ(application.getForeignKeyMap().at("archGroup"), (std::map<std::string, std::string>{{"logArchGrpID", "id"}}));
    // Five referenced tables remain once the replaced keys are gone.
    EXPECT_EQ(application.getForeignKeyMap().size(), 5u);
}

TEST(SchemaTest, KeysDeclaredWithThePreviousAreHeldTogether) {
    using Map = std::map<std::string, std::string>;
    MMHybridCloudMapping_t2 mapping;
    // Two local columns point at the same referenced column, and both stay in one inner map
    // instead of the later replacing the earlier.
    EXPECT_EQ(mapping.getForeignKeyMap(), (ZKDBRowBase::ForeignKeyMap{
                                              {"MMLibrary", Map{{"cloudLibId", "LibraryId"}, {"diskLibId", "LibraryId"}}}}));
    SMMountMap_t2 mount;
    EXPECT_EQ(mount.getForeignKeyMap().at("SMMetaData"),
              (Map{{"MetaDataId", "MetaDataId"}, {"MountMetaDataId", "MetaDataId"}}));
    EXPECT_EQ(mount.getForeignKeyMap().size(), 6u);
}

// An index list names columns of its table; the insertion order (rowid) may only end one.
namespace index_lists {
using mmdb::rowmodel::ColumnDecl;
using mmdb::rowmodel::indexesAreColumns;
// Two declared columns are enough to exercise every rule of indexesAreColumns.
constexpr ColumnDecl kColumns[] = {{"DriveId", 'i', 0, 4}, {"StateChangeTime", 't', 0, 4}};
// rowid may close a list that already names a column.
constexpr const char* kGood[] = {"DriveId", "DriveId, StateChangeTime, rowid"};
constexpr const char* kUnknown[] = {"DriveId, Nowhere"};
constexpr const char* kRowidAlone[] = {"rowid"};
constexpr const char* kRowidFirst[] = {"rowid, DriveId"};
// These run in a constant expression, so a bad index list stops the build instead of failing at
// run time.
static_assert(indexesAreColumns(kColumns, kGood));
static_assert(!indexesAreColumns(kColumns, kUnknown));
// rowid alone and rowid first are both refused: it may only follow at least one real column.
static_assert(!indexesAreColumns(kColumns, kRowidAlone));
static_assert(!indexesAreColumns(kColumns, kRowidFirst));
}  // namespace index_lists

// The statics are filled by the first object and shared. Column value objects are made per object.
TEST(SchemaTest, SecondObjectSharesStaticsButOwnsItsColumns) {
    TestLink_t2 first;
    TestLink_t2 second;
    // Four names, not eight, shows the second construction did not append its columns again.
    EXPECT_EQ(staticColumnCount(second), 4) << "statics filled once, not appended again";
    EXPECT_EQ(&TestLink_t2::statics(), &TestLink_t2::statics());
    const auto a = first.getData();
    const auto b = second.getData();
    ASSERT_EQ(a.size(), b.size());
    // Each position holds a different object in each schema, and repeated getData calls on one
    // object return the same pointers.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NE(a[i], b[i]);
    EXPECT_EQ(first.getData(), a) << "getData hands out the same owned objects";
}

// The first assertion holds only while no earlier test has built a TestRace_t2, which is why that
// table is kept for this test alone.
TEST(SchemaTest, FirstObjectsBuiltByManyThreadsFillStaticsOnce) {
    ASSERT_FALSE(TestRace_t2::statics().s_isInitialized.load());
    constexpr int kThreads = 8;
    // All eight threads wait on the latch and start constructing together, so several may reach
    // the first fill at once.
    std::latch start(kThreads);
    std::vector<std::unique_ptr<TestRace_t2>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            made[t] = std::make_unique<TestRace_t2>();
        });
    for (auto& thread : threads) thread.join();

    for (const auto& schema : made) {
        // Three names, one foreign key and one struct text in every object means the fill ran once
        // and no thread saw a half-filled state.
        EXPECT_EQ(staticColumnCount(*schema), 3);
        EXPECT_EQ(schema->getTableName(), "TestRace");
        EXPECT_EQ(schema->getStructDef(), "i|b|u17|");
        EXPECT_EQ(schema->getForeignKeyMap().size(), 1u);
        EXPECT_EQ(schema->getSerialColNum(), 0);
    }
}

// The procedure schema shows the base defaults: no foreign keys, and an assignment that returns
// itself without copying.
TEST(SchemaTest, ColumnNamesByPositionAndBaseDefaults) {
    TestProc_t2 schema;
    EXPECT_EQ(schema.getColumnName(1), "o_Name");
    // Position 2 is past the procedure's two columns, so the static lookup answers null.
    EXPECT_EQ(schema.getColumnName_t2(2), nullptr);
    EXPECT_FALSE(schema.searchForeignKey("anything"));
    TestProc_t2 other;
    ZKDBRowBase& base = schema;
    // The objects stay distinct after the assignment, since it copies no column values.
    EXPECT_EQ(&(base = other), &schema) << "copies nothing, answers itself";
    EXPECT_NE(schema.getData()[0], other.getData()[0]);
    // fillForTime turns each x into b and keeps any width, so x12 becomes b12.
    EXPECT_EQ(ZKDBRowBase::fillForTime("x|i|x12|b|"), "b|i|b12|b|");
}

// The traits are compile-time texts produced from a declaration, checked here for a real table,
// the test tables, a procedure and a cursor.
TEST(DeclarationTest, TraitsGiveTheBindingItsTexts) {
    using T = IdxSIDBStore_traits;
    EXPECT_STREQ(T::description, "Table IdxSIDBStore");
    EXPECT_STREQ(T::version, "1.44.2.10");
    EXPECT_STREQ(T::orderText, "SIDBStoreId");
    EXPECT_STREQ(T::serialColumn, "SIDBStoreId");
    // The serial offset is the serial column's position, or -1 when the table has none (TestLoose
    // below).
    EXPECT_EQ(T::serialOffset, 0);
    EXPECT_STREQ(T::headerSource, "Db/Tbl/IdxSIDBStore");
    EXPECT_EQ(std::string(T::columnList).rfind("SIDBStoreId, SIDBStoreName, SIDBStoreAliasName, TarrovinId", 0), 0u);

    // The order text joins the key columns with ", ". Without keys it falls back to the serial
    // column, and with neither it is empty.
    EXPECT_STREQ(TestLink_traits::orderText, "CopyId, SIDBStoreId, TarrovinId");
    EXPECT_STREQ(TestSerialOnly_traits::orderText, "RowId") << "no key: order by the serial column";
    EXPECT_STREQ(TestLoose_traits::orderText, "") << "neither key nor serial";
    EXPECT_STREQ(TestLoose_traits::headerSource, "HistoryDB/Tbl/TestLoose");
    EXPECT_EQ(TestLoose_traits::serialOffset, -1);

    EXPECT_STREQ(TestProc_traits::description, "Procedure TestProc");
    EXPECT_EQ(TestProc_traits::serialColumn, nullptr);
    EXPECT_EQ(TestProc_traits::orderText, nullptr);
    // A procedure has no serial or order text, and its version code is passed through exactly as
    // declared.
    EXPECT_STREQ(TestProc_traits::versionCode, "00010022000200110000");
    // Each input letter gives one placeholder: i becomes %d, b %lld, u N'%8' and s '%s', joined by
    // commas.
    EXPECT_STREQ(TestProc_traits::inputFormat, "%d,%lld,N'%8','%s'");
    ASSERT_EQ(TestProc_traits::inputs.size(), 4u);
    EXPECT_EQ(TestProc_traits::inputs[2].kind, mmdb::rowmodel::InputKind::UnicodeText);
    EXPECT_STREQ(TestCur_traits::description, "Cursor TestCur");
    EXPECT_STREQ(TestCur_traits::inputFormat, "'%s'");
    EXPECT_STREQ(TestCur_traits::columnList, "isValid");

    // Old-layer room: 14 for one integer, 29 for two, 41 for "%d,%lld", text length + 5 for N'%8'.
    using mmdb::rowmodel::InputKind;
    using mmdb::rowmodel::inputRoom;
    // One byte is added per comma between inputs: 14 + 14 + 1 = 29, and 14 + 26 + 1 = 41, so a
    // BigInt takes 26.
    EXPECT_EQ(2 * inputRoom(InputKind::Int) + 1, 29u);
    EXPECT_EQ(inputRoom(InputKind::Int) + inputRoom(InputKind::BigInt) + 1, 41u);
    // A Unicode text needs one byte more than a plain one for the N prefix: 10 + 5 against 10 + 4.
    EXPECT_EQ(inputRoom(InputKind::UnicodeText, 10), 15u);
    EXPECT_EQ(inputRoom(InputKind::Text, 10), 14u);
}

// The table description is what the database layer binds with, so its sizes and offsets must match
// the record struct.
TEST(DeclarationTest, TableDescriptionMatchesTheRecordLayout) {
    const mmdb::db::TableDesc& desc = IdxSIDBStore_t2::tableDesc();
    EXPECT_STREQ(desc.name, "IdxSIDBStore");
    EXPECT_EQ(desc.kind, mmdb::db::ObjectKind::Table);
    EXPECT_TRUE(desc.hasSerial());
    // recordSize and every offset come from the struct itself, so the binding writes each column
    // into its own field.
    EXPECT_EQ(desc.recordSize, sizeof(IdxSIDBStore_t));
    ASSERT_EQ(desc.columns.size(), 39u);
    ASSERT_EQ(desc.keys.size(), 1u);
    EXPECT_STREQ(desc.keys[0], "SIDBStoreId");

    const auto& name = desc.columns[1];
    EXPECT_EQ(name.type, mmdb::db::ColumnType::UnicodeText);
    EXPECT_EQ(name.width, 1025);
    EXPECT_EQ(name.offset, offsetof(IdxSIDBStore_t, SIDBStoreName));
    // The description keeps Time64 for FullTime although the struct text shows b there.
    EXPECT_EQ(desc.columns[36].type, mmdb::db::ColumnType::Time64) << "FullTime keeps its x";
    EXPECT_EQ(desc.columns[38].offset, offsetof(IdxSIDBStore_t, LastQuickDDBVerificationTime));

    const mmdb::db::TableDesc& loose = TestLoose_t2::tableDesc();
    // TestLoose was declared with database 5.
    EXPECT_EQ(loose.database, 5);
    EXPECT_FALSE(loose.hasSerial());
    EXPECT_TRUE(loose.keys.empty());
    // An s column declared with width 0 is an owned, separately allocated text, so its description
    // width is 0.
    EXPECT_EQ(loose.columns[5].width, 0) << "owned text";
    EXPECT_EQ(loose.columns[0].type, mmdb::db::ColumnType::Timestamp);
}

}  // namespace
