// A process that forks goes on using the database in the child: the child's thread opens sessions
// of its own at its first statement, and never uses, ends or closes the ones it inherited, which
// its parent goes on using. A child reports by its exit status (no assertion runs there) and
// ends with _exit().
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "Platform/Config/Settings.h"
#include "Platform/DB/Counters.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/Schema.h"
#include "Platform/Locks/CNamedMutex.h"
#include "tests/db/TestHelpers.h"
#include "tests/support/ProcessChannel.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

// Runs `body` in a forked child whose exit status is the body's answer (0: all went as expected).
template <class Body>
pid_t forkChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

int exitStatus(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ForkedChild : public TestDatabase {
protected:
    void SetUp() override {
        TestDatabase::SetUp();
        open(30000);  // a child's write waits for its parent's transaction on the embedded database
        config::setOverride("Locks", "Directory", (dir / "locks").string());
        createTestTables();
    }
    void TearDown() override {
        config::clearOverrides();
        TestDatabase::TearDown();
    }
};

// The parent's thread used its session for a named lock (on the server: the counters' session)
// before it forked. The child's lock is its own: the parent cannot take it while the child
// holds it, as it could on its own session.
TEST_F(ForkedChild, TakesANamedLockOnASessionOfItsOwnAfterItsParentTookOne) {
    {
        CNamedMutex parents("PARENT_LOCK", nullptr, false);
        ASSERT_TRUE(parents.lock(-1, false)) << parents.lastError();
        parents.unlock();
    }
    Channel up, down;
    const pid_t child = forkChild([&] {
        CNamedMutex mutex("CHILD_LOCK", nullptr, false);
        if (!mutex.lock(-1, false)) return 1;
        if (!up.send('L') || down.receive() != 'U') return 2;
        mutex.unlock();
        return 0;
    });
    up.receiveOnly();
    ASSERT_EQ(up.receive(), 'L');
    CNamedMutex childs("CHILD_LOCK", nullptr, false);
    EXPECT_FALSE(childs.lock(100, false)) << "the child's lock was taken on its parent's session";
    down.send('U');
    EXPECT_EQ(exitStatus(child), 0);

    // The parent's sessions go on: the child neither ended them nor spoke on them.
    EXPECT_TRUE(childs.lock(-1, false)) << childs.lastError();
    childs.unlock();
    CNamedMutex parents("PARENT_LOCK", nullptr, false);
    EXPECT_TRUE(parents.lock(-1, false)) << parents.lastError();
    parents.unlock();
    EXPECT_EQ(insertItem("after"), 0);
    EXPECT_EQ(countItems(), 1);
}

// The parent forks inside a transaction, in the middle of a fetch, after a counter draw. The
// child reads and writes on its own sessions; the parent's transaction and fetch, which the
// child inherited, fail there without touching the parent's session (a rollback that reached
// it would undo the parent's rows). The parent's transaction then commits, and the child's row
// is there.
TEST_F(ForkedChild, ReadsAndWritesWhileItsParentHoldsATransactionOpen) {
    ASSERT_EQ(insertItem("before"), 0);
    long long drawn = 0;
    ASSERT_EQ(db::nextCounterValue("FORK_COUNTER", drawn), 0);
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(insertItem("parent", &tran), 0);
    ItemTable list;
    int state = 0;
    ASSERT_EQ(getNextRow(list, &state, 0, 0), 0);

    Channel up;
    const pid_t child = forkChild([&] {
        if (getNextRow(list, &state, 0, 0) == 0) return 1;
        tran.rollbackTran();
        if (countItems("Name = 'before'") != 1 || countItems("Name = 'parent'") != 0) return 2;
        long long value = 0;
        if (db::nextCounterValue("FORK_COUNTER", value) != 0 || value != drawn + 1) return 3;
        if (!up.send('R')) return 4;
        if (insertItem("child") != 0) return 5;  // on the embedded database, once the parent commits
        return 0;
    });
    up.receiveOnly();
    ASSERT_EQ(up.receive(), 'R');
    EXPECT_EQ(getNextRow(list, &state, 0, 0), 0) << "the parent's fetch goes on";
    EXPECT_EQ(getNextRow(list, &state, 0, 0), db::kNoData);
    EXPECT_EQ(tran.commitTran(false), 0);
    EXPECT_EQ(exitStatus(child), 0);
    EXPECT_EQ(countItems("Name = 'parent'"), 1);
    EXPECT_EQ(countItems("Name = 'child'"), 1);
    long long next = 0;
    EXPECT_EQ(db::nextCounterValue("FORK_COUNTER", next), 0);
    EXPECT_EQ(next, drawn + 2);
}

// On the embedded database the child's connection takes the locks by which other processes know
// it is there, although its parent's connections held them when it forked: the parent, closing
// its last connection while the child writes, must leave the log the child writes to in place.
TEST_F(ForkedChild, GoesOnWritingAfterItsParentClosedTheDatabase) {
    if (onServerBackend()) GTEST_SKIP() << "the server keeps the log";
    ASSERT_EQ(insertItem("parent"), 0);
    Channel up, down;
    const pid_t child = forkChild([&] {
        if (insertItem("child") != 0) return 1;
        if (!up.send('W') || down.receive() != 'C') return 2;
        if (insertItem("child") != 0) return 3;
        return countItems("Name = 'child'") == 2 ? 0 : 4;
    });
    up.receiveOnly();
    ASSERT_EQ(up.receive(), 'W');
    db::closeDatabase();
    EXPECT_EQ(countItems(), -1000 - db::kNotOpen) << "the parent's connection is closed at its next statement";
    down.send('C');
    EXPECT_EQ(exitStatus(child), 0);
    open();
    EXPECT_EQ(countItems("Name = 'child'"), 2);
    EXPECT_EQ(db::executeSql("PRAGMA integrity_check"), 0);
}

}  // namespace
}  // namespace mmdb::test
