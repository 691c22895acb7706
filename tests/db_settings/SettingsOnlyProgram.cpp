// A program that names its database only in the settings (MMDB_CONFIG), as a service does. Its
// threads start together and the first call of each reads the list of items named "listed"
// (each row read again on the way); then each
// rolls back a transaction and commits another. Prints what went wrong, one line each, and exits
// 0 when nothing did.
//
//   settings_only_program <threads> <items listed>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>  // TestTable.h's fixture helper

#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "tests/db/TestHelpers.h"

namespace {

std::mutex reportMutex;
int failures = 0;

void report(int thread, const std::string& what) {
    std::lock_guard lock(reportMutex);
    std::printf("thread %d: %s\n", thread, what.c_str());
    ++failures;
}

void runThread(int thread, int listed, std::latch& start) {
    using namespace mmdb::test;
    start.arrive_and_wait();
    ItemTable list;
    list.setWhere("Name = 'listed'");
    int state = 0;
    int rows = 0;
    int rc = 0;
    while ((rc = getNextRow(list, &state, 0, 0)) == 0) {
        ++rows;
        // Each listed row read again, as callers do while they iterate.
        if (const int count = countItems(("Id = " + std::to_string(list.row.Id)).c_str()); count != 1)
            report(thread, "row " + std::to_string(list.row.Id) + " counted " + std::to_string(count));
    }
    if (rc != mmdb::db::kNoData || rows != listed)
        report(thread, "the list answered " + std::to_string(rc) + " after " + std::to_string(rows) + " rows of " +
                           std::to_string(listed));
    {
        DBtran tran;
        if ((rc = tran.startTran()) != 0) report(thread, "start answered " + std::to_string(rc));
        if ((rc = insertItem(("undone-" + std::to_string(thread)).c_str(), &tran)) != 0)
            report(thread, "insert answered " + std::to_string(rc));
        tran.rollbackTran();
    }
    DBtran tran;
    if ((rc = tran.startTran()) != 0) report(thread, "start answered " + std::to_string(rc));
    if ((rc = insertItem(("kept-" + std::to_string(thread)).c_str(), &tran)) != 0)
        report(thread, "insert answered " + std::to_string(rc));
    if ((rc = tran.commitTran()) != 0) report(thread, "commit answered " + std::to_string(rc));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings_only_program <threads> <items listed>\n");
        return 2;
    }
    const int threads = std::atoi(argv[1]);
    const int listed = std::atoi(argv[2]);
    std::latch start(threads);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) running.emplace_back(runThread, t, listed, std::ref(start));
    for (std::thread& thread : running) thread.join();
    return failures == 0 ? 0 : 1;
}
