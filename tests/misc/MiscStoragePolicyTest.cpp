// Storage policies and copies: reads by id and by media group, their failures, and reads inside a
// caller's open transaction.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "Db/Tbl/ArchStream.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/support/MiscFixture.h"

namespace mmdb::test {
namespace {

// Unlike MiscJobs, rows are taken by reference so that the id the insert writes back can be
// returned, and an optional transaction is passed through.
class StoragePolicies : public MiscFixture {
protected:
    template <class Binding, class Record>
    void insert(Record& row, DBtran* tran = nullptr) {
        Binding* selector = nullptr;
        int rc = 0;
        ASSERT_EQ(misc.baseRowInsert(selector, row, rc, tran), 0) << rc;
    }

    // Inserts a storage policy with the given name and defaultSnapCopy, and returns the id
    // assigned by the insert.
    int addPolicy(const char* name, int defaultSnapCopy = 0, DBtran* tran = nullptr) {
        ArchGroup_t row;
        std::snprintf(row.name, sizeof row.name, "%s", name);
        // 16 bytes hold "owned text" and its terminator; the read-back test expects this text
        // through its own copy.
        row.description = new char[16];
        std::strcpy(row.description, "owned text");
        row.defaultSnapCopy = defaultSnapCopy;
        insert<ArchGroup>(row, tran);
        return row.id;
    }

    int addCopy(int policyId, const char* name, int dedupeFlags = 0) {
        ArchGroupCopy_t row;
        row.archGroupId = policyId;
        std::snprintf(row.name, sizeof row.name, "%s", name);
        row.dedupeFlags = dedupeFlags;
        // A fixed value the tests never vary, so the read-back can check a field set outside the
        // test's arguments.
        row.extendedFlags = 0x1000;
        insert<ArchGroupCopy>(row);
        return row.id;
    }

    // One stream row linking a policy copy to a media group, with flags that decide whether the
    // stream is considered.
    void addStream(int policyId, int copyId, int stream, int mediaGroupId, int flags) {
        ArchStream_t row;
        row.archGroupId = policyId;
        row.archGroupCopyId = copyId;
        row.stream = stream;
        row.mediaGroupId = mediaGroupId;
        row.flags = flags;
        insert<ArchStream>(row);
    }
};

TEST_F(StoragePolicies, PolicyAndCopyAreReadById) {
    const int policyId = addPolicy("gold", 0);
    const int copyId = addCopy(policyId, "primary", 0x40000);

    ArchGroup_t policy;
    ASSERT_EQ(misc.getSPInfo(policyId, policy, nullptr), 0);
    EXPECT_EQ(policy.id, policyId);
    EXPECT_STREQ(policy.name, "gold");
    ASSERT_NE(policy.description, nullptr);
    EXPECT_STREQ(policy.description, "owned text");

    ArchGroupCopy_t copy;
    ASSERT_EQ(misc.getSPCopyInfo(copyId, copy, nullptr), 0);
    EXPECT_EQ(copy.archGroupId, policyId);
    EXPECT_STREQ(copy.name, "primary");
    EXPECT_EQ(copy.dedupeFlags, 0x40000);
    EXPECT_EQ(copy.extendedFlags, 0x1000);
}

TEST_F(StoragePolicies, MissingRowsAnswer261WithCode100AndLeaveTheRecord) {
    const int policyId = addPolicy("gold");
    ArchGroup_t policy;
    // Preset so the test can show that a missing row leaves the record untouched.
    policy.defaultCopy = 42;
    EXPECT_EQ(misc.getSPInfo(policyId + 1, policy, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    // 100 is the database layer's code for no row; getErrorCode reports the row-not-found status
    // alongside it.
    EXPECT_EQ(misc.getDBError(), 100);
    EXPECT_EQ(policy.defaultCopy, 42);

    ArchGroupCopy_t copy;
    copy.copy = 7;
    EXPECT_EQ(misc.getSPCopyInfo(99, copy, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(copy.copy, 7);
}

TEST_F(StoragePolicies, AFailedReadAnswers261WithTheLayersCodeAndText) {
    const int policyId = addPolicy("gold");
    db::injectFailure("archGroup", 1105);
    ArchGroup_t policy;
    EXPECT_EQ(misc.getSPInfo(policyId, policy, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(misc.getDBError(), 1105);
    EXPECT_TRUE(misc.getErrorFlag());
    EXPECT_STRNE(misc.getLastErrorText(), "");
    // After the failed read the record keeps its default id 0.
    EXPECT_EQ(policy.id, 0);
}

TEST_F(StoragePolicies, ReadsWithoutATransactionRunAtType4AndSeeTheThreadsOpenTransaction) {
    DBtran tran(false);
    int rc = 0;
    // The policy is inserted inside this open transaction and is not committed.
    ASSERT_EQ(misc.startTransaction(&tran, rc), 0);
    const int policyId = addPolicy("uncommitted", 5, &tran);

    db::watchStatements(true);
    ArchGroup_t policy;
    // Called without a transaction, the read still sees the uncommitted row (defaultSnapCopy 5)
    // and runs at isolation 4.
    ASSERT_EQ(misc.getSPInfo(policyId, policy, nullptr), 0);
    EXPECT_EQ(policy.defaultSnapCopy, 5);
    const auto statements = db::watchedStatements();
    ASSERT_FALSE(statements.empty());
    EXPECT_EQ(statements.front().isolation, 4u);

    ArchGroup_t inside;
    ASSERT_EQ(misc.getSPInfo(policyId, inside, &tran), 0);
    misc.rollbackTransaction(&tran);
    // After the rollback the row is gone, so a read outside any transaction fails.
    EXPECT_EQ(misc.getSPInfo(policyId, inside, nullptr), -1);
}

TEST_F(StoragePolicies, TheCopyOfAMediaGroupIgnoresStreamsWithFlag2AndAnswersTheLowestId) {
    const int policyId = addPolicy("gold");
    const int first = addCopy(policyId, "first");
    const int second = addCopy(policyId, "second");
    // For media group 30 the second copy's stream is inserted first, yet the first copy, which has
    // the lower id, is returned. For media group 40 every stream has bit 2 set.
    addStream(policyId, second, 1, 30, 0);
    addStream(policyId, first, 1, 30, 0);
    addStream(policyId, first, 2, 40, 2);
    addStream(policyId, second, 2, 40, 2 | 1);

    ArchGroupCopy_t copy;
    ASSERT_EQ(misc.getSPCopyInfoByMediaGroupId(30, copy, nullptr), 0);
    EXPECT_EQ(copy.id, first);

    // Nothing qualifies, so the call returns -1 and the copy keeps the id from the previous read.
    EXPECT_EQ(misc.getSPCopyInfoByMediaGroupId(40, copy, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(copy.id, first);
}

}  // namespace
}  // namespace mmdb::test
