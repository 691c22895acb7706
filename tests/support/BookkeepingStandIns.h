#pragma once

// Stand-ins of the database objects the service-bookkeeping classes rely on but do not declare:
// the procedures MMGetSetMMTask and MMSetEntityAction, and the job manager's table
// JMAdminJobStatsTable. Register them in a fixture after the database is open.
//
//   registerBookkeepingStandIns();
//   ASSERT_EQ(createJobManagerStatsTable(), 0);
//   addJobManagerStats(7, 2, 63);

namespace mmdb::test {

// MMGetSetMMTask(0, 0, type, metadata, 0): inserts a task of the type with the metadata, in
// status 0, created now, no retries, and answers the new row (taskId, taskType, metadata,
// retryCount); the caller's fetch loop then ends with 100.
// MMSetEntityAction(entity, type, operation, zone, time): inserts or updates the MMEntityAction
// row (UNCEnableTime follows the enable time) and answers one row with the old time and zone
// ("" when there was no row), the new ones as decimal texts, error code 0 and an empty message.
void registerBookkeepingStandIns();

// Creates JMAdminJobStatsTable (JobId, Status, opType): 0 or a table-layer code.
int createJobManagerStatsTable();
// One job of the job manager.
int addJobManagerStats(int jobId, int status, int opType);

}  // namespace mmdb::test
