#pragma once

// Stand-ins of the database objects that clients, jobs and counters read without owning them:
// the procedures MMPruneData and JZ5UpdateSearchServerCoreInfo, and the scheduler and
// notification tables that only sub-selects read (TM_SubTask, TM_SubTaskOptions,
// ntnotificationrule, ntselcriteria).
//
//   createSubsystem2FixtureTables();
//   registerSubsystem2StandIns();

#include <vector>

#include "Platform/DB/SqlValue.h"

namespace mmdb::test {

// Creates the fixture tables (SQLite's dialect) on the open database. 0 or a return code.
int createSubsystem2FixtureTables();

// MMPruneData: one result row (0, 0, "") — the pruning rules belong to the database.
// JZ5UpdateSearchServerCoreInfo: keeps its nineteen arguments (lastSearchCoreInputs) and answers
// (0, NULL); a core id below 1 is refused with (1, "Invalid core id [n].").
void registerSubsystem2StandIns();

// The arguments of the last accepted JZ5UpdateSearchServerCoreInfo call, in order.
const std::vector<db::SqlValue>& lastSearchCoreInputs();

}  // namespace mmdb::test
