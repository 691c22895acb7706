#pragma once

// The job manager's table JMAdminJobStatsTable belongs to the embedded schema; tests add jobs.
//
//   addJobManagerStats(7, 2, 63);

namespace mmdb::test {

// One job of the job manager.
int addJobManagerStats(int jobId, int status, int opType);

}  // namespace mmdb::test
