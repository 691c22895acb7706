// The statement point of a connection's transaction (OdbcConnection.h, "A failed statement undoes
// only itself"): one savepoint, moved up to just before each statement that may change what the
// transaction holds, and rolled back to when that statement fails.
//
// Cost: one round trip per statement inside a transaction (the release of the old point and the
// new point go together), as the driver's own statement rollback took; none outside one. A
// statement prepared and then run, or run again after a failure, keeps the point it has.
#include "Platform/DB/Odbc/OdbcConnection.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::db::odbc {
namespace {

constexpr std::string_view kSetPoint = "SAVEPOINT mmdb_statement";
constexpr std::string_view kMovePoint = "RELEASE SAVEPOINT mmdb_statement;SAVEPOINT mmdb_statement";
constexpr std::string_view kBackToPoint = "ROLLBACK TO SAVEPOINT mmdb_statement";
constexpr std::string_view kProbe = "SELECT 1";  // fails in a failed transaction

}  // namespace

int OdbcConnection::beforeStatement(const void* statement) {
    if (autocommit_) return kOk;
    const bool pointHolds =
        pointIsNewest_ && (pointOwner_ == nullptr || (pointOwner_ == statement && !pointOwnerRan_));
    if (!pointHolds) {
        // Releasing the old point keeps what was done after it; only the newest one is needed.
        if (const int rc = run(pointIsNewest_ ? kMovePoint : kSetPoint); rc != kOk) {
            forgetStatementPoint();
            if (!lost_ && transactionFailure_.empty()) transactionFailure_ = lastError_;
            return rc;
        }
        pointIsNewest_ = true;
        pointOwnerRan_ = false;
    }
    pointOwner_ = statement;
    return kOk;
}

void OdbcConnection::statementRan(const void* statement) {
    if (!autocommit_ && pointOwner_ == statement) pointOwnerRan_ = true;
}

void OdbcConnection::statementFailed(const void* statement) {
    if (autocommit_ || lost_) return;
    // The caller is told of the statement's failure, not of the way back.
    const std::string error = lastError_;
    const std::string sqlState = lastSqlState_;
    if (pointIsNewest_ && pointOwner_ == statement && run(kBackToPoint) == kOk) {
        pointOwner_ = nullptr;  // the point stays, with nothing after it
        pointOwnerRan_ = false;
    } else if (run(kProbe) != kOk) {
        // The server's transaction failed with the statement (the failure was not the driver's
        // alone, such as a value that does not fit the caller's room).
        forgetStatementPoint();
        if (transactionFailure_.empty()) transactionFailure_ = error;
    }
    lastError_ = error;
    lastSqlState_ = sqlState;
}

}  // namespace mmdb::db::odbc
