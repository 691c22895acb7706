/*
 * Shared base for the alert tests: a database from TestDatabase, a fresh AlertStandIns per test
 * made after the database and destroyed before it, and capture of events and log lines. Static
 * helpers insert rows as plain SQL text and fail the test on any nonzero result. presentFields
 * reduces an AlertFields to the sorted set of names of the fields that hold a value, so a test can
 * compare which fields an alert carried in a single equality check.
 */
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Db/Tbl/APP_Client.h"
#include "Db/Tbl/ArchGroup.h"
#include "Db/Tbl/ArchGroupCopy.h"
#include "Db/Tbl/MMDrive.h"
#include "Db/Tbl/MMDrivePool.h"
#include "Db/Tbl/MMExportLocation.h"
#include "Db/Tbl/MMLibrary.h"
#include "Db/Tbl/MMMountPath.h"
#include "Db/Tbl/MMSpareGroup.h"
#include "Db/Tbl/NTDetectedAlerts.h"
#include "Platform/DB/Schema.h"
#include "Platform/Events/AlertFields.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/AlertStandIns.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {

// A fresh database, the double of the procedures the senders read, and capture of
// alerts, events and log lines.
class AlertFixture : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        standIns = std::make_unique<AlertStandIns>();
    }
    void TearDown() override {
        standIns.reset();
        TestDatabase::TearDown();
    }

    // Any nonzero result fails the current test and prints the statement; as an ASSERT inside a
    // helper it returns only from the helper, not from the test body.
    static void sql(const std::string& statement) { ASSERT_EQ(db::executeSql(statement), 0) << statement; }

    // A storage policy with its copies; the first copy is the default.
    static void policy(int policyId, std::initializer_list<int> copies) {
        // Needs at least one copy, since the first one listed becomes defaultCopy. policy(3, {5,
        // 6}) inserts policy 3 named 'SP3' with default copy 5, then copies 5 and 6 named 'copy5'
        // and 'copy6' under policy 3.
        sql("INSERT INTO archGroup (id, defaultCopy, name) VALUES (" + std::to_string(policyId) + ", " +
            std::to_string(*copies.begin()) + ", 'SP" + std::to_string(policyId) + "')");
        for (int copy : copies)
            sql("INSERT INTO archGroupCopy (id, archGroupId, name) VALUES (" + std::to_string(copy) + ", " +
                std::to_string(policyId) + ", 'copy" + std::to_string(copy) + "')");
    }
    // A detected alert; a null entity stays NULL.
    static void detected(int alertType, int criteria, const char* entityId) {
        // detected(1, 2, nullptr) writes NULL for entityId; any other text is wrapped in single
        // quotes exactly as given.
        sql("INSERT INTO NTDetectedAlerts (alertType, criteria, entityId) VALUES (" + std::to_string(alertType) + ", " +
            std::to_string(criteria) + ", " + (entityId ? "'" + std::string(entityId) + "'" : std::string("NULL")) +
            ")");
    }

    MMDebug logger;
    CaptureEvents captured;
    CaptureLog log;
    std::unique_ptr<AlertStandIns> standIns;
};

// The names of the fields an alert carries.
inline std::set<std::string> presentFields(const events::AlertFields& f) {
    std::set<std::string> out;
// Adds a field's name when its optional holds a value, whatever that value is, so an empty string
// still counts as present.
#define MMDB_ALERT_FIELD_(name) \
    if (f.name.has_value()) out.insert(#name);
    MMDB_ALERT_FIELD_(alertId)
    MMDB_ALERT_FIELD_(alertText)
    MMDB_ALERT_FIELD_(condition)
    MMDB_ALERT_FIELD_(clearCondition)
    MMDB_ALERT_FIELD_(conditionCleared)
    MMDB_ALERT_FIELD_(libraryId)
    MMDB_ALERT_FIELD_(libraryName)
    MMDB_ALERT_FIELD_(otherLibId)
    MMDB_ALERT_FIELD_(driveId)
    MMDB_ALERT_FIELD_(driveName)
    MMDB_ALERT_FIELD_(revevEzuzeClientId)
    MMDB_ALERT_FIELD_(revevEzuzeName)
    MMDB_ALERT_FIELD_(drivePoolId)
    MMDB_ALERT_FIELD_(drivePoolName)
    MMDB_ALERT_FIELD_(exportLocationId)
    MMDB_ALERT_FIELD_(exportLocName)
    MMDB_ALERT_FIELD_(sparePoolId)
    MMDB_ALERT_FIELD_(mountPathId)
    MMDB_ALERT_FIELD_(sparePoolMountPathName)
    MMDB_ALERT_FIELD_(storPolicyId)
    MMDB_ALERT_FIELD_(storPolicyName)
    MMDB_ALERT_FIELD_(copyId)
    MMDB_ALERT_FIELD_(copyName)
    MMDB_ALERT_FIELD_(mediaId)
    MMDB_ALERT_FIELD_(description)
    MMDB_ALERT_FIELD_(jobId)
    MMDB_ALERT_FIELD_(threshold)
    MMDB_ALERT_FIELD_(mediaSpaceLeft)
    MMDB_ALERT_FIELD_(failureReason)
    MMDB_ALERT_FIELD_(comment)
    MMDB_ALERT_FIELD_(thresholdComment)
    MMDB_ALERT_FIELD_(mediaLabel)
    MMDB_ALERT_FIELD_(failureReasonMessageId)
    MMDB_ALERT_FIELD_(failureReasonParam)
    MMDB_ALERT_FIELD_(mediaList)
    MMDB_ALERT_FIELD_(mediaIdList)
    MMDB_ALERT_FIELD_(moreMediaToCome)
    MMDB_ALERT_FIELD_(recallReason)
    MMDB_ALERT_FIELD_(recallDestination)
    MMDB_ALERT_FIELD_(recallTime)
    MMDB_ALERT_FIELD_(kqInitiator)
    MMDB_ALERT_FIELD_(kqSourceLoc)
    MMDB_ALERT_FIELD_(kqTransitLoc)
    MMDB_ALERT_FIELD_(kqDestLoc)
    MMDB_ALERT_FIELD_(kqPolicyId)
    MMDB_ALERT_FIELD_(bytesToBeCopied)
    MMDB_ALERT_FIELD_(numOfJobsToBeCopied)
    MMDB_ALERT_FIELD_(oldestJobEndTime)
    MMDB_ALERT_FIELD_(message)
#undef MMDB_ALERT_FIELD_
    if (!f.arguments.empty()) out.insert("arguments");
    // arguments, a container rather than an optional, counts as present only when non-empty; the
    // set is sorted, so two results compare equal exactly when they hold the same names.
    return out;
}

}  // namespace mmdb::test
