// The contract every catalogue class keeps on its main table (SMCatalogueDB.h), run once per
// class: what a missing row means for a read, a list, a delete and an update; the insert's
// key hand-back; a refused value check; the setter's column guard.
#include <cstdio>
#include <cstring>

#include "MediaManager/DBInterface/SMMetaDataDB.h"
#include "MediaManager/DBInterface/SMSnapDB.h"
#include "MediaManager/DBInterface/SMSnapResourceDB.h"
#include "MediaManager/DBInterface/SMVolActionDB.h"
#include "MediaManager/DBInterface/SMVolSnapMapDB.h"
#include "MediaManager/DBInterface/SMVolumeDB.h"
#include "MediaManager/DBInterface/SProvActionDB.h"
#include "MediaManager/DBInterface/SProvArrayCapabilitiesDB.h"
#include "MediaManager/DBInterface/SProvArrayDB.h"
#include "MediaManager/DBInterface/SProvArrayVolumeDB.h"
#include "MediaManager/DBInterface/SProvCriteriaDB.h"
#include "MediaManager/DBInterface/SProvEndPointDB.h"
#include "MediaManager/DBInterface/SProvHostDB.h"
#include "MediaManager/DBInterface/SProvLUNDB.h"
#include "MediaManager/DBInterface/SProvProtocolDB.h"
#include "MediaManager/DBInterface/SProvStoragePoolDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace mmdb::test {
namespace {

// Each case: the class, a valid record, how to spoil it (false: no check refuses a record),
// the public add operation, the table and an integer column.
struct VolumeCase {
    using DB = SMVolumeDB;
    using Row = SMVolume_t;
    // Runs one contract suite over sixteen catalogue data-access classes through a typed fixture.
    // Each case struct gives the fixture a class, its row type, main table and an integer column
    // for the setter. It also tells how to fill a valid record and how to spoil one, and gives the
    // add call in a common shape that yields the new key, with the row's key field. It names the
    // status and log text a spoiled record must produce. CatalogueFrame::addOne inserts rows
    // through that shape and checks the key it returns. Each typed test checks one rule:
    // missing-row reads, lists, no-op deletes and updates, the setter's column guard, refused
    // checks and failed inserts.
    static constexpr const char* table = "SMVolume";
    static constexpr const char* intColumn = "PruneFlags";
    static constexpr int refusedStatus = SM_STATUS_SOURCE_CLIENT_NOT_SET;
    static constexpr const char* refusal = "SourceClientId is not set.";
    // The row number is ignored here: the key is not among the filled fields.
    static void fill(Row& row, int = 1) {
        row.SourceClientId = 2;
        row.JobId = 41;
        row.ArchFileId = 7;
        std::snprintf(row.SourcePath, sizeof row.SourcePath, "/data");
    }
    // The comma expression zeroes SourceClientId and returns true, telling the refusal test that a
    // spoiled record exists; SM_STATUS_SOURCE_CLIENT_NOT_SET is expected for it.
    static bool spoil(Row& row) { return (row.SourceClientId = 0), true; }
    static int add(DB& db, Row& row, int& id) { return db.addVolume(row, id, nullptr); }
    static int key(const Row& row) { return row.SMVolumeId; }
};

struct SnapCase {
    using DB = SMSnapDB;
    using Row = SMSnap_t;
    static constexpr const char* table = "SMSnap";
    static constexpr const char* intColumn = "SnapType";
    static constexpr int refusedStatus = MM_STATUS_INVALID_ARGUMENT;
    static constexpr const char* refusal = "SnapShotEngineId is not set.";
    static void fill(Row& row, int = 1) {
        row.SnapShotEngineId = 3;
        std::snprintf(row.SnapSourceDevice, sizeof row.SnapSourceDevice, "/dev/sdb");
    }
    static bool spoil(Row& row) { return (row.SnapShotEngineId = 0), true; }
    static int add(DB& db, Row& row, int& id) { return db.addSnap(row, id, nullptr); }
    static int key(const Row& row) { return row.SMSnapId; }
};

struct MapCase {
    using DB = SMVolSnapMapDB;
    using Row = SMVolSnapMap_t;
    static constexpr const char* table = "SMVolSnapMap";
    static constexpr const char* intColumn = "GroupId";
    // No check refuses a map row, so spoil returns false and the refusal test skips; the zero
    // status and empty text are never compared.
    static constexpr int refusedStatus = 0;
    static constexpr const char* refusal = "";
    static void fill(Row& row, int = 1) { row.SMVolumeId = 4; }
    static bool spoil(Row&) { return false; }
    static int add(DB& db, Row& row, int& id) { return db.addVolSnapMap(row, id, nullptr); }
    static int key(const Row& row) { return row.SMVolSnapMapId; }
};

struct ResourceCase {
    using DB = SMSnapResourceDB;
    using Row = SMSnapResource_t;
    static constexpr const char* table = "SMSnapResource";
    static constexpr const char* intColumn = "Flags";
    static constexpr int refusedStatus = 0;
    static constexpr const char* refusal = "";
    static void fill(Row& row, int = 1) { row.JobId = 41; }
    static bool spoil(Row&) { return false; }
    static int add(DB& db, Row& row, int& id) { return db.addSnapResource(row, id, nullptr); }
    static int key(const Row& row) { return row.SMResourceId; }
};

struct ActionCase {
    using DB = SMVolActionDB;
    using Row = SMVolAction_t;
    static constexpr const char* table = "SMVolAction";
    static constexpr const char* intColumn = "ActionStatus";
    static constexpr int refusedStatus = MM_STATUS_INVALID_ARGUMENT;
    static constexpr const char* refusal = "JobId or SMVolumeId or HostId or SnapOpType is not set.";
    static void fill(Row& row, int = 1) {
        row.JobId = 41;
        row.SMVolumeId = 4;
        row.HostId = 2;
        row.SnapOpType = 1;
    }
    static bool spoil(Row& row) { return (row.HostId = 0), true; }
    static int add(DB& db, Row& row, int& id) { return db.addVolAction(row, id, nullptr); }
    static int key(const Row& row) { return row.SMVolActionId; }
};

struct MetaDataCase {
    using DB = SMMetaDataDB;
    using Row = SMMetaData_t;
    static constexpr const char* table = "SMMetaData";
    static constexpr const char* intColumn = "Flags";
    static constexpr int refusedStatus = SM_STATUS_METADATA_OWNER_INVALID;
    static constexpr const char* refusal = "MetaDataType is LVM however RefId [0] or RefTypeId [1] is not zero.";
    static void fill(Row& row, int = 1) { row.MetaDataType = kSMMetaDataTypeLVM; }
    // A volume RefType on an LVM metadata record is refused with SM_STATUS_METADATA_OWNER_INVALID.
    static bool spoil(Row& row) { return (row.RefType = kSMRefVolume), true; }
    static int add(DB& db, Row& row, int& id) { return db.addMetaData(row, id, nullptr); }
    static int key(const Row& row) { return row.MetaDataId; }
};

// Provisioning classes. Caller-key tables take the number n as their key, which comes back
// unchanged; the others get a serial id.
struct LUNCase {
    using DB = SProvLUNDB;
    using Row = SProvLUN_t;
    static constexpr const char* table = "SProvLUN";
    static constexpr const char* intColumn = "Enabled";
    static constexpr int refusedStatus = MM_STATUS_INVALID_ARGUMENT;
    static constexpr const char* refusal = "ArrayNum or StoragePoolId or VolumeId or LUNId is not set.";
    // n becomes LUNId, so each addOne call gets a new caller key while the parent numbers stay 1.
    static void fill(Row& row, int n = 1) {
        row.LUNId = n;
        row.VolumeId = row.StoragePoolId = row.ArrayNum = 1;
    }
    static bool spoil(Row& row) { return (row.VolumeId = 0), true; }
    static int add(DB& db, Row& row, int& id) { return db.addLUN(row, id, nullptr); }
    static int key(const Row& row) { return row.LUNId; }
};

struct ArrayCase {
    using DB = SProvArrayDB;
    using Row = SProvArray_t;
    static constexpr const char* table = "SProvArray";
    static constexpr const char* intColumn = "Flags";
    static constexpr int refusedStatus = MM_STATUS_INVALID_ARGUMENT;
    static constexpr const char* refusal = "ArrayNum is not set.";
    static void fill(Row& row, int n = 1) { row.ArrayNum = n; }
    static bool spoil(Row& row) { return (row.ArrayNum = 0), true; }
    // addArray has no out key, so the wrapper copies the caller's ArrayNum into id, and only on
    // success; on failure id keeps its sentinel, as the failed-insert test requires.
    static int add(DB& db, Row& row, int& id) {
        const int answer = db.addArray(row, nullptr);
        if (answer == 0) id = row.ArrayNum;
        return answer;
    }
    static int key(const Row& row) { return row.ArrayNum; }
};

struct PoolCase {
    using DB = SProvStoragePoolDB;
    using Row = SProvStoragePool_t;
    static constexpr const char* table = "SProvStoragePool";
    static constexpr const char* intColumn = "Enabled";
    static constexpr int refusedStatus = MM_STATUS_INVALID_ARGUMENT;
    static constexpr const char* refusal = "ArrayNum or StoragePoolId is not set.";
    static void fill(Row& row, int n = 1) {
        row.StoragePoolId = n;
        row.ArrayNum = 1;
    }
    static bool spoil(Row& row) { return (row.ArrayNum = 0), true; }
    // Same shape as arrays: StoragePoolId is the key and is copied out only when the add returns
    // 0.
    static int add(DB& db, Row& row, int& id) {
        const int answer = db.addStoragePool(row, nullptr);
        if (answer == 0) id = row.StoragePoolId;
        return answer;
    }
    static int key(const Row& row) { return row.StoragePoolId; }
};

struct ArrayVolumeCase {
    using DB = SProvArrayVolumeDB;
    using Row = SProvArrayVolume_t;
    static constexpr const char* table = "SProvArrayVolume";
    static constexpr const char* intColumn = "UserId";
    static constexpr int refusedStatus = MM_STATUS_INVALID_ARGUMENT;
    static constexpr const char* refusal = "ArrayNum or StoragePoolId or VolumeId is not set.";
    static void fill(Row& row, int n = 1) {
        row.VolumeId = n;
        row.StoragePoolId = row.ArrayNum = 1;
    }
    static bool spoil(Row& row) { return (row.StoragePoolId = 0), true; }
    // VolumeId is the key here and is copied out only when addVolume returns 0.
    static int add(DB& db, Row& row, int& id) {
        const int answer = db.addVolume(row, nullptr);
        if (answer == 0) id = row.VolumeId;
        return answer;
    }
    static int key(const Row& row) { return row.VolumeId; }
};

struct EndPointCase {
    using DB = SProvEndPointDB;
    using Row = SProvEndPoint_t;
    static constexpr const char* table = "SProvEndPoint";
    static constexpr const char* intColumn = "Flags";
    static constexpr int refusedStatus = MM_STATUS_INVALID_ARGUMENT;
    static constexpr const char* refusal = "ClientId or endPointId is not set.";
    // EndPointId takes the row number; addEndPoint also hands back an id, which addOne compares
    // with EndPointId.
    static void fill(Row& row, int n = 1) {
        row.EndPointId = n;
        row.ClientId = 2;
    }
    static bool spoil(Row& row) { return (row.ClientId = 0), true; }
    static int add(DB& db, Row& row, int& id) { return db.addEndPoint(row, id, nullptr); }
    static int key(const Row& row) { return row.EndPointId; }
};

struct HostCase {
    using DB = SProvHostDB;
    using Row = SProvHost_t;
    static constexpr const char* table = "SProvHost";
    static constexpr const char* intColumn = "GroupId";
    static constexpr int refusedStatus = MM_STATUS_INVALID_ARGUMENT;
    static constexpr const char* refusal = "ClientId or UserId/GroupId is not set.";
    static void fill(Row& row, int = 1) {
        row.ClientId = 2;
        row.UserId = 9;
    }
    static bool spoil(Row& row) { return (row.UserId = 0), true; }
    static int add(DB& db, Row& row, int& id) { return db.addHost(row, id, nullptr); }
    static int key(const Row& row) { return row.SProvHostId; }
};

struct ProvisioningActionCase {
    using DB = SProvActionDB;
    using Row = SProvAction_t;
    static constexpr const char* table = "SProvAction";
    static constexpr const char* intColumn = "Status";
    static constexpr int refusedStatus = MM_STATUS_INVALID_ARGUMENT;
    static constexpr const char* refusal = "LUNId or UserId or HostId is not set.";
    static void fill(Row& row, int = 1) { row.LUNId = row.HostId = row.UserId = 3; }
    static bool spoil(Row& row) { return (row.HostId = 0), true; }
    static int add(DB& db, Row& row, int& id) { return db.addAction(row, id, nullptr); }
    static int key(const Row& row) { return row.ActionId; }
};

struct CriteriaCase {
    using DB = SProvCriteriaDB;
    using Row = SProvCriteria_t;
    static constexpr const char* table = "SProvCriteria";
    static constexpr const char* intColumn = "Flags";
    static constexpr int refusedStatus = MM_STATUS_INVALID_ARGUMENT;
    static constexpr const char* refusal = "criteriaId is not set.";
    static void fill(Row& row, int = 1) { row.CriteriaId = 1; }
    static bool spoil(Row& row) { return (row.CriteriaId = 0), true; }
    static int add(DB& db, Row& row, int& id) { return db.addCriteria(row, id, nullptr); }
    static int key(const Row& row) { return row.CriteriaId; }
};

struct ProtocolCase {
    using DB = SProvProtocolDB;
    using Row = SProvProtocol_t;
    static constexpr const char* table = "SProvProtocol";
    static constexpr const char* intColumn = "Enabled";
    static constexpr int refusedStatus = MM_STATUS_INVALID_ARGUMENT;
    static constexpr const char* refusal = "protocolId is not set.";
    static void fill(Row& row, int = 1) { row.ProtocolId = 1; }
    static bool spoil(Row& row) { return (row.ProtocolId = 0), true; }
    static int add(DB& db, Row& row, int& id) { return db.addProtocol(row, id, nullptr); }
    static int key(const Row& row) { return row.ProtocolId; }
};

struct CapabilityCase {
    using DB = SProvArrayCapabilitiesDB;
    using Row = SProvArrayCapabilities_t;
    static constexpr const char* table = "SProvArrayCapabilities";
    static constexpr const char* intColumn = "Priority";
    static constexpr int refusedStatus = MM_STATUS_INVALID_ARGUMENT;
    static constexpr const char* refusal = "ArrayNum or Critieria or ProtocolId is not set.";
    static void fill(Row& row, int = 1) { row.ArrayNum = row.Critieria = row.ProtocolId = 1; }
    static bool spoil(Row& row) { return (row.Critieria = 0), true; }
    static int add(DB& db, Row& row, int& id) { return db.addArrayCapabilities(row, id, nullptr); }
    static int key(const Row& row) { return row.CapabilityId; }
};

// Typed fixture: one data-access object of the case's class, built on the fixture logger, and a
// counter numbering the rows added.
template <class Case>
class CatalogueFrame : public CatalogueTest {
protected:
    using Row = typename Case::Row;

    // Each call passes the next number to fill, so caller-key tables get keys 1, 2 and so on; id
    // starts at -7 to prove add wrote it, and it must equal the key now in the row.
    int addOne() {
        Row row;
        Case::fill(row, ++added);
        int id = -7;
        EXPECT_EQ(Case::add(db, row, id), 0) << db.getErrorCode();
        EXPECT_EQ(id, Case::key(row));
        return id;
    }

    typename Case::DB db{logger};
    int added = 0;
};

using Cases = ::testing::Types<VolumeCase, SnapCase, MapCase, MetaDataCase, ResourceCase, ActionCase, LUNCase,
                               ArrayCase, PoolCase, ArrayVolumeCase, EndPointCase, HostCase, ProvisioningActionCase,
                               CriteriaCase, ProtocolCase, CapabilityCase>;
// Every typed test below runs once for each of the sixteen case types.
TYPED_TEST_SUITE(CatalogueFrame, Cases);

TYPED_TEST(CatalogueFrame, AReadThatFindsNoRowFailsWith261AndLeavesTheRecord) {
    const int id = this->addOne();
    typename TypeParam::Row row;
    TypeParam::fill(row, 77);
    // A key 100 past the only row matches nothing, so the read answers -1 with ROW_NOT_FOUND and
    // database error 100.
    EXPECT_EQ(this->db.getInfo(id + 100, row, nullptr), -1);
    EXPECT_EQ(this->db.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(this->db.getDBError(), 100);
    typename TypeParam::Row untouched;
    TypeParam::fill(untouched, 77);
    // The record was filled with 77 before the failed read, and its key still matches a record
    // filled the same way, so the failed read wrote no key into it.
    EXPECT_EQ(TypeParam::key(row), TypeParam::key(untouched));

    // A later success keeps the failure's status: callers judge by the answer.
    ASSERT_EQ(this->db.getInfo(id, row, nullptr), 0);
    EXPECT_EQ(TypeParam::key(row), id);
    EXPECT_EQ(this->db.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TYPED_TEST(CatalogueFrame, ListsComeInKeyOrderAndAnEmptyOneIsNull) {
    // Starts from a non-null junk pointer and count -1: an empty table must set the list to
    // nullptr and count to 0, and DeleteList must accept the null list.
    typename TypeParam::Row* list = reinterpret_cast<typename TypeParam::Row*>(this);
    int count = -1;
    ASSERT_EQ(this->db.getList(list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    this->db.DeleteList(list, __FILE__, __LINE__);

    const int first = this->addOne();
    const int second = this->addOne();
    ASSERT_EQ(this->db.getList(list, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(TypeParam::key(list[0]), first);
    EXPECT_EQ(TypeParam::key(list[1]), second);
    this->db.DeleteList(list, __FILE__, __LINE__);
    // DeleteList frees the two rows and also resets the caller's pointer to nullptr.
    EXPECT_EQ(list, nullptr);
}

TYPED_TEST(CatalogueFrame, ADeleteOfNothingSucceedsWith287AndTheFlagLeft) {
    this->addOne();
    char where[] = "1 = 0";
    // Deleting nothing still returns 0 but sets MM_STATUS_DELETE_FAILED and the error flag, and
    // the one added row stays.
    EXPECT_EQ(this->db.deleteRowForQuery(where, nullptr), 0);
    EXPECT_EQ(this->db.getErrorCode(), MM_STATUS_DELETE_FAILED);
    EXPECT_TRUE(this->db.getErrorFlag());
    EXPECT_EQ(this->rows(TypeParam::table), 1u);
}

TYPED_TEST(CatalogueFrame, AnUpdateOfNothingSucceedsAndLeavesTheErrorState) {
    const int id = this->addOne();
    // An update aimed at a missing key returns 0 and sets neither code nor flag, unlike the delete
    // above; the real update then writes 9 to exactly one row.
    EXPECT_EQ(this->db.setIntValueForField(id + 100, TypeParam::intColumn, 9, nullptr), 0);
    EXPECT_EQ(this->db.getErrorCode(), 0);
    EXPECT_FALSE(this->db.getErrorFlag());

    ASSERT_EQ(this->db.setIntValueForField(id, TypeParam::intColumn, 9, nullptr), 0);
    const std::string column = TypeParam::intColumn;
    EXPECT_EQ(this->rows(TypeParam::table, column + " = 9"), 1u);
}

TYPED_TEST(CatalogueFrame, TheSetterTakesOnlyAnIntegerColumnOfTheTable) {
    const int id = this->addOne();
    // Two column names the setter must refuse, a name with a statement appended, and an empty
    // name: each is refused with INVALID_ARGUMENT before any statement reaches the database, as
    // the watched statement list staying empty shows.
    for (const char* name : {"GUID", "ReserveFieldStr", "Flags = 1; DELETE FROM SMVolume; --", ""}) {
        db::watchStatements(true);
        EXPECT_EQ(this->db.setIntValueForField(id, name, 1, nullptr), -1) << name;
        EXPECT_EQ(this->db.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
        EXPECT_TRUE(db::watchedStatements().empty()) << name;
    }
    db::watchStatements(false);
    // The lower-case spelling is refused as well.
    EXPECT_EQ(this->db.setIntValueForField(id, "guid", 1, nullptr), -1);
}

TYPED_TEST(CatalogueFrame, ARefusedCheckLogsItsLineKeepsTheTextAndWritesNothing) {
    typename TypeParam::Row row;
    TypeParam::fill(row);
    if (!TypeParam::spoil(row)) GTEST_SKIP() << "no check refuses a record of this table";
    // Preset text shows that a refused check leaves the last error text as it was while still
    // setting the code and the flag.
    this->db.setErrorText("earlier failure");
    int id = -7;
    EXPECT_EQ(TypeParam::add(this->db, row, id), -1);
    EXPECT_EQ(id, -7);
    EXPECT_EQ(this->db.getErrorCode(), TypeParam::refusedStatus);
    EXPECT_TRUE(this->db.getErrorFlag());
    EXPECT_STREQ(this->db.getLastErrorText(), "earlier failure");
    // The refusal is logged once, at level 3, under the class's context name followed by
    // ::checkValues, and no row reaches the table.
    const std::string label = std::string(this->db.getContextName()) + "::checkValues";
    const auto lines = this->linesOf(label, TypeParam::refusal);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 3);
    EXPECT_EQ(this->rows(TypeParam::table), 0u);
}

TYPED_TEST(CatalogueFrame, AFailedInsertLeavesTheRecordAndTheOutKey) {
    typename TypeParam::Row row;
    TypeParam::fill(row);
    const int keyBefore = TypeParam::key(row);
    // Makes inserts into the case's table fail with code 1105, which getDBError must report
    // afterwards; the out key keeps -7 and the record keeps its key.
    db::injectFailure(TypeParam::table, 1105, {.operations = db::Op::Insert});
    int id = -7;
    EXPECT_EQ(TypeParam::add(this->db, row, id), -1);
    EXPECT_EQ(id, -7);
    EXPECT_EQ(TypeParam::key(row), keyBefore);
    EXPECT_EQ(this->db.getErrorCode(), MM_STATUS_INSERT_FAILED);
    EXPECT_EQ(this->db.getDBError(), 1105);
}

}  // namespace
}  // namespace mmdb::test
