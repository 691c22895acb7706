// Entity properties: insert-or-update by typed setter and whole record, the installation domain
// ignored when finding rows, names handled alike everywhere, long and absent text values.
#include <cstring>
#include <functional>
#include <string>

#include "MediaManager/DBInterface/MMEntityPropDB.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/ReturnCodes.h"
#include "tests/bookkeeping/BookkeepingFixture.h"

namespace mmdb::test {
namespace {

// Each test starts with an empty MMEntityProp table; rows are read with TarrovinId 2 and counted
// through getEntityPropList.
class EntityProps : public BookkeepingTest {
protected:
    void SetUp() override {
        BookkeepingTest::SetUp();
        createTables({&MMEntityProp_t2::tableDesc()});
    }

    int rowCount() {
        MMEntityProp_t* list = nullptr;
        int count = -1;
        EXPECT_EQ(props.getEntityPropList(list, count, nullptr), 0);
        props.DeleteList(list, __FILE__, __LINE__);
        return count;
    }

    MMEntityProp_t read(int entityId, int entityType, const char* name) {
        MMEntityProp_t row;
        EXPECT_EQ(props.getValue(entityId, entityType, name, row, nullptr, 2), 0) << name;
        return row;
    }

    MMEntityPropDB props{logger};
};

// The first setIntValue inserts a row of type 1 with created and modified at kNow and TarrovinId
// 2. A second call 30 seconds later changes only intVal and modified, leaving one row. A long long
// property is stored as type 2 and keeps 1 << 40, a value needing more than 32 bits.
TEST_F(EntityProps, IntegerPropertyIsInsertedThenOnlyItsValueAndTimeChange) {
    ASSERT_EQ(props.setIntValue(11, 8, "DeviceClientGroup", 4, nullptr, 2), 0);
    MMEntityProp_t row = read(11, 8, "DeviceClientGroup");
    EXPECT_EQ(row.propDataType, 1);
    EXPECT_EQ(row.intVal, 4);
    EXPECT_EQ(row.created, kNow);
    EXPECT_EQ(row.modified, kNow);
    EXPECT_EQ(row.TarrovinId, 2);

    clock.advance(std::chrono::seconds(30));
    ASSERT_EQ(props.setIntValue(11, 8, "DeviceClientGroup", 5, nullptr, 2), 0);
    row = read(11, 8, "DeviceClientGroup");
    EXPECT_EQ(row.intVal, 5);
    EXPECT_EQ(row.created, kNow);
    EXPECT_EQ(row.modified, kNow + 30);
    EXPECT_EQ(rowCount(), 1);

    ASSERT_EQ(props.setLongLongValue(11, 3, "DDBRecoveryPruneAuthCode", 1LL << 40, nullptr, 2), 0);
    long long code = 0;
    ASSERT_EQ(props.getLongLongValue(11, 3, "DDBRecoveryPruneAuthCode", code, nullptr, 2), 0);
    EXPECT_EQ(code, 1LL << 40);
    EXPECT_EQ(read(11, 3, "DDBRecoveryPruneAuthCode").propDataType, 2);
}

// A string property has type 3, and getIntValue on it answers 0 from the unset intVal. Setting an
// int on it keeps type 3 and the text and changes only intVal.
TEST_F(EntityProps, TypedSetterKeepsTheTypeOfAnExistingRow) {
    char text[] = "reason text";
    ASSERT_EQ(props.setStringValue(5, 3, "DDBMaintenanceReason", text, nullptr, 2), 0);
    int value = 99;
    ASSERT_EQ(props.getIntValue(5, 3, "DDBMaintenanceReason", value, nullptr, 2), 0);
    EXPECT_EQ(value, 0) << "never written";

    ASSERT_EQ(props.setIntValue(5, 3, "DDBMaintenanceReason", 1, nullptr, 2), 0);
    const MMEntityProp_t row = read(5, 3, "DDBMaintenanceReason");
    EXPECT_EQ(row.propDataType, 3);
    EXPECT_STREQ(row.stringVal, "reason text");
    EXPECT_EQ(row.intVal, 1);
}

TEST_F(EntityProps, RowsAreFoundWhateverInstallationDomainTheCallerPasses) {
    ASSERT_EQ(props.setIntValue(5, 3, "DDBMaintenanceReason", 1, nullptr, 2), 0);
    int value = 0;
    // The read passes TarrovinId 7 and still finds the row written with 2.
    ASSERT_EQ(props.getIntValue(5, 3, "DDBMaintenanceReason", value, nullptr, 7), 0);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(props.setIntValue(5, 3, "DDBMaintenanceReason", 6, nullptr, 7), 0) << "updates the domain-2 row";
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(read(5, 3, "DDBMaintenanceReason").intVal, 6);
    // The update made through domain 7 keeps the stored TarrovinId 2.
    EXPECT_EQ(read(5, 3, "DDBMaintenanceReason").TarrovinId, 2);
}

// A missing property answers -1 with MM_STATUS_ROW_NOT_FOUND and database code 100, leaving 42 and
// "kept" unchanged. An empty table gives a null list and count 0, replacing the dummy pointer.
TEST_F(EntityProps, MissingPropertyReadsAs261WithCode100AndOutputsUntouched) {
    int value = 42;
    EXPECT_EQ(props.getIntValue(5, 3, "DDBMaintenanceReason", value, nullptr, 2), -1);
    EXPECT_EQ(props.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(props.getDBError(), 100);
    EXPECT_EQ(value, 42);
    std::string text = "kept";
    EXPECT_EQ(props.getStringValue(5, 3, "x", text, nullptr, 2), -1);
    EXPECT_EQ(text, "kept");

    MMEntityProp_t* list = reinterpret_cast<MMEntityProp_t*>(1);
    int count = -1;
    EXPECT_EQ(props.getEntityPropList(list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

// When opening the table fails with 1105, the setter must not take the failure for a missing row
// and insert; it answers -1 and the table stays empty.
TEST_F(EntityProps, AFailedReadIsNotTakenForAMissingRow) {
    db::injectFailure("MMEntityProp", 1105, {.operations = db::Op::Open});
    EXPECT_EQ(props.setIntValue(5, 3, "DDBMaintenanceReason", 1, nullptr, 2), -1);
    EXPECT_EQ(props.getDBError(), 1105);
    EXPECT_EQ(rowCount(), 0);
}

// Texts that look like dates, in every form a date literal can take, are names and values like
// any other: stored as given, found again, updated in place.
TEST_F(EntityProps, NamesAndValuesThatLookLikeDatesStayAsWritten) {
    const char* texts[] = {"2024-01-05 10:00:00", "2024/1/5 3:4:5.250", "2024/1/5  3:4:5.5", "1/5/2024 10:00:00.0",
                           "2024-01-05 03:04:05.250"};
    // Each text serves as both name and value. The second set must find the first row, so the
    // count at the end equals the number of texts.
    for (const char* text : texts) {
        std::string value = text;
        ASSERT_EQ(props.setStringValue(7, 3, text, value.data(), nullptr, 2), 0) << text;
        ASSERT_EQ(props.setStringValue(7, 3, text, value.data(), nullptr, 2), 0) << text << ": a second set updates";
        std::string back;
        ASSERT_EQ(props.getStringValue(7, 3, text, back, nullptr, 2), 0) << text;
        EXPECT_EQ(back, text);
        EXPECT_STREQ(read(7, 3, text).propertyName, text);
    }
    EXPECT_EQ(rowCount(), static_cast<int>(std::size(texts)));
}

// Another writer inserts the property between a setter's read and its insert: the read is made
// to answer "no row" while the row is there, so the insert meets the duplicate key.
TEST_F(EntityProps, ASetterThatLosesTheRaceToInsertUpdatesTheOtherWritersRow) {
    char text[] = "new text";
    const std::function<int()> setters[] = {
        [&] { return props.setIntValue(11, 8, "Raced", 5, nullptr, 2); },
        [&] { return props.setLongLongValue(11, 8, "Raced", 5, nullptr, 2); },
        [&] { return props.setStringValue(11, 8, "Raced", text, nullptr, 2); },
        [&] {
            MMEntityProp_t row;
            row.EntityId = 11;
            row.EntityType = 8;
            std::strcpy(row.propertyName, "Raced");
            row.propDataType = 1;
            row.intVal = 5;
            row.TarrovinId = 2;
            return props.setValue(row, nullptr);
        },
    };
    // Each round recreates the row with intVal 4 as the other writer's row. The next Fetch on
    // MMEntityProp is then made to report no data, so the setter's read sees no row and its insert
    // hits the duplicate key. The setter must still answer 0 and leave one row holding its own
    // value: 5, or "new text" for the string setter.
    for (std::size_t k = 0; k < std::size(setters); ++k) {
        ASSERT_EQ(props.deleteValue(11, 8, "Raced", nullptr), 0);
        ASSERT_EQ(props.setIntValue(11, 8, "Raced", 4, nullptr, 2), 0);  // the other writer's row
        db::injectFailure("MMEntityProp", db::kNoData, {.operations = db::Op::Fetch});
        EXPECT_EQ(setters[k](), 0) << "setter " << k;
        // Cleared before reading back, so that read and rowCount see the real row.
        db::clearInjectedFailures();
        const MMEntityProp_t row = read(11, 8, "Raced");
        if (k == 1) EXPECT_EQ(row.longlongVal, 5);
        else if (k == 2) EXPECT_STREQ(row.stringVal ? row.stringVal : "(null)", "new text");
        else EXPECT_EQ(row.intVal, 5) << "setter " << k;
        EXPECT_EQ(rowCount(), 1) << "setter " << k;
    }
}

// Deleting a property twice, or deleting one never set, answers 0; only DeviceDisperseFactor is
// left.
TEST_F(EntityProps, DeleteRemovesThePropertyAndAMissingOneIsNoFailure) {
    ASSERT_EQ(props.setIntValue(11, 8, "DeviceClientGroup", 4, nullptr, 2), 0);
    ASSERT_EQ(props.setIntValue(11, 8, "DeviceDisperseFactor", 2, nullptr, 2), 0);
    EXPECT_EQ(props.deleteValue(11, 8, "DeviceClientGroup", nullptr), 0);
    EXPECT_EQ(props.deleteValue(11, 8, "DeviceClientGroup", nullptr), 0);
    EXPECT_EQ(props.deleteValue(11, 8, "DeviceRedundancyFactor", nullptr), 0);
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(read(11, 8, "DeviceDisperseFactor").intVal, 2);
}

TEST_F(EntityProps, NamesWithQuotesAndNonAsciiCharactersAreData) {
    // The name holds a quote, non-ASCII bytes and SQL-like text. Set, update, read and delete must
    // all match it exactly, and the row named other survives the delete.
    const char* name = "it's n\xC3\xA4me' OR 1=1 --";
    ASSERT_EQ(props.setIntValue(1, 1, name, 3, nullptr, 2), 0);
    ASSERT_EQ(props.setIntValue(1, 1, name, 4, nullptr, 2), 0);
    EXPECT_EQ(read(1, 1, name).intVal, 4);
    EXPECT_STREQ(read(1, 1, name).propertyName, name);
    ASSERT_EQ(props.setIntValue(1, 1, "other", 9, nullptr, 2), 0);
    EXPECT_EQ(props.deleteValue(1, 1, name, nullptr), 0);
    EXPECT_EQ(rowCount(), 1);
}

// A name is taken up to 1,023 bytes by every operation alike, so writing it twice updates the
// row; a longer one is refused everywhere and writes nothing.
TEST_F(EntityProps, LongNamesAreHandledAlikeByEveryOperation) {
    const std::string longest(1023, 'n');
    ASSERT_EQ(props.setIntValue(1, 1, longest.c_str(), 1, nullptr, 2), 0);
    ASSERT_EQ(props.setIntValue(1, 1, longest.c_str(), 2, nullptr, 2), 0);
    EXPECT_EQ(read(1, 1, longest.c_str()).intVal, 2);

    // At 1,024 bytes, setIntValue, setStringValue, getIntValue and deleteValue all answer -1, and
    // setIntValue and getIntValue report MM_STATUS_STRING_TOO_LONG. The 1,023-byte row stays the
    // only one.
    const std::string tooLong(1024, 'n');
    char text[] = "t";
    int value = 0;
    EXPECT_EQ(props.setIntValue(1, 1, tooLong.c_str(), 1, nullptr, 2), -1);
    EXPECT_EQ(props.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    EXPECT_EQ(props.setStringValue(1, 1, tooLong.c_str(), text, nullptr, 2), -1);
    EXPECT_EQ(props.getIntValue(1, 1, tooLong.c_str(), value, nullptr, 2), -1);
    EXPECT_EQ(props.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    EXPECT_EQ(props.deleteValue(1, 1, tooLong.c_str(), nullptr), -1);
    EXPECT_EQ(rowCount(), 1);
}

// A value that is not UTF-8 is refused alike on both back ends, never stored changed; a
// character cut at its end is dropped whole.
TEST_F(EntityProps, AStringValueWithAStrayByteIsRefusedAndACutCharacterDropped) {
    // The literal is split so that the escape stops at \xFF; written as one literal, the escape
    // would take c and d as hex digits. The byte 0xFF is never valid in UTF-8, so the set fails
    // with db::kInvalidText and stores nothing.
    char stray[] = "ab\xFF" "cd";
    EXPECT_EQ(props.setStringValue(1, 1, "p", stray, nullptr, 2), -1);
    EXPECT_EQ(props.getDBError(), db::kInvalidText);
    EXPECT_EQ(rowCount(), 0);

    // 0xC3 opens a two-byte UTF-8 sequence and nothing follows it, so the stored value is ab with
    // the cut character dropped.
    char cut[] = "ab\xC3";
    ASSERT_EQ(props.setStringValue(1, 1, "p", cut, nullptr, 2), 0);
    std::string value;
    ASSERT_EQ(props.getStringValue(1, 1, "p", value, nullptr, 2), 0);
    EXPECT_EQ(value, "ab");
}

// first is 6,000 a's plus it's, 6,004 bytes; second is 3,000 copies of a quote and a percent sign,
// 6,000 bytes. Both come back whole, through the insert and then through the update.
TEST_F(EntityProps, LongTextValuesAreWrittenWholeByInsertAndUpdate) {
    std::string first(6000, 'a');
    first += "it's";
    std::string second;
    for (int i = 0; i < 3000; ++i) second += "'%";
    ASSERT_EQ(props.setStringValue(2, 3, "notes", first.data(), nullptr, 2), 0);
    std::string value;
    ASSERT_EQ(props.getStringValue(2, 3, "notes", value, nullptr, 2), 0);
    EXPECT_EQ(value, first);
    ASSERT_EQ(props.setStringValue(2, 3, "notes", second.data(), nullptr, 2), 0);
    ASSERT_EQ(props.getStringValue(2, 3, "notes", value, nullptr, 2), 0);
    EXPECT_EQ(value, second);
}

// A null text is stored as a null stringVal and read by getStringValue as empty, replacing x.
// Setting null over existing text clears it the same way.
TEST_F(EntityProps, AbsentTextIsWrittenAsNullAndReadAsEmpty) {
    ASSERT_EQ(props.setStringValue(2, 3, "notes", nullptr, nullptr, 2), 0);
    std::string value = "x";
    ASSERT_EQ(props.getStringValue(2, 3, "notes", value, nullptr, 2), 0);
    EXPECT_EQ(value, "");
    EXPECT_EQ(read(2, 3, "notes").stringVal, nullptr);

    char text[] = "set";
    ASSERT_EQ(props.setStringValue(2, 3, "notes", text, nullptr, 2), 0);
    ASSERT_EQ(props.setStringValue(2, 3, "notes", nullptr, nullptr, 2), 0);
    EXPECT_EQ(read(2, 3, "notes").stringVal, nullptr);
}

// setValue writes created back into the caller's record as kNow. The second call, five seconds
// later, rewrites the type and all three values, ignores the caller's created of 1 and sets
// modified to kNow + 5. A third call with a null string clears stringVal, still in the one row.
TEST_F(EntityProps, WholeRecordInsertThenUpdateRewritesTypeAndValues) {
    MMEntityProp_t row;
    row.EntityId = 4;
    row.EntityType = 3;
    std::snprintf(row.propertyName, sizeof row.propertyName, "%s", "mixed");
    row.propDataType = 1;
    row.intVal = 8;
    row.TarrovinId = 2;
    ASSERT_EQ(props.setValue(row, nullptr), 0);
    EXPECT_EQ(row.created, kNow);
    EXPECT_EQ(read(4, 3, "mixed").intVal, 8);

    clock.advance(std::chrono::seconds(5));
    MMEntityProp_t change = row;
    change.propDataType = 3;
    change.intVal = 0;
    change.longlongVal = -7;
    // Heap text containing a quote, freed below before the third call.
    change.stringVal = new char[4]{'a', '\'', 'b', '\0'};
    change.created = 1;
    ASSERT_EQ(props.setValue(change, nullptr), 0);
    MMEntityProp_t stored = read(4, 3, "mixed");
    EXPECT_EQ(stored.propDataType, 3);
    EXPECT_EQ(stored.intVal, 0);
    EXPECT_EQ(stored.longlongVal, -7);
    EXPECT_STREQ(stored.stringVal, "a'b");
    EXPECT_EQ(stored.created, kNow);
    EXPECT_EQ(stored.modified, kNow + 5);

    delete[] change.stringVal;
    change.stringVal = nullptr;
    ASSERT_EQ(props.setValue(change, nullptr), 0);
    EXPECT_EQ(read(4, 3, "mixed").stringVal, nullptr);
    EXPECT_EQ(rowCount(), 1);
}

// isTarrovinCheckNeeded answers false for each type tried: 0, 3, 8 and 99.
TEST(EntityPropDomain, NoEntityTypeNeedsTheInstallationCheck) {
    for (int type : {0, 3, 8, 99}) EXPECT_FALSE(isTarrovinCheckNeeded(type));
}

}  // namespace
}  // namespace mmdb::test
