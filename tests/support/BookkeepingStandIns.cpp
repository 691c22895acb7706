/*
 * Adds one JMAdminJobStatsTable row of a job id, status and opType by plain SQL, returning
 * executeSql's result code.
 */
#include "tests/support/BookkeepingStandIns.h"

#include <string>

#include "Platform/DB/Schema.h"

namespace mmdb::test {

int addJobManagerStats(int jobId, int status, int opType) {
    return db::executeSql("INSERT INTO JMAdminJobStatsTable (JobId, Status, opType) VALUES (" + std::to_string(jobId) +
                          ", " + std::to_string(status) + ", " + std::to_string(opType) + ")");
}

}  // namespace mmdb::test
