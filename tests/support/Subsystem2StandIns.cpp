/*
 * Stands in for two database procedures and four fixture tables that the tests need but do not
 * own. The table statements run on whatever database is open, and the procedures are registered by
 * name as lambdas. Each JZ5UpdateSearchServerCoreInfo call it accepts overwrites one
 * function-local vector, which lastSearchCoreInputs returns, so a test reads it after the call.
 */
#include "tests/support/Subsystem2StandIns.h"

#include <string>
#include <utility>
#include <vector>

#include "Platform/DB/Schema.h"
#include "Platform/DB/StandIns.h"

namespace mmdb::test {

std::vector<db::SqlValue>& recordedInputs() {
    // This is built on first use and shared by every test in the process, so a refused call still
    // leaves the previous accepted call's inputs here.
    static std::vector<db::SqlValue> inputs;
    return inputs;
}

const std::vector<db::SqlValue>& lastSearchCoreInputs() { return recordedInputs(); }

int createSubsystem2FixtureTables() {
    const char* ddl[] = {
        "CREATE TABLE IF NOT EXISTS TM_SubTask (subTaskId INTEGER PRIMARY KEY, taskId INTEGER NOT NULL, "
        "operationType INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS TM_SubTaskOptions (subTaskId INTEGER NOT NULL, optionId INTEGER NOT NULL, "
        "value TEXT)",
        "CREATE TABLE IF NOT EXISTS ntnotificationrule (id INTEGER PRIMARY KEY, alertTypeId INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS ntselcriteria (ruleId INTEGER NOT NULL, availCriteriaId INTEGER NOT NULL)",
    };
    // Stops at the first statement that fails and returns its code, leaving the tables made before
    // it in place. IF NOT EXISTS lets a second call on the same database return 0.
    for (const char* statement : ddl)
        if (const int rc = db::executeSql(statement); rc != 0) return rc;
    return 0;
}

void registerSubsystem2StandIns() {
    db::registerProcedure("MMPruneData", [](db::ProcedureCall&) {
        return db::ProcedureResult{.rc = 0, .rows = {{std::int64_t{0}, std::int64_t{0}, std::string{}}}, .error = {}};
    });

    db::registerProcedure("JZ5UpdateSearchServerCoreInfo", [](db::ProcedureCall& call) {
        const std::int64_t coreId = db::asInt(call.input(1));
        // A core id of 0, for example, answers (1, "Invalid core id [0].") with rc 0 and records
        // nothing.
        if (coreId < 1) {
            return db::ProcedureResult{
                .rc = 0,
                .rows = {{std::int64_t{1}, "Invalid core id [" + std::to_string(coreId) + "]."}},
                .error = {}};
        }
        std::vector<db::SqlValue> values;
        // Records inputs 0 through 18, where position 1 is the core id checked above.
        for (std::size_t i = 0; i < 19; ++i) values.push_back(call.input(i));
        recordedInputs() = std::move(values);
        return db::ProcedureResult{.rc = 0, .rows = {{std::int64_t{0}, std::monostate{}}}, .error = {}};
    });
}

}  // namespace mmdb::test
