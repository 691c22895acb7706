// Storage-policy and copy look-ups: copies of a store, replicas of snapshot copies, the policy of a
// copy, the data-mover type, the policy and copy standing for a store, the leftovers of offline
// replication and the deduplicating policies of a host.
#include <gtest/gtest.h>

#include <set>

#include "Platform/DB/FailureSeam.h"
#include "tests/storage/StorageFixture.h"

namespace mmdb::test {
namespace {

class PolicyLookups : public StorageFixture {
protected:
    static void policy(int id, int flags = 0, int defaultSnapCopy = 0) {
        sql("INSERT INTO archGroup (id, name, flags, defaultSnapCopy) VALUES (" + std::to_string(id) + ", 'p" +
            std::to_string(id) + "', " + std::to_string(flags) + ", " + std::to_string(defaultSnapCopy) + ")");
    }
    static void copy(int id, int policyId, const std::string& more = "", const std::string& values = "") {
        sql("INSERT INTO archGroupCopy (id, archGroupId, name" + more + ") VALUES (" + std::to_string(id) + ", " +
            std::to_string(policyId) + ", 'c" + std::to_string(id) + "'" + values + ")");
        // The service that creates copies writes every mark; an unset one is 0.
        sql("UPDATE archGroupCopy SET isSnapCopy = COALESCE(isSnapCopy, 0), isMirrorCopy = COALESCE(isMirrorCopy, "
            "0), flags = COALESCE(flags, 0), dedupeFlags = COALESCE(dedupeFlags, 0), extendedFlags = "
            "COALESCE(extendedFlags, 0) WHERE id = " + std::to_string(id));
    }
    static void link(int copyId, int storeId, int flags = 0) {
        sql("INSERT INTO archCopySIDBStore (CopyId, SIDBStoreId, TarrovinId, flags) VALUES (" +
            std::to_string(copyId) + ", " + std::to_string(storeId) + ", 2, " + std::to_string(flags) + ")");
    }
};

TEST_F(PolicyLookups, TheCopyOfAStoreSkipsCopiesWithTheNeverAnsweredBit) {
    policy(1);
    struct Case {
        int flags7, flags9, answer, copyId;
    } cases[] = {{0, 0, 0, 7}, {0x8000000, 0, 0, 9}, {0x8000000, 0x8000000, -1, 0}};
    for (const auto& c : cases) {
        sql("DELETE FROM archGroupCopy");
        sql("DELETE FROM archCopySIDBStore");
        copy(7, 1, ", dedupeFlags", ", " + std::to_string(c.flags7));
        copy(9, 1, ", dedupeFlags", ", " + std::to_string(c.flags9));
        link(7, 50);
        link(9, 50);
        ArchGroupCopy_t row;
        EXPECT_EQ(misc.getCopyInfoForStore(50, row, nullptr), c.answer);
        EXPECT_EQ(row.id, c.copyId);
        if (c.answer != 0) {
            EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
        }
    }
}

TEST_F(PolicyLookups, TheActiveReplicaNeedsBothBitsAndNoMirror) {
    policy(1);
    copy(5, 1, ", isSnapCopy", ", 1");
    copy(6, 1, ", sourceCopyId, isSnapCopy, extendedFlags", ", 5, 1, 256");                // one bit only
    copy(8, 1, ", sourceCopyId, isSnapCopy, isMirrorCopy, extendedFlags", ", 5, 1, 1, 524544");  // mirror
    int replica = 99;
    int active = 42;
    EXPECT_EQ(misc.getSnapCopyId(5, replica, active, nullptr), -1);
    EXPECT_EQ(replica, 0);
    EXPECT_EQ(active, 42);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_STREQ(misc.getLastErrorText(), "No Active Replica Copies found for Snap Copy[5]");

    // Both bits, and a bit above bit 31 that must survive the read.
    copy(12, 1, ", sourceCopyId, isSnapCopy, isActive, extendedFlags", ", 5, 1, 3, " +
                    std::to_string((1LL << 40) | 0x80100));
    ASSERT_EQ(misc.getSnapCopyId(5, replica, active, nullptr), 0);
    EXPECT_EQ(replica, 12);
    EXPECT_EQ(active, 3);
    ArchGroupCopy_t row;
    ASSERT_EQ(misc.getSPCopyInfo(12, row, nullptr), 0);
    EXPECT_EQ(row.extendedFlags, (1LL << 40) | 0x80100);
}

TEST_F(PolicyLookups, ThePolicyOfACopyAndThePrimarySnapCopy) {
    policy(1, 0, 4);
    copy(4, 1);
    copy(5, 1);
    copy(6, 0);  // no policy

    bool primary = false;
    ASSERT_EQ(misc.isPrimarySnapCopy(4, primary, nullptr), 0);
    EXPECT_TRUE(primary);
    ASSERT_EQ(misc.isPrimarySnapCopy(5, primary, nullptr), 0);
    EXPECT_FALSE(primary);

    ArchGroup_t row;
    ASSERT_EQ(misc.getArchGroupInfoByCopyId(5, row, nullptr), 0);
    EXPECT_EQ(row.id, 1);
    EXPECT_EQ(row.defaultSnapCopy, 4);

    // A copy without a policy: -1 with the error state as it was, the flag false, the record emptied.
    misc.setError(7, "earlier");
    primary = true;
    EXPECT_EQ(misc.isPrimarySnapCopy(6, primary, nullptr), -1);
    EXPECT_FALSE(primary);
    EXPECT_EQ(misc.getArchGroupInfoByCopyId(6, row, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), 7);
    EXPECT_STREQ(misc.getLastErrorText(), "earlier");
    EXPECT_EQ(row.id, 0);
    EXPECT_EQ(row.defaultSnapCopy, 0);

    EXPECT_EQ(misc.getArchGroupInfoByCopyId(77, row, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(PolicyLookups, TheDataMoverTypeComesFromTheDefaultDataPath) {
    policy(1);
    copy(3, 1);
    int moverType = -5;
    int poolType = -6;
    EXPECT_EQ(misc.getCopyDataMoverType(3, moverType, poolType, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), 923);
    EXPECT_EQ(moverType, -5);
    EXPECT_EQ(poolType, -6);

    const int host = addClient("mover", "mover.host", 16);
    sql("INSERT INTO MMHost (ClientId, MmHostType) VALUES (" + std::to_string(host) + ", 3)");
    sql("INSERT INTO MMDrivePool (DrivePoolId, DrivePoolType) VALUES (20, 2)");
    sql("INSERT INTO MMDataPath (DataPathId, CopyId, DrivePoolId, HostClientId, Flag) VALUES (1, 3, 20, " +
        std::to_string(host) + ", 1)");
    ASSERT_EQ(misc.getCopyDataMoverType(3, moverType, poolType, nullptr), 0);
    EXPECT_EQ(moverType, 3);
    EXPECT_EQ(poolType, 2);

    db::injectFailure("MMGetDataMoverType", 1105);
    moverType = poolType = -1;
    EXPECT_EQ(misc.getCopyDataMoverType(3, moverType, poolType, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_EQ(moverType, -1);
}

TEST_F(PolicyLookups, ThePolicyAndCopyOfAStore) {
    // Copies 3 and 8 share store 60; the flags of their policies (1 and 2) decide.
    struct Case {
        const char* name;
        int links;          // 0: none, 1: copy 3 only (its row missing), 2: copies 3 and 8
        int flags1, flags2;
        int fetchFailure;   // fail the fetch after the first link
        int answer, policyId, copyId;
        bool global;
    } cases[] = {
        {"no link", 0, 0, 0, 0, -1, -11, -12, false},
        {"one link, copy missing", 1, 0, 0, 0, -1, -11, 3, false},
        {"bit on the second policy", 2, 0, 0x100, 0, 0, 2, 8, true},
        {"bit on both", 2, 0x100, 0x100, 0, 0, 1, 3, true},
        {"bit on none", 2, 0, 0, 0, 0, -11, -12, false},
        {"failed fetch after the first link", 2, 0, 0x100, 1105, -1, -11, -12, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM archGroup");
        sql("DELETE FROM archGroupCopy");
        sql("DELETE FROM archCopySIDBStore");
        policy(1, c.flags1);
        policy(2, c.flags2);
        if (c.links == 2) {
            copy(3, 1);
            copy(8, 2);
            link(3, 60);
            link(8, 60);
        } else if (c.links == 1) {
            link(3, 60);
        }
        if (c.fetchFailure != 0)
            db::injectFailure("archCopySIDBStore", c.fetchFailure, {.operations = db::Op::Fetch, .passFirst = 1});
        bool global = false;
        int policyId = -11;
        int copyId = -12;
        EXPECT_EQ(misc.getArchGroupAndCopyFromStoreId(60, global, policyId, copyId, nullptr), c.answer);
        EXPECT_EQ(global, c.global);
        EXPECT_EQ(policyId, c.policyId);
        EXPECT_EQ(copyId, c.copyId);
        db::clearInjectedFailures();
    }
    // One link whose copy exists: that copy and its policy, not marked global.
    sql("DELETE FROM archCopySIDBStore");
    link(8, 61);
    bool global = false;
    int policyId = 0;
    int copyId = 0;
    ASSERT_EQ(misc.getArchGroupAndCopyFromStoreId(61, global, policyId, copyId, nullptr), 0);
    EXPECT_EQ(copyId, 8);
    EXPECT_EQ(policyId, 2);
    EXPECT_FALSE(global);
}

TEST_F(PolicyLookups, LeftoversOfOfflineReplication) {
    policy(1, 0x1000, 10);  // collected; its primary snapshot copy has a volume, which does not count
    policy(2, 0x1000, 20);  // has a control host
    policy(3, 0x1000, 30);  // a secondary snapshot copy has a volume
    policy(4, 0, 40);       // no bit
    copy(10, 1, ", isSnapCopy, flags", ", 1, 1073741824");  // primary: left out
    copy(11, 1, ", isSnapCopy, flags", ", 1, 1073741824");  // collected
    copy(12, 1, ", isSnapCopy, flags", ", 1, 0");           // no bit
    copy(21, 2, ", isSnapCopy, flags", ", 1, 1073741824");  // control host
    copy(31, 3, ", isSnapCopy, flags", ", 1, 1073741824");  // has a volume
    copy(41, 4, ", isSnapCopy, flags", ", 1, 1073741824");  // collected (the policy bit plays no part)
    sql("INSERT INTO ArchGroupControlHost (ArchGroupId, ControlHostId) VALUES (2, 77)");
    sql("INSERT INTO SMVolume (SMVolumeId, CopyId) VALUES (1, 10), (2, 31)");

    std::set<int> policies{99};
    std::set<int> copies{98, 11};
    ASSERT_EQ(misc.getSPandCopyToDelForOfflineReplication(policies, copies, nullptr), 0);
    EXPECT_EQ(policies, (std::set<int>{1, 99}));
    EXPECT_EQ(copies, (std::set<int>{11, 41, 98}));

    // A failed policy scan answers -1 and the copy scan does not run.
    std::set<int> none;
    std::set<int> noCopies;
    db::injectFailure("archGroup", 1105, {.operations = db::Op::Open});
    EXPECT_EQ(misc.getSPandCopyToDelForOfflineReplication(none, noCopies, nullptr), -1);
    EXPECT_TRUE(noCopies.empty());
}

TEST_F(PolicyLookups, DeduplicatingPoliciesOfAHost) {
    policy(1);
    policy(2, 0x20);  // left out
    policy(3);
    copy(10, 1);
    copy(11, 1);
    copy(20, 2);
    copy(30, 3);
    link(10, 70);
    link(11, 71);
    link(20, 70);
    link(30, 72);
    sql("INSERT INTO IdxSIDBSubStore (SIDBStoreId, ClientId) VALUES (70, 5), (71, 5), (72, 6)");

    ArchGroup_t* list = nullptr;
    int count = -1;
    ASSERT_EQ(misc.getObjectLevelDedupStoragePolicyListForHost(5, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].id, 1);
    misc.DeleteList(list, __FILE__, __LINE__);
    EXPECT_EQ(list, nullptr);

    ASSERT_EQ(misc.getObjectLevelDedupStoragePolicyListForHost(9, list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace mmdb::test
