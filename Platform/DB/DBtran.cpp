/*
 * A transaction on the thread's main connection. startTran begins it and keeps that connection.
 * commitTran commits it, or rolls it back if the commit fails. rollbackTran and the destructor
 * roll it back only while isLive holds. endedByDatabase keeps the code and text of an ending
 * forced by the database, which a later commit reports.
 */
#include "Platform/DB/DBtran.h"

#include <algorithm>

#include "Platform/DB/Connection.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/ReturnCodes.h"

using mmdb::db::Connection;

DBtran::~DBtran() {
    if (isLive()) connection_->rollback(this);
}

bool DBtran::isLive() const {
    if (connection_ == nullptr) return false;
    // A connection replaced since (lost, or another database opened) no longer holds it.
    return Connection::current(Connection::Target::Main) == connection_ && connection_->isOpen(this);
}

void DBtran::endedByDatabase(int rc, std::string text) {
    endedBy_ = rc;
    endedText_ = std::move(text);
}

int DBtran::startTran() {
    if (const int injected = mmdb::db::injectedFailure(mmdb::db::kTransactionObject, mmdb::db::Op::Begin))
        return injected;
    int rc = mmdb::db::kOk;
    Connection* connection = Connection::forThread(Connection::Target::Main, rc);
    if (connection == nullptr) return rc;
    // Cleared before beginning, so a new transaction never reports the previous one's forced
    // ending.
    endedBy_ = 0;
    endedText_.clear();
    rc = connection->begin(this);
    if (rc == mmdb::db::kOk) connection_ = connection;
    return rc;
}

int DBtran::commitTran(bool) {
    // A transaction the database ended answers with that code; one never begun answers kMisuse.
    if (!isLive()) return endedBy_ != 0 ? endedBy_ : mmdb::db::kMisuse;
    if (const int injected = mmdb::db::injectedFailure(mmdb::db::kTransactionObject, mmdb::db::Op::Commit)) {
        connection_->rollback(this);
        return injected;
    }
    const int rc = connection_->commit(this);
    // On a failed commit it is rolled back, so it never stays open.
    if (rc != mmdb::db::kOk) connection_->rollback(this);
    return rc;
}

int DBtran::rollbackTran() {
    // Rolling back one that is no longer live is not an error.
    if (!isLive()) return mmdb::db::kOk;
    connection_->rollback(this);
    return mmdb::db::kOk;
}

void DBtran::addObject(DBtable* binding) { objects_.push_back(binding); }

void DBtran::removeObject(DBtable* binding) { std::erase(objects_, binding); }
