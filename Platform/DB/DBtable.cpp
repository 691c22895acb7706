#include "Platform/DB/DBtable.h"

#include <cstdarg>
#include <cstring>

#include "Platform/DB/Values/ZKDBDataTypeBase.h"
#include "Platform/DB/ArgumentText.h"
#include "Platform/DB/BackendFactory.h"
#include "Platform/DB/Connection.h"
#include "Platform/DB/Counters.h"
#include "Platform/DB/CutText.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/Dialect.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/InputValues.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/RowCodec.h"
#include "Platform/DB/StandIns.h"
#include "Platform/Sync/FXCriticalSection.h"

using mmdb::db::Connection;
using mmdb::db::ObjectKind;
using mmdb::db::Op;
namespace rc = mmdb::db;

int DBtable::b_newDBBase = 1;
FXCriticalSection DBtable::DBCriticalSection;

DBtable::DBtable(const char* name, int database, DBtran* tran)
    : m_ownName(name ? name : ""), m_name(m_ownName), m_database(database), m_tran(tran) {}

DBtable::DBtable(LastingName name, int database, DBtran* tran)
    : m_name(name.text), m_database(database), m_tran(tran) {}

DBtable::~DBtable() {
    closeCursor();
    if (m_inputValues.capacity() != 0 || m_results.capacity() != 0) rc::keepCallRoom(m_inputValues, m_results);
    if (m_tran != nullptr) {
        DBCriticalSection.Lock();
        m_tran->removeObject(this);
        DBCriticalSection.Unlock();
    }
}

void DBtable::setWhere(const char* text) {
    setWhereInPlace(text);  // the cut mark belongs to the caller's buffer
    m_ownWhere = m_where;
    m_where = m_ownWhere;
}

void DBtable::setWhereInPlace(const char* text) {
    m_whereCut = rc::isCutText(text);
    m_where = text ? text : "";
}

// The caller's order is kept with its keyword, so the translation sees "ORDER BY 2" and keeps
// a column position (a parameter there would order by a constant).
void DBtable::setOrderBy(const char* order) {
    m_keyOrder = false;
    m_orderBy = order != nullptr && *order != '\0' ? std::string("ORDER BY ") + order : std::string();
}

namespace {

// Rows that tie on the caller's order come in the order they were inserted, as the production
// server's scan gives them (the state histories rely on it for rows of one second); newest
// first where the caller asked for it.
constexpr const char* kTieBreak[2] = {", rowid", ", rowid DESC"};

}  // namespace

DBtable::ClassTexts::ClassTexts(const char* table, const char* columns, const char* order, const rc::TableDesc& own)
    : columns(columns),
      selectHead(std::string("SELECT ") + columns + " FROM " + table),
      selectWhere(selectHead + " WHERE "),
      orderClause(order != nullptr && *order != '\0' ? std::string("ORDER BY ") + order : std::string()) {
    if (orderClause.empty() || !rc::PlannedText::literalFree(orderClause)) return;
    // The text a statement's plan (or its one-use form) makes of the clause: with no literal,
    // no value to bind.
    const rc::SqlText translated = rc::toNative(orderClause, &own);
    if (!translated.parameters.empty()) return;
    for (int newestFirst : {0, 1}) orderTail[newestFirst] = " " + translated.sql + kTieBreak[newestFirst];
}

void DBtable::useClassTexts(const ClassTexts& texts) {
    m_classTexts = &texts;
    m_orderBy.clear();
    m_keyOrder = !texts.orderClause.empty();
}

int DBtable::seam(Op operation) {
    rc::noteStatement(m_name, operation, m_isolation);
    return rc::injectedFailure(m_name, operation);
}

bool DBtable::live() const { return m_tran != nullptr && m_tran->isLive(); }

Connection* DBtable::connection(int& code) {
    code = rc::kOk;
    if (m_tran != nullptr && m_tran->endedBy() != rc::kOk) {
        // Run as if it had none, the statement would commit a part of a transaction that was
        // rolled back.
        code = m_tran->endedBy();
        m_error = "the transaction was rolled back by the database: " + m_tran->endedText();
        return nullptr;
    }
    const auto target = rc::isCounterTable(m_name) ? Connection::Target::Counters : Connection::Target::Main;
    Connection* connection = Connection::forThread(target, code);
    if (connection == nullptr) m_error = code == rc::kConnectionFailed ? rc::sessionOpenFailure() : "no database is open";
    return connection;
}

int DBtable::failed(Connection& c, int code) {
    if (code == rc::kOk || code == rc::kNoData) return code;
    // The text of the connection the statement ran on: the thread's next one (after a lost
    // connection) knows nothing of it.
    m_error = c.lastError();
    if (code == rc::kDeadlock && live()) c.endAfterDeadlock(m_tran);
    return code;
}

int DBtable::checkText(std::string_view text) {
    if (!m_whereCut) return rc::kOk;
    m_error = "the SQL text did not fit its buffer and was not run: " + rc::redactForLog(text);
    return rc::kTextCut;
}

void DBtable::selectText(bool countOnly, rc::PlannedText& text, std::string& limit) const {
    const bool keyOrder = m_keyOrder && !countOnly;
    const std::string& order = keyOrder ? m_classTexts->orderClause : m_orderBy;
    const bool ordered = !order.empty() && !countOnly;
    // The class's texts stand for the head of the SELECT (while its column list is the one they
    // were made with) and for a literal-free key order.
    const ClassTexts* head = m_classTexts != nullptr && m_classTexts->columns == m_columnList && !countOnly
                                 ? m_classTexts
                                 : nullptr;
    const ClassTexts* shapedOrder = keyOrder && !m_classTexts->orderTail[0].empty() ? m_classTexts : nullptr;

    // The fixed text around the fragments follows from these alone, which key it at once (the
    // column list and the class's texts are constants: their addresses stand for them).
    char shape[sizeof m_columnList + sizeof head + sizeof shapedOrder + sizeof m_top + 1];
    char* at = shape;
    for (const void* address : {static_cast<const void*>(m_columnList), static_cast<const void*>(head),
                                static_cast<const void*>(shapedOrder)}) {
        std::memcpy(at, &address, sizeof address);
        at += sizeof address;
    }
    std::memcpy(at, &m_top, sizeof m_top);
    shape[sizeof shape - 1] = static_cast<char>((countOnly ? 1 : 0) | (m_where.empty() ? 0 : 2) | (ordered ? 4 : 0) |
                                                (m_lastInsertedFirst ? 8 : 0));
    text.shapeKey(shape);

    const bool where = !m_where.empty();
    if (head != nullptr) {
        text.shaped(where ? head->selectWhere : head->selectHead);
    } else {
        text.shaped(countOnly ? "SELECT COUNT(*) FROM (SELECT 1 FROM " : "SELECT ");
        if (!countOnly) {
            text.shaped(m_columnList);
            text.shaped(" FROM ");
        }
        text.fixed(m_name);
        if (where) text.shaped(" WHERE ");
    }
    if (where) text.fragment(m_where);
    if (ordered && shapedOrder != nullptr) {
        text.shaped(shapedOrder->orderTail[m_lastInsertedFirst ? 1 : 0]);
    } else if (ordered) {
        text.shaped(" ");
        text.fragment(order);
        text.shaped(kTieBreak[m_lastInsertedFirst ? 1 : 0]);
    } else if (m_lastInsertedFirst && !countOnly) {
        text.shaped(" ORDER BY rowid DESC");
    }
    if (m_top > 0) {
        limit = " LIMIT " + std::to_string(m_top);
        text.shaped(limit);
    }
    if (countOnly) text.shaped(") AS counted");  // a server names every derived table
}

// ---- Selection ---------------------------------------------------------------------------------

int DBtable::openSelection() {
    closeCursor();
    if (m_kind != ObjectKind::Table) return openProcedure();
    if (const int injected = seam(Op::Open)) return injected;
    if (const int cut = checkText(m_where)) return cut;
    int code = rc::kOk;
    Connection* c = connection(code);
    if (c == nullptr) return code;
    rc::PlannedText text(m_desc);
    std::string limit;
    selectText(false, text, limit);
    code = c->preparePlanned(text, m_selection);
    return code == rc::kOk ? code : failed(*c, code);
}

int DBtable::openProcedure() {
    if (const int injected = seam(Op::Call)) return injected;
    std::vector<rc::SqlValue> built;
    const std::vector<rc::SqlValue>* inputs = &built;
    if (m_kind == ObjectKind::Cursor) {
        built.emplace_back(m_arguments);
    } else if (b_newDBBase && m_inputsBound) {
        if (m_boundInputs.empty()) {
            inputs = &m_inputValues;  // the call reads them where they are
        } else {
            built.reserve(m_inputValues.size() + m_boundInputs.size());
            built = m_inputValues;
            for (const auto& input : m_boundInputs) built.push_back(rc::inputValue(*input));
        }
    } else if (!rc::parseArgumentText(m_arguments, built)) {
        m_error = "malformed argument text for " + std::string(m_name);
        return rc::kMisuse;
    }
    int code = rc::kOk;
    Connection* c = connection(code);
    if (c == nullptr) return code;
    rc::ProcedureResult result = rc::callProcedure(m_name, *inputs, *c, liveTran());
    if (result.rc != rc::kOk && result.rc != rc::kNoData) {
        failed(*c, result.rc);
        if (!result.error.empty()) m_error = result.error;
        return result.rc;
    }
    // Taken in full before the first row is handed out, since callers write while they iterate.
    m_results = std::move(result.rows);
    m_nextResult = 0;
    m_resultsOpen = true;
    return rc::kOk;
}

int DBtable::fetchNext() { return fetch(m_row, false); }

int DBtable::oneRowInto(void* row) {
    int code = openSelection();
    if (code == rc::kOk) code = fetch(row, true);
    closeCursor();
    return code;
}

int DBtable::fetch(void* row, bool asCopied) {
    if (!m_selection && !m_resultsOpen) {
        m_error = "fetch without an open selection on " + std::string(m_name);
        return rc::kMisuse;
    }
    if (const int injected = rc::injectedFailure(m_name, Op::Fetch)) return injected;
    if (m_resultsOpen) {
        if (m_nextResult >= m_results.size()) return rc::kNoData;
        if (m_desc) rc::readRow(m_results[m_nextResult], *m_desc, row, m_indicators);
        ++m_nextResult;
        return rc::kOk;
    }
    // The statement steps on the connection it was prepared on.
    Connection& c = *m_selection.owner();
    int code = c.step(m_selection);
    if (code == rc::kOk) {
        if (m_desc == nullptr) return rc::kOk;
        m_selection->readRow(*m_desc, row, m_indicators, asCopied);
        return rc::kOk;
    }
    m_selection.release();  // done: no read snapshot stays open
    return failed(c, code);
}

int DBtable::countRows(int& returnCode) {
    if (const int injected = rc::injectedFailure(m_name, Op::Count)) {
        returnCode = injected;
        return -1;
    }
    if (m_kind != ObjectKind::Table) {
        returnCode = m_resultsOpen ? rc::kOk : rc::kMisuse;
        return m_resultsOpen ? static_cast<int>(m_results.size()) : -1;
    }
    if ((returnCode = checkText(m_where)) != rc::kOk) return -1;
    Connection* c = connection(returnCode);
    if (c == nullptr) return -1;
    rc::PlannedText text(m_desc);
    std::string limit;
    selectText(true, text, limit);
    rc::StatementLease statement;
    returnCode = c->preparePlanned(text, statement);
    if (returnCode == rc::kOk) returnCode = c->step(statement);
    if (returnCode != rc::kOk) {
        failed(*c, returnCode);
        return -1;
    }
    return static_cast<int>(statement->columnInteger(0));
}

void DBtable::closeCursor() {
    m_selection.release();
    if (m_resultsOpen) {
        // The rows stay until the next call or the end of the binding, which keeps their room.
        m_resultsOpen = false;
    }
}

// ---- Procedure and cursor inputs ---------------------------------------------------------------

void DBtable::valuesClauseCheck(std::size_t room) { m_arguments.reserve(room); }

void DBtable::querySizeCheck(std::size_t room, bool) { m_arguments.reserve(room); }

int DBtable::CallDBsprintfWrapper(const char* format, ...) {
    va_list args;
    va_start(args, format);
    m_arguments = mmdb::db::formatSql(format, args);
    va_end(args);
    return static_cast<int>(m_arguments.size());
}

void DBtable::ClearBoundInputs() {
    m_inputValues.clear();
    m_boundInputs.clear();
    m_inputsBound = false;
}

void DBtable::BindInput(ZKDBDataTypeBase* value) { m_boundInputs.emplace_back(value); }

void DBtable::reserveInputs(std::size_t count) { m_boundInputs.reserve(count); }

std::vector<rc::SqlValue>& DBtable::bindInputValues(std::size_t count) {
    m_boundInputs.clear();
    m_inputsBound = true;
    return rc::takeInputRoom(m_inputValues, count);
}

// ---- Diagnostics -------------------------------------------------------------------------------

const char* DBtable::getErrorStr(int returnCode) {
    if (m_error.empty()) {
        switch (returnCode) {
            case rc::kOk: m_error = "success"; break;
            case rc::kNoData: m_error = "no rows"; break;
            case rc::kDuplicateKey: m_error = "duplicate key"; break;
            case rc::kLockTimeout: m_error = "lock wait timed out"; break;
            case rc::kDeadlock: m_error = "lock conflict"; break;
            default: {
                // A failure outside this binding's statements (a transaction's start or commit,
                // a counter's draw): the last error text of the connection to the binding's
                // database, when there is one; why there is none, when it could not be made.
                const auto target =
                    rc::isCounterTable(m_name) ? Connection::Target::Counters : Connection::Target::Main;
                Connection* c = Connection::current(target);
                if (c && !c->lastError().empty()) m_error = c->lastError();
                else if (returnCode == rc::kConnectionFailed && !rc::sessionOpenFailure().empty())
                    m_error = rc::sessionOpenFailure();
                else m_error = "database error " + std::to_string(returnCode);
                break;
            }
        }
    }
    return m_error.c_str();
}

// ---- Free functions ----------------------------------------------------------------------------

int getOneRow(DBtable& binding, bool, int, int) {
    int code = binding.openSelection();
    if (code == rc::kOk) code = binding.fetchNext();
    binding.closeCursor();
    return code;
}

int getNextRow(DBtable& binding, int* state, int, int) {
    if (state == nullptr || *state == 0) {
        const int code = binding.openSelection();
        if (code != rc::kOk) return code;
        if (state) *state = 1;
    }
    const int code = binding.fetchNext();
    if (code != rc::kOk) {
        binding.closeCursor();
        if (state) *state = 0;
    }
    return code;
}
