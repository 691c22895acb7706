#include "Platform/DB/Connection.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/Sql/SqlTokenizer.h"
#include "Platform/Log/EvDebug.h"

// The connection's transactions: savepoints for nesting, and the writes that must survive a
// rollback of the transactions around them (see Connection.h, points 2 and 3).

namespace mmdb::db {
namespace {

// The table an INSERT (or REPLACE) statement writes to, as written ("history.T" or "T"); none
// for any other statement.
std::optional<std::string> insertTarget(std::string_view sql) {
    std::vector<sql::Token> words;
    for (const sql::Token& token : sql::tokenize(sql)) {
        if (sql::isTrivia(token)) continue;
        words.push_back(token);
        if (words.size() == 7) break;
    }
    auto word = [&](std::size_t k, std::string_view w) {
        return k < words.size() && words[k].kind == sql::TokenKind::Identifier && sql::equalsIgnoreCase(words[k].text, w);
    };
    auto name = [&](std::size_t k) {
        return k < words.size() &&
               (words[k].kind == sql::TokenKind::Identifier || words[k].kind == sql::TokenKind::QuotedIdentifier);
    };
    std::size_t k = 0;
    if (word(0, "INSERT")) {
        k = 1;
        if (word(1, "OR")) k = 3;
    } else if (!word(0, "REPLACE")) {
        return std::nullopt;
    } else {
        k = 1;
    }
    if (!word(k, "INTO") || !name(k + 1)) return std::nullopt;
    std::string table(words[k + 1].text);
    if (k + 3 < words.size() && words[k + 2].kind == sql::TokenKind::Operator && words[k + 2].text == "." && name(k + 3)) {
        table += '.';
        table += words[k + 3].text;
    }
    return table;
}

}  // namespace

bool Connection::isOpen(const DBtran* tran) const {
    if (tran == nullptr) return false;
    for (const Frame& frame : frames_)
        if (frame.owner == tran) return true;
    return false;
}

void Connection::recordWrite(const SqlText& text, DBtran* tran) { record(text, tran, true); }

void Connection::record(const SqlText& text, DBtran* tran, bool pinInsert) {
    lastRecorded_ = nullptr;
    if (frames_.empty()) return;  // autocommit: nothing to undo, nothing to re-run
    std::vector<RecordedWrite>* list = &survivors_;  // given no (live) transaction: independent of the open ones
    for (std::size_t k = 0; k < frames_.size(); ++k) {
        if (frames_[k].owner != tran) continue;
        if (k == 0) return;  // the outermost transaction's write
        list = &frames_[k].pending;  // a nested transaction's own write
        break;
    }
    list->push_back(RecordedWrite{text, false});
    // An insert re-run after the rollback would draw a new row id; the pin moves the re-run row
    // to the id the insert got now, which rows and callers may already hold. Pinning never
    // collides: the rows present after the re-run all held their ids together before it.
    std::optional<std::string> table = pinInsert ? insertTarget(text.sql) : std::nullopt;
    std::string pin = table ? session_->pinInsertedRow(*table) : std::string();
    if (table && pin.empty()) table.reset();
    if (table && session_->changes() == 1) {
        list->push_back(RecordedWrite{SqlText{std::move(pin), {session_->lastInsertId()}}, true});
    } else {
        table.reset();
    }
    lastRecorded_ = &(*list)[list->size() - (table ? 2 : 1)].text;
}

void Connection::patchLastRecordedSerial(std::int64_t serial) {
    if (lastRecorded_ != nullptr && !lastRecorded_->parameters.empty()) lastRecorded_->parameters.front() = serial;
    lastRecorded_ = nullptr;
}

int Connection::begin(DBtran* tran) {
    if (isOpen(tran)) return kMisuse;
    if (frames_.empty())
        if (const int rc = session_->beginTransaction(); rc != kOk) return rc;
    std::string savepoint = "mmdb_sp_" + std::to_string(++savepointSerial_);
    const int rc = session_->command("SAVEPOINT " + savepoint);
    if (rc != kOk) {
        if (frames_.empty()) session_->rollbackTransaction();
        return rc;
    }
    frames_.push_back(Frame{tran, std::move(savepoint), survivors_.size(), {}});
    return kOk;
}

int Connection::commit(DBtran* tran) {
    if (frames_.empty() || frames_.back().owner != tran) return kMisuse;
    Frame& frame = frames_.back();
    const int rc = session_->command("RELEASE SAVEPOINT " + frame.savepoint);
    if (rc != kOk) return rc;
    if (frames_.size() > 1) {
        // A nested transaction was independent on the production server: once committed, its
        // writes survive a rollback of the transactions around it.
        for (RecordedWrite& write : frame.pending) survivors_.push_back(std::move(write));
        frames_.pop_back();
        return kOk;
    }
    frames_.pop_back();
    return commitOutermost();
}

int Connection::commitOutermost() {
    // The writes answered 0 inside the transaction commit with it; if its commit fails they are
    // committed on their own.
    std::vector<RecordedWrite> writes = std::move(survivors_);
    survivors_.clear();
    std::optional<std::int64_t> mark;
    if (!writes.empty()) mark = session_->transactionMark();
    const int rc = session_->commitTransaction();
    if (rc != kOk) commitOnTheirOwn(writes, mark);
    giveBackTransactionLocks();
    return rc;
}

void Connection::rollback(DBtran* tran) {
    std::size_t k = 0;
    while (k < frames_.size() && frames_[k].owner != tran) ++k;
    if (k == frames_.size()) return;
    // The server ended the transaction with the session: every frame goes.
    if (session_->lost()) return endLostTransactions(kConnectionFailed);
    const Frame frame = std::move(frames_[k]);
    frames_.resize(k);  // the frames nested in it go with it
    session_->command("ROLLBACK TO SAVEPOINT " + frame.savepoint);
    // Re-run the independent writes that the rollback undid, before the lock is released.
    // Recording is off while they run: frames_ no longer holds the rolled-back frame, and the
    // survivors stay listed for an outer rollback.
    std::vector<RecordedWrite> keep(survivors_.begin() + static_cast<long>(frame.survivorsMark), survivors_.end());
    survivors_.resize(frame.survivorsMark);
    std::vector<Frame> outer = std::move(frames_);
    frames_.clear();
    rerun(keep, [&](const SqlText& text) { return executeNative(text, nullptr, nullptr) == kOk && changes() == 1; });
    if (session_->lost()) {
        // Lost while re-running: the writes go to a new connection with the outer frames' own.
        frames_ = std::move(outer);
        for (RecordedWrite& write : keep) survivors_.push_back(std::move(write));
        return endLostTransactions(kConnectionFailed);
    }
    frames_ = std::move(outer);
    for (RecordedWrite& write : keep) survivors_.push_back(std::move(write));
    session_->command("RELEASE SAVEPOINT " + frame.savepoint);
    if (k == 0) commitOutermost();  // the re-run writes are kept
}

int Connection::holdUntilTransactionEnds(std::uint64_t key) {
    const std::string_view sql = session_->transactionLockSql();
    if (frames_.empty() || sql.empty()) return kOk;
    if (std::find(transactionLocks_.begin(), transactionLocks_.end(), key) != transactionLocks_.end()) return kOk;
    // The key in two halves: the named locks take it whole, a key space of their own.
    const SqlValue halves[] = {SqlValue{static_cast<std::int64_t>(static_cast<std::int32_t>(key >> 32))},
                               SqlValue{static_cast<std::int64_t>(static_cast<std::int32_t>(key))}};
    StatementLease statement;
    int rc = prepareNative(sql, std::span(halves), statement);
    if (rc == kOk) rc = step(statement);
    if (rc == kNoData) rc = kServerError;
    // A failed take leaves nothing held, and a lost session ended the transaction already.
    if (rc == kOk && !frames_.empty()) transactionLocks_.push_back(key);
    return rc;
}

void Connection::giveBackTransactionLocks() {
    if (transactionLocks_.empty()) return;
    transactionLocks_.clear();
    if (session_->lost()) return;
    if (session_->command(session_->transactionUnlockSql()) != kOk && !session_->lost())
        log_error(__FILE__, __LINE__, "the locks of an ended transaction could not be given back: %s",
                  session_->lastError().c_str());
}

// ---- Transactions ended by the database ---------------------------------------------------------

template <class Run>
void Connection::rerun(const std::vector<RecordedWrite>& writes, Run&& run) {
    bool insertedOne = false;
    for (const RecordedWrite& write : writes) {
        if (write.pinsPrevious && !insertedOne) continue;  // never move a row this re-run did not make
        insertedOne = run(write.text);
    }
}

int Connection::noteFailure(int rc) {
    if (session_->lost() && !frames_.empty()) endLostTransactions(rc);
    return rc;
}

void Connection::noteEnded(std::size_t first, int rc) {
    for (std::size_t k = first; k < frames_.size(); ++k)
        if (frames_[k].owner != nullptr) frames_[k].owner->endedByDatabase(rc, session_->lastError());
}

void Connection::endAfterDeadlock(DBtran* tran) {
    std::size_t k = 0;
    while (k < frames_.size() && frames_[k].owner != tran) ++k;
    if (k == frames_.size()) return;
    noteEnded(k, kDeadlock);
    rollback(tran);
}

void Connection::endLostTransactions(int rc) {
    noteEnded(0, rc);
    // The server rolled the whole transaction back: the independent writes and the committed
    // nested transactions it held were never committed, though they were answered 0.
    std::vector<RecordedWrite> writes = std::move(survivors_);
    survivors_.clear();
    frames_.clear();
    session_->rollbackTransaction();
    commitOnTheirOwn(writes, std::nullopt);
    giveBackTransactionLocks();
}

void Connection::commitOnTheirOwn(const std::vector<RecordedWrite>& writes, std::optional<std::int64_t> mark) {
    if (writes.empty()) return;
    std::string failure;
    std::unique_ptr<BackendSession> fresh;
    BackendSession* on = session_.get();
    if (session_->lost()) {
        fresh = session_->openAnother(failure);
        if (fresh != nullptr && mark && fresh->committed(*mark)) return;
        on = fresh.get();
    }
    int rc = on != nullptr ? on->beginTransaction() : kConnectionFailed;
    if (rc == kOk) {
        rerun(writes, [&](const SqlText& text) {
            std::unique_ptr<BackendStatement> statement;
            int step = on->prepare(text.sql, statement);
            if (step != kOk) return false;
            bindParameters(*statement, text.parameters);
            while ((step = statement->step()) == kOk) {
            }
            return step == kNoData && on->changes() == 1;
        });
        rc = on->commitTransaction();
    }
    if (rc != kOk)
        log_error(__FILE__, __LINE__, "%zu writes answered 0 inside a transaction that ended could not be committed: %s",
                  writes.size(), on != nullptr ? on->lastError().c_str() : failure.c_str());
}

}  // namespace mmdb::db
