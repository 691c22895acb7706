// Two processes writing the same database at once: each write succeeds or answers 1012 after
// the busy time-out, and nothing is lost or corrupted. Each child opens the test's database
// anew: a connection inherited across fork() stays its parent's.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/Schema.h"
#include "tests/db/TestHelpers.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

class TwoProcesses : public TestDatabase {};

TEST_F(TwoProcesses, EveryCommittedRowOfConcurrentWritersIsThere) {
    createTestTables();
    constexpr int kRounds = 100;
    int pipes[2][2];
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        ASSERT_EQ(pipe(pipes[child]), 0);
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            open();  // a fresh connection in the child
            int committed = 0;
            for (int i = 0; i < kRounds; ++i) {
                DBtran tran(false);
                int rc = tran.startTran();
                if (rc == 0) rc = insertItem(child == 0 ? "left" : "right", &tran);
                if (rc == 0) rc = tran.commitTran(false);
                if (rc == 0) ++committed;
                else if (rc != db::kLockTimeout) _exit(2);
            }
            if (write(pipes[child][1], &committed, sizeof committed) != sizeof committed) _exit(3);
            _exit(0);
        }
        close(pipes[child][1]);
    }
    int committed[2] = {0, 0};
    for (int child = 0; child < 2; ++child) {
        int status = 0;
        ASSERT_EQ(waitpid(children[child], &status, 0), children[child]);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        ASSERT_EQ(read(pipes[child][0], &committed[child], sizeof(int)), static_cast<ssize_t>(sizeof(int)));
        close(pipes[child][0]);
    }
    EXPECT_GT(committed[0] + committed[1], 0);
    EXPECT_EQ(countItems("Name = 'left'"), committed[0]);
    EXPECT_EQ(countItems("Name = 'right'"), committed[1]);
    if (!onServerBackend()) {
        EXPECT_EQ(db::executeSql("PRAGMA integrity_check"), 0);
    }
}

}  // namespace
}  // namespace mmdb::test
