// Stores: orphans, removals, whole-row updates, column setters, maintenance and resync, prune
// authorisation, unused stores and the reconstruction items of jobs.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Db/Embedded/PruneAuthCode.h"
#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "MediaManager/DBInterface/IDXSIDBSubStoreDB.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/dedup/DedupFixture.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Fixture for store records; link writes a copy-to-store row directly with TarrovinId 2 and flags
// 4 unless told otherwise.
class Stores : public DedupFixture {
protected:
    void link(int copy, int store, int flags = 4) {
        sql("INSERT INTO archCopySIDBStore (CopyId, SIDBStoreId, TarrovinId, flags) VALUES (" + std::to_string(copy) +
            ", " + std::to_string(store) + ", 2, " + std::to_string(flags) + ")");
    }
    IDXSIDBStoreDB stores{logger};
};

TEST_F(Stores, OrphanCheckAnswersByLinksAlone) {
    const int linked = addStore("linked");
    const int orphan = addStore("orphan");
    const int orphanWithPartition = addStore("parted");
    link(10, linked);
    addPartition(orphanWithPartition);
    struct Case {
        int store;
        MmStatus answer;
        bool orphan;
    } cases[] = {{linked, 0, false}, {orphan, 0, true}, {orphanWithPartition, 0, true}, {999, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        IdxSIDBStore_t row;
        // Starts the flag at the opposite of the expected answer, so the check shows the method
        // wrote it, even for a store that does not exist.
        bool isOrphan = !c.orphan;
        EXPECT_EQ(stores.isOrphanStore(c.store, 7, row, isOrphan, nullptr), c.answer);
        EXPECT_EQ(isOrphan, c.orphan);
        if (c.answer == 0) EXPECT_EQ(row.SIDBStoreId, c.store);
        else EXPECT_EQ(stores.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    }
}

TEST_F(Stores, RemovalTakesLinksAndKeysButKeepsPartitions) {
    const int store = addStore();
    const int other = addStore();
    link(10, store);
    link(10, other);
    addPartition(store);
    sql("INSERT INTO archFileSIDBKeys (archFileId, tarrovinId, archCopyId, SIDBStoreId, encKey) VALUES (1, 2, 10, " +
        std::to_string(store) + ", 'k')");
    // Removing the store takes its copy link and its archive-file key with it but leaves its
    // partition row.
    ASSERT_EQ(stores.removeIdxSIDBStore(store, nullptr), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBStore"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM archCopySIDBStore"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM archFileSIDBKeys"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBSubStore"), 1);
    EXPECT_EQ(stores.removeIdxSIDBStore(store, nullptr), 0) << "a missing store is no failure";

    // Makes the link delete fail, so the second store's removal stops with MM_STATUS_DELETE_FAILED
    // and the error flag set.
    db::injectFailure("archCopySIDBStore", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(stores.removeIdxSIDBStore(other, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), MM_STATUS_DELETE_FAILED);
    EXPECT_TRUE(stores.getErrorFlag());
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBStore"), 1) << "a failed link delete keeps the store";
}

TEST_F(Stores, OrphanAndAgedRemovalsHonourTheirConditions) {
    const int linked = addStore();
    const int parted = addStore();
    const int bare = addStore();
    link(10, linked);
    addPartition(parted);
    // Unlike isOrphanStore, orphan removal spares a store with a partition as well as one with a
    // link: only the bare store goes, leaving 2.
    for (int store : {linked, parted, bare}) EXPECT_EQ(stores.removeOrphanIdxSIDBStore(store, nullptr), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBStore"), 2);

    // Only a store carrying kSIDBStoreAged is removed by aged removal, together with its link; the
    // unaged linked store and an unknown id both return 0 untouched.
    const int aged = addStore("aged", kSIDBStoreAged);
    link(11, aged);
    EXPECT_EQ(stores.removeAgedIdxSIDBStore(linked, nullptr), 0);
    EXPECT_EQ(stores.removeAgedIdxSIDBStore(aged, nullptr), 0);
    EXPECT_EQ(stores.removeAgedIdxSIDBStore(12345, nullptr), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBStore WHERE SIDBStoreId = " + std::to_string(linked)), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBStore WHERE SIDBStoreId = " + std::to_string(aged)), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM archCopySIDBStore WHERE CopyId = 11"), 0);
}

TEST_F(Stores, WholeRowUpdateOfAMissingStoreFailsAndRollsBack) {
    const int store = addStore();
    IdxSIDBStore_t row;
    ASSERT_EQ(stores.getInfo(store, row, nullptr), 0);
    row.Version = 3;
    EXPECT_EQ(stores.updateSIDBStoreRow(row, nullptr), 0);
    EXPECT_EQ(count("SELECT Version FROM IdxSIDBStore"), 3);
    // No store has id 999, so the whole-row update matches nothing and answers
    // MM_STATUS_UPDATE_FAILED with database error 100 on the object.
    row.SIDBStoreId = 999;
    EXPECT_EQ(stores.updateSIDBStoreRow(row, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(stores.getDBError(), 100);
}

TEST_F(Stores, ColumnSettersTakeOnlyIntegerColumnsOfTheTable) {
    const int store = addStore();
    // 5'000'000'000 is beyond 32 bits, so the column must be written as a 64-bit value.
    EXPECT_EQ(stores.setMinObjSizeKB(store, 5'000'000'000LL, nullptr), 0);
    EXPECT_EQ(stores.setSIDBStatus(store, 1, nullptr), 0);
    EXPECT_EQ(stores.setSIDBStatus(999, 1, nullptr), 0) << "no such store is no failure";
    EXPECT_EQ(count("SELECT MinObjSizeKB FROM IdxSIDBStore"), 5'000'000'000LL);
    EXPECT_EQ(count("SELECT Status FROM IdxSIDBStore"), 1);

    // Records every statement sent from here on; the list must stay empty, so a rejected column
    // name is caught before any SQL is built.
    db::watchStatements(true);
    // A text holding a second assignment, a text column of the table and an unknown name must all
    // be refused with MM_STATUS_INVALID_ARGUMENT.
    for (const char* column : {"Status = 0, flags", "SIDBStoreName", "NoSuchColumn"}) {
        EXPECT_EQ(stores.setIntValueForField(store, column, 1, nullptr), -1) << column;
        EXPECT_EQ(stores.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
        EXPECT_EQ(stores.setLongLongValueForField(store, column, 1, nullptr), -1) << column;
    }
    IDXSIDBSubStoreDB partitions{logger};
    // The partition setters apply the same check, including to a name carrying a second statement.
    EXPECT_EQ(partitions.setIntValueForField(store, 0, "x; DELETE FROM IdxSIDBSubStore", 1, nullptr), -1);
    EXPECT_EQ(partitions.setLongLongValueForField(store, 0, "SIDBSnapPath", 1, nullptr), -1);
    EXPECT_EQ(partitions.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_TRUE(db::watchedStatements().empty());
    db::watchStatements(false);
}

TEST_F(Stores, ColumnSettersAndListsByColumn) {
    const int store = addStore("mine");
    const int other = addStore("other");
    using Setter = MmStatus (IDXSIDBStoreDB::*)(int, int, DBtran*);
    const struct {
        const char* column;
        Setter set;
    } setters[] = {
        {"TarrovinId", &IDXSIDBStoreDB::setTarrovinId},
        {"IdxCacheId", &IDXSIDBStoreDB::setIdxCacheId},
        {"IdxAccessPathId", &IDXSIDBStoreDB::setIdxAccessPathId},
        {"ClientId", &IDXSIDBStoreDB::setHostClientId},
        {"FirstBackupTime", &IDXSIDBStoreDB::setFirstBackupTime},
        {"oldestEligibleObjArchiveTime", &IDXSIDBStoreDB::setOldestEligibleObjArchiveTime},
        {"SignatureType", &IDXSIDBStoreDB::setSignatureType},
        {"flags", &IDXSIDBStoreDB::setFlagsForSIDBStore},
    };
    for (const auto& test : setters) {
        SCOPED_TRACE(test.column);
        // Each setter writes 41 to its own column for the named store only; the other store's
        // column must differ.
        ASSERT_EQ((stores.*test.set)(store, 41, nullptr), 0);
        const std::string select = std::string("SELECT ") + test.column + " FROM IdxSIDBStore WHERE SIDBStoreId = ";
        EXPECT_EQ(count(select + std::to_string(store)), 41);
        EXPECT_NE(count(select + std::to_string(other)), 41);
    }
    using Read = MmStatus (IDXSIDBStoreDB::*)(int, IdxSIDBStore_t*&, int&, DBtran*);
    // Each lister searches by one of the columns just set to 41 and must return only the first
    // store; the caller frees the list with DeleteList.
    for (Read read : {&IDXSIDBStoreDB::getListByTarrovinId, &IDXSIDBStoreDB::getListByIdxCacheId,
                      &IDXSIDBStoreDB::getListByIdxAccessPathId, &IDXSIDBStoreDB::getListByHostClientId}) {
        IdxSIDBStore_t* list = nullptr;
        int n = 0;
        ASSERT_EQ((stores.*read)(41, list, n, nullptr), 0);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(list[0].SIDBStoreId, store);
        stores.DeleteList(list, __FILE__, __LINE__);
    }
    IdxSIDBStore_t* list = nullptr;
    int n = 0;
    // The unfiltered list returns both stores.
    ASSERT_EQ(stores.getList(list, n, nullptr), 0);
    EXPECT_EQ(n, 2);
    stores.DeleteList(list, __FILE__, __LINE__);
}

TEST_F(Stores, ReconstructionFlagAndPhaseSitSideBySideInJobItems) {
    // 2147483653, a job id that does not fit in an int.
    const long long bigJob = (1LL << 31) + 5;
    int flag = 77;
    EXPECT_EQ(stores.getDDBReconFlag(bigJob, 2, flag, nullptr), 0);
    // The first read finds no row, still returns 0 and leaves the caller's 77.
    EXPECT_EQ(flag, 77) << "a missing row leaves the value";
    ASSERT_EQ(stores.setDDBReconFlag(bigJob, 2, 1, nullptr), 0);
    ASSERT_EQ(stores.setDDBReconFlag(bigJob, 2, 3, nullptr), 0);
    ASSERT_EQ(stores.setDDBReconPhase(bigJob, 2, 9, nullptr), 0);
    // Setting the flag twice keeps one row, and the phase has a row of its own, so the table holds
    // 2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM JMMisc"), 2);
    int phase = 0;
    ASSERT_EQ(stores.getDDBReconFlag(bigJob, 2, flag, nullptr), 0);
    ASSERT_EQ(stores.getDDBReconPhase(bigJob, 2, phase, nullptr), 0);
    EXPECT_EQ(flag, 3);
    EXPECT_EQ(phase, 9);

    // Any operation on the job table fails, and the read answers MM_STATUS_GET_ROWS_FAILED.
    db::injectFailure("JMMisc", 1105, {.operations = db::Op::Any});
    EXPECT_EQ(stores.getDDBReconFlag(bigJob, 2, flag, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), MM_STATUS_GET_ROWS_FAILED);
}

TEST_F(Stores, ActiveLinksAndMovesFollowTheLinkFlags) {
    const int active = addStore();
    const int inactive = addStore();
    // Link flags 6 count as active here and 0 as inactive, which the two lookups below rely on.
    link(10, active, 6);
    link(10, inactive, 0);
    IdxSIDBStore_t row;
    ASSERT_EQ(stores.getActiveSIDBStoreInfoForCopy(10, row, nullptr), 0);
    EXPECT_EQ(row.SIDBStoreId, active);
    std::set<int> ids{99};
    ASSERT_EQ(stores.getListOfActiveSidbStoresByCopyId(10, ids, nullptr), 0);
    // The set is added to rather than replaced: 99 from before stays beside the active store.
    EXPECT_EQ(ids, (std::set<int>{99, active}));

    bool running = true;
    ASSERT_EQ(stores.isDDBMoveJobRunningOnCopy(10, running, nullptr), 0);
    EXPECT_FALSE(running);
    addPartition(inactive);
    // Marks every partition, here only the inactive store's, with flags 1024.
    sql("UPDATE IdxSIDBSubStore SET flags = 1024");
    ASSERT_EQ(stores.isDDBMoveJobRunningOnCopy(10, running, nullptr), 0);
    // The copy-wide check looks only at actively linked stores, so the moving partition of the
    // inactive store is not seen; the store-level check sees it.
    EXPECT_FALSE(running) << "the moving partition's store is not actively linked";
    ASSERT_EQ(stores.isDDBMoveJobRunningOnStore(inactive, running, nullptr), 0);
    EXPECT_TRUE(running);
    // Setting kSIDBStoreMoving on the actively linked store is enough for the copy-wide check to
    // answer true.
    ASSERT_EQ(stores.setStoreFlag(active, kSIDBStoreMoving, nullptr), 0);
    ASSERT_EQ(stores.isDDBMoveJobRunningOnCopy(10, running, nullptr), 0);
    EXPECT_TRUE(running);
}

TEST_F(Stores, UpdatesThroughACopyAndSingleFlagBits) {
    const int active = addStore("active");
    const int inactive = addStore("inactive");
    const int unlinked = addStore("unlinked");
    link(10, active, 4);
    link(10, inactive, 0);
    ASSERT_EQ(stores.setAccessPathInfoByCopy(10, 33, 7, nullptr), 0);
    ASSERT_EQ(stores.setLastSnapTimeByCopy(10, 900, nullptr), 0);
    const auto columns = [&](int store) {
        const auto rows = queryRows("SELECT idxAccessPathId, clientId, LastSnapTime FROM IdxSIDBStore WHERE SIDBStoreId = " +
                                    std::to_string(store));
        return rowText(rows.at(0));
    };
    // The access path and client reach every store linked to copy 10, but the snapshot time
    // reaches only the store linked with flags 4; the unlinked store keeps zeros.
    EXPECT_EQ(columns(active), "33,7,900");
    EXPECT_EQ(columns(inactive), "33,7,0") << "every link of the copy, active or not";
    EXPECT_EQ(columns(unlinked), "0,0,0");
    EXPECT_EQ(stores.setAccessPathInfoByCopy(11, 1, 1, nullptr), 0) << "a copy without links";

    // Writes both bits that unsetStoreFlag clears below plus bit 1; resync reads as in progress
    // while they are set.
    sql("UPDATE IdxSIDBStore SET flags = 0x40000401 WHERE SIDBStoreId = " + std::to_string(active));
    bool resync = false;
    ASSERT_EQ(stores.IsResyncInProgress(active, resync, nullptr), 0);
    EXPECT_TRUE(resync);
    // Clears only the named bits, leaving flags 1.
    ASSERT_EQ(stores.unsetStoreFlag(active, 0x40000000 | 0x400, nullptr), 0);
    EXPECT_EQ(count("SELECT flags FROM IdxSIDBStore WHERE SIDBStoreId = " + std::to_string(active)), 1);
    ASSERT_EQ(stores.IsResyncInProgress(active, resync, nullptr), 0);
    EXPECT_FALSE(resync);
    EXPECT_EQ(stores.unsetStoreFlag(9999, 1, nullptr), 0) << "no row matched is no failure";
    resync = true;
    // A missing store answers -1 and leaves the caller's true.
    EXPECT_EQ(stores.IsResyncInProgress(9999, resync, nullptr), -1);
    EXPECT_TRUE(resync);
    // With updates of the store table failing, unsetStoreFlag answers -1 and
    // MM_STATUS_UPDATE_FAILED.
    db::injectFailure("IdxSIDBStore", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(stores.unsetStoreFlag(active, 1, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), MM_STATUS_UPDATE_FAILED);
}

TEST_F(Stores, ActiveAndSealedStoresAreRelatedByTheirExactAliasName) {
    const int active = addStore("active");
    const int sealed = addStore("sealed");
    const int other = addStore("other");
    const int cased = addStore("cased");
    // Gives two stores the same alias, a third another one and a fourth the same letters in upper
    // case.
    for (const auto& [store, alias] : {std::pair{active, "ddb1"}, {sealed, "ddb1"}, {other, "ddb2"}, {cased, "DDB1"}})
        sql("UPDATE IdxSIDBStore SET SIDBStoreAliasName = '" + std::string(alias) + "' WHERE SIDBStoreId = " +
            std::to_string(store));
    const struct {
        int second;
        bool related;
    } cases[] = {{sealed, true}, {other, false}, {cased, false}, {active, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.second);
        bool related = !test.related;
        ASSERT_EQ(stores.areStoresActiveSealedRelated(active, test.second, related, nullptr), 0);
        EXPECT_EQ(related, test.related);
    }
    bool related = true;
    // An unknown store on either side answers -1.
    EXPECT_EQ(stores.areStoresActiveSealedRelated(active, 9999, related, nullptr), -1);
    EXPECT_EQ(stores.areStoresActiveSealedRelated(9999, active, related, nullptr), -1);
}

TEST_F(Stores, DeletingArchiveFilesReportsTheProceduresOwnFailure) {
    CaptureLog log;
    const int store = addStore();
    // The first call uses the procedure as shipped and succeeds.
    ASSERT_EQ(stores.deleteSILOAFsForSIDBStore(store, 2, nullptr), 0);
    // Kept so the shipped handler can be put back before the injected-failure case.
    const auto shipped = db::registeredProcedure("archDeleteSILOArchiveFiles");
    // A negative code from the procedure is logged as "Could not delete" with both its code and
    // its text.
    db::registerProcedureSql("archDeleteSILOArchiveFiles", "SELECT -3, 'files still in use'");
    EXPECT_EQ(stores.deleteSILOAFsForSIDBStore(store, 2, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_TRUE(log.contains("Could not delete SILO AFs for SIDBStoreId [" + std::to_string(store) +
                             "], TRId [2] due to error [-3, files still in use]"));
    // A positive code is logged as "Failed to delete" and its text is not logged.
    db::registerProcedureSql("archDeleteSILOArchiveFiles", "SELECT 5, 'ignored'");
    EXPECT_EQ(stores.deleteSILOAFsForSIDBStore(store, 2, nullptr), -1);
    EXPECT_TRUE(log.contains("Failed to delete SILO AFs for SIDBStoreId [" + std::to_string(store) +
                             "], TRId [2] due to error [5, "));
    EXPECT_FALSE(log.contains("ignored"));
    // A procedure returning no row is also a failure.
    db::registerProcedureSql("archDeleteSILOArchiveFiles", "SELECT 1 WHERE 1 = 0");
    EXPECT_EQ(stores.deleteSILOAFsForSIDBStore(store, 2, nullptr), -1) << "no row";
    db::registerProcedure("archDeleteSILOArchiveFiles", shipped);
    // A failure of the call itself gives MM_STATUS_FETCH_FAILED.
    db::injectFailure("archDeleteSILOArchiveFiles", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(stores.deleteSILOAFsForSIDBStore(store, 2, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), MM_STATUS_FETCH_FAILED);
}

TEST_F(Stores, VerificationProgressPassesItsFlagsAndHandsBackTheProceduresCode) {
    std::vector<long long> inputs;
    const auto shipped = db::registeredProcedure("MMDDBSetVerifyProgressStatus");
    // Records the first three inputs of each call and answers 7 and 12; the second column becomes
    // the caller's error code.
    db::registerProcedure("MMDDBSetVerifyProgressStatus", [&](db::ProcedureCall& call) {
        for (int i = 0; i < 3; ++i) inputs.push_back(db::asInt(call.input(i)));
        db::ProcedureResult result;
        result.rows.push_back({std::int64_t{7}, std::int64_t{12}});
        return result;
    });
    int errorCode = 0;
    ASSERT_EQ(stores.setDDBVerficationInProgress(7, true, errorCode, nullptr, false), 0);
    EXPECT_EQ(errorCode, 12);
    ASSERT_EQ(stores.setDDBVerficationInProgress(8, false, errorCode, nullptr, true), 0);
    // Per call: store id, the in-progress flag as 1 or 0, and the last bool as 0 or 1.
    EXPECT_EQ(inputs, (std::vector<long long>{7, 1, 0, 8, 0, 1}));

    // No row is a failure too; the object's status stays as it was.
    CaptureLog log;
    db::registerProcedureSql("MMDDBSetVerifyProgressStatus", "SELECT 1, 0 WHERE 1 = 0");
    // A known status on the object shows the failed call leaves it unchanged.
    stores.setError(55);
    errorCode = 3;
    EXPECT_EQ(stores.setDDBVerficationInProgress(7, true, errorCode, nullptr, false), -1);
    EXPECT_EQ(errorCode, 3);
    EXPECT_EQ(stores.getErrorCode(), 55);
    // The log names the store and database error 100.
    EXPECT_TRUE(log.contains("Error while setting the DDB Verification Progress flag for store [7], Error [100]"));
    db::registerProcedure("MMDDBSetVerifyProgressStatus", shipped);
}

TEST_F(Stores, MaintenanceStatusAndItsReason) {
    const int store = addStore();
    const int sealed = addStore();
    sql("UPDATE IdxSIDBStore SET SealedTime = 5 WHERE SIDBStoreId = " + std::to_string(sealed));
    std::vector<MMDDBSetMaintenanceStatus_t> selected;
    const std::string refused = "Store [" + std::to_string(sealed) +
                                "] not eligible for maintenance update. Reason [The store is sealed]. Maint [true]. "
                                "Resync [false].";
    {
        CaptureLog log;
        // Store id -1 takes in every store; the sealed one is refused and logged with the
        // procedure's reason, and only the other comes back in selected.
        ASSERT_EQ(stores.SetMaintenanceStatus(-1, true, false, 8, nullptr, &selected), 0);
        EXPECT_TRUE(log.contains(refused)) << "a store left out is logged with the procedure's reason";
    }
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].StoreId, store);
    {
        CaptureLog log;
        ASSERT_EQ(stores.SetMaintenanceStatus(-1, false, false, 0, nullptr, nullptr), 0);
        EXPECT_FALSE(log.contains("not eligible")) << "switching off logs no store left out";
        ASSERT_EQ(stores.SetMaintenanceStatus(-1, true, false, 8, nullptr, nullptr), 0);
    }
    bool in = false;
    int reason = -1;
    std::string text;
    ASSERT_EQ(stores.GetMaintenanceStatus(store, in, reason, text, nullptr), 0);
    EXPECT_TRUE(in);
    EXPECT_EQ(reason, 8);
    // Reason 8 is reported with this text and blocks a move in maintenance, while reason 12 allows
    // it.
    EXPECT_EQ(text, "DDB Upgrade required or is in progress on one or more partitions");
    EXPECT_FALSE(IDXSIDBStoreDB::CanMoveDDBInMaintenance(8));
    EXPECT_TRUE(IDXSIDBStoreDB::CanMoveDDBInMaintenance(12));
    ASSERT_EQ(stores.GetMaintenanceStatus(sealed, in, reason, text, nullptr), 0);
    EXPECT_FALSE(in);
    // The sealed store is not in maintenance and reason is left as the last call set it.
    EXPECT_EQ(reason, 8) << "left as it was";
    EXPECT_EQ(stores.GetMaintenanceStatus(999, in, reason, text, nullptr), -1);
}

class Resync : public Stores {
protected:
    // Clears configuration overrides set by a test before the base tear-down.
    void TearDown() override {
        config::clearOverrides();
        Stores::TearDown();
    }
    // A store left in maintenance by a disaster-recovery restore (reason 1).
    void restoredStore(const char* age) {
        // The store is flagged in maintenance and given reason 1 as an entity property; the
        // restore age goes in as seconds in text, or is left out when age is null.
        const int store = addStore("restored", kSIDBStoreInMaintenance);
        sql("INSERT INTO MMEntityProp (EntityId, EntityType, propertyName, intVal, TarrovinId) VALUES (" +
            std::to_string(store) + ", 3, 'DDBMaintenanceReason', 1, 2)");
        if (age != nullptr)
            sql(std::string("INSERT INTO ZTGlobalParam (name, value) VALUES ('RestoredDRBackupAgeInSecs', '") + age +
                "')");
    }
    // What one resync run gives back: its status, the marked count, and the single event's id,
    // first argument text and type, and flags.
    struct Outcome {
        MmStatus answer;
        int marked;
        int eventId;
        std::string argument;
        int argumentType = 0;
        int flags = 0;
    };
    Outcome run() {
        CaptureEvents captured;
        // Starts at -7, so a run that never writes the count can be told apart.
        int marked = -7;
        const MmStatus answer = stores.MarkStoresForResync(&marked);
        const auto events = captured.events();
        EXPECT_EQ(events.size(), 1u);
        // Without an event the remaining fields stay empty, so later expectations fail on values
        // instead of reading past the end.
        if (events.empty()) return {answer, marked, 0, ""};
        const bool none = events[0].arguments.empty();
        return {answer, marked, events[0].messageId, none ? "" : events[0].arguments[0].text(),
                none ? 0 : events[0].arguments[0].type, events[0].flags};
    }
};

TEST_F(Resync, WithoutRestoredStoresEveryEligibleStoreIsMarked) {
    addStore("plain");
    Outcome plain = run();  // no store of a restore: every store is marked
    EXPECT_EQ(plain.answer, 0);
    EXPECT_EQ(plain.eventId, 0x3E0009C4);
    EXPECT_EQ(plain.argument, "1");
    EXPECT_EQ(plain.argumentType, 8) << "an unsigned long";
    EXPECT_EQ(plain.flags, 256);
    EXPECT_EQ(plain.marked, 1);
    // The marked store now carries both kSIDBStoreInMaintenance and kSIDBStoreResyncRunning.
    EXPECT_EQ(count("SELECT flags FROM IdxSIDBStore"), kSIDBStoreInMaintenance | kSIDBStoreResyncRunning);
}

TEST_F(Resync, AgeAtTheLimitMarksOneSecondMoreDoesNot) {
    // Two days are 172800 seconds, so an age of exactly 172800 is still inside the limit.
    config::setOverride("Quenwold", "nAllowedDRBackupAgeInDays", "2");
    restoredStore("172800");
    Outcome atLimit = run();
    EXPECT_EQ(atLimit.eventId, 0x3E0009C4);
    EXPECT_EQ(atLimit.marked, 1);

    // One second over the limit; the store's flags and reason are put back so the second run
    // starts like the first.
    sql("UPDATE ZTGlobalParam SET value = '172801'");
    sql("UPDATE IdxSIDBStore SET flags = 16777216");
    sql("UPDATE MMEntityProp SET intVal = 1");
    Outcome tooOld = run();
    EXPECT_EQ(tooOld.answer, 0);
    // A restore that is too old still answers 0 but reports -1 marked and leaves the store flags
    // as they were.
    EXPECT_EQ(tooOld.marked, -1);
    EXPECT_EQ(tooOld.eventId, 0x3E0009C6);
    EXPECT_EQ(tooOld.argument, "2");
    EXPECT_EQ(count("SELECT flags FROM IdxSIDBStore"), kSIDBStoreInMaintenance) << "nothing marked";
}

TEST_F(Resync, DefaultLimitIsFiveDays) {
    // Without an override the limit is 5 days, 432000 seconds, so 432001 is one second too old.
    restoredStore("432001");
    EXPECT_EQ(run().eventId, 0x3E0009C6);
}

TEST_F(Resync, MissingOrMalformedAgeFails) {
    // No age row, a non-numeric age and one with trailing characters must all fail; "12x" is not
    // read as 12.
    for (const char* age : {static_cast<const char*>(nullptr), "abc", "12x"}) {
        SCOPED_TRACE(age ? age : "(none)");
        // Each case starts from empty tables, so only its own store and age are present.
        sql("DELETE FROM IdxSIDBStore");
        sql("DELETE FROM MMEntityProp");
        sql("DELETE FROM ZTGlobalParam");
        restoredStore(age);
        Outcome failed = run();
        EXPECT_EQ(failed.answer, -1);
        EXPECT_EQ(failed.eventId, 0x3E0009C5);
        EXPECT_EQ(failed.marked, -7) << "the count is left";
        EXPECT_EQ(count("SELECT flags FROM IdxSIDBStore"), kSIDBStoreInMaintenance);
    }
}

TEST_F(Resync, NoEligibleStoreStillReportsZeroAndToggleOffDoesNothing) {
    addStore();
    // A sealed store is not eligible, so the run still reports an event, but with 0 marked.
    sql("UPDATE IdxSIDBStore SET SealedTime = 9");
    Outcome none = run();
    EXPECT_EQ(none.eventId, 0x3E0009C4);
    EXPECT_EQ(none.argument, "0");
    EXPECT_EQ(none.marked, 0);

    CaptureEvents captured;
    int marked = 5;
    // Switching activity off sends no event and leaves the count alone.
    IDXSIDBStoreDB::SToggleDDBActParams off{false, &marked};
    EXPECT_EQ(stores.OnToggleDDBActivity(off), 0);
    EXPECT_TRUE(captured.events().empty());
    EXPECT_EQ(marked, 5);
}

TEST_F(Stores, PruneAuthorisationStatus) {
    // SHA-1 of "7" "55" "s3cret", first four bytes, top bit cleared.
    EXPECT_EQ(embedded::pruneAuthCode(7, "55", "s3cret"), 1492528880);
    // The code is computed from the store id and this number; the fixture uses TarrovinId 2.
    sql("INSERT INTO APP_Tarrovin (id, number) VALUES (2, 55)");
    sql("INSERT INTO MMEntityProp (EntityId, EntityType, propertyName, longlongVal, TarrovinId) VALUES "
        "(7, 3, 'DDBRecoveryPruneAuthCode', 1492528880, 2), (8, 3, 'DDBRecoveryPruneAuthCode', 1, 2)");
    int status = 5;
    ASSERT_EQ(stores.getPruneAuthStatusForStore(7, status), 0);
    // Without a secret the stored code cannot match, so the status is 0.
    EXPECT_EQ(status, 0) << "no secret";
    sql("INSERT INTO ZTGlobalParam (name, value) VALUES ('DDBRecoveryPruneAuthSecret', 's3cret')");
    ASSERT_EQ(stores.getPruneAuthStatusForStore(7, status), 0);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(stores.getPruneAuthStatusForStore(8, status), 0);
    EXPECT_EQ(status, 0) << "wrong code";
    ASSERT_EQ(stores.getPruneAuthStatusForStore(9, status), 0);
    EXPECT_EQ(status, 0) << "no code";
    // A failed check answers -1 and leaves the caller's status as it was.
    db::injectFailure("MMCheckReconPruneAuthCodeCur", 1105, {.operations = db::Op::Call});
    status = 5;
    EXPECT_EQ(stores.getPruneAuthStatusForStore(7, status), -1);
    EXPECT_EQ(status, 5);
}

TEST_F(Stores, UnusedAndArchivedStoresComeFromTheProcedure) {
    const int unused = addStore("unused");
    const int archived = addStore("archived");
    // The store linked with flags 0 and given a SealedTime is the archived one; the store with no
    // link is the unused one.
    link(10, archived, 0);
    sql("UPDATE IdxSIDBStore SET SealedTime = 3, MinObjSizeKB = 64 WHERE SIDBStoreId = " + std::to_string(archived));
    IdxSIDBStore_t* list = nullptr;
    int n = -1;
    ASSERT_EQ(stores.getUnusedSIDBStores(0, list, n, nullptr), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0].SIDBStoreId, unused);
    EXPECT_STREQ(list[0].SIDBStoreName, "unused");
    stores.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(stores.getArchivedSIDBs(0, list, n, nullptr), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0].MinObjSizeKB, 64);
    stores.DeleteList(list, __FILE__, __LINE__);

    sql("DELETE FROM IdxSIDBStore");
    // With no rows the count becomes 0 and the list pointer keeps what the caller passed, so
    // nothing is allocated for DeleteList.
    IdxSIDBStore_t sentinel;
    list = &sentinel;
    ASSERT_EQ(stores.getUnusedSIDBStores(0, list, n, nullptr), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(list, &sentinel) << "no rows leave the pointer";
    // A failed procedure call answers MM_STATUS_FETCH_FAILED.
    db::injectFailure("MMGetUnusedSIDBStores", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(stores.getUnusedSIDBStores(0, list, n, nullptr), -1);
    EXPECT_EQ(stores.getErrorCode(), MM_STATUS_FETCH_FAILED);
}

}  // namespace
}  // namespace mmdb::test
