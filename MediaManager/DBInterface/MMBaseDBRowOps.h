/*
 * The generic row operations over any table, shared by every data-access class. The thin wrappers
 * (rowForQuery, listForQuery, deleteForQuery and the rest) build a binding of the named type on
 * the caller's transaction and hand it to the base operations. Those operations run one statement
 * or cursor, record the last database code with setDBError, and on failure set the status, flag
 * and text through setFailure before answering -1. When there is no transaction, a read sets
 * isolation type 4 on its binding, and so do delete, update and insert. List reads open a cursor,
 * count its rows, allocate the array, fetch into it and close the cursor again.
 */
#pragma once

// The generic row operations of MMBaseDB, written once for every table: one-row read, list and
// vector reads, delete, update, insert, list allocation and release. A data-access class's
// source unit includes this header and wraps them in its small member operations.

#include <new>
#include <utility>
#include <vector>

#include "MediaManager/DBInterface/MMBaseDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"

// The binding comes from the caller, so the WHERE text is copied into it and the row is always
// copied out of the binding's data.
template <class Record, class Binding>
MmStatus MMBaseDB::baseGetRowForQuery(Record& record, Binding& binding, int& returnCode, char* where) {
    return rowIntoRecord(record, binding, returnCode, where, false);
}

template <class Record, class Binding>
MmStatus MMBaseDB::rowIntoRecord(Record& record, Binding& binding, int& returnCode, char* where, bool fresh) {
    // A binding with no transaction runs its statement alone at isolation type 4.
    if (binding.getTran() == nullptr) binding.setIsolationType(4);
    // A binding made for this read runs its statement while the caller's text is there.
    if (fresh) binding.setWhereInPlace(where);
    else binding.setWhere(where);
    // A binding made for this read fetches straight into the record (what the copy gives).
    constexpr bool direct = requires { binding.getOneRowInto(record); };
    // The direct fetch is chosen at compile time, only when this Binding type offers getOneRowInto
    // for this Record type. A reused binding still fetches through getOneRow.
    if constexpr (direct)
        returnCode = fresh ? binding.getOneRowInto(record) : getOneRow(binding, false, -1, 0);
    else
        returnCode = getOneRow(binding, false, -1, 0);
    // The code is recorded on success too, so a later getDBError reports 0 after a good read.
    setDBError(returnCode);
    if (returnCode != 0) {
        // Any non-zero code, the no-data 100 included, becomes 261, and the record stays
        // untouched.
        setFailure(MM_STATUS_ROW_NOT_FOUND, binding, returnCode);
        return -1;
    }
    // The row is copied from the binding unless the direct fetch already filled the record. For
    // example, fresh true with getOneRowInto available means no copy.
    if (!direct || !fresh) record = *binding.getDataPtr();
    return 0;
}

template <class Record, class Binding>
MmStatus MMBaseDB::BaseGetListForQuery(Binding& binding, char* where, char* order, Record*& list, int& count,
                                       const char* source, int line) {
    // Resetting first means every failure path, and an empty selection, leaves a null list and a
    // count of 0.
    list = nullptr;
    count = 0;
    // A null WHERE or ORDER text keeps whatever the binding already holds.
    if (where != nullptr) binding.setWhere(where);
    if (binding.getTran() == nullptr) binding.setIsolationType(4);
    if (order != nullptr) binding.setOrderBy(order);

    bool opened = false;
    // The cursor is closed only once it has been opened. Any list already allocated is freed, so
    // callers never receive a partial array on failure.
    auto fail = [&] {
        if (opened) binding.closeCursor();
        count = 0;
        BaseDeleteList(list, source, line);
        return -1;
    };

    int returnCode = binding.openSelection();
    setDBError(returnCode);
    if (returnCode != 0) {
        setFailure(MM_STATUS_OPEN_FAILED, binding, returnCode);
        return fail();
    }
    opened = true;
    // A null WHERE text makes the count run over the selection that was just opened.
    if (baseGetRowsInTable(binding, nullptr, count, returnCode) != 0) return fail();
    if (count > 0) {
        // The array is sized by the count, so at most that many rows are fetched even if rows were
        // added since.
        if (allocateDBList(list, count, source, line) != 0) return fail();
        for (int i = 0; i < count; ++i) {
            returnCode = binding.fetchNext();
            setDBError(returnCode);
            if (returnCode == mmdb::db::kNoData) {
                // Rows vanished between the count and the fetches: the list holds the rows that
                // were read, never copies of a stale row that callers would act on twice.
                count = i;
                break;
            }
            if (returnCode != 0) {
                setFailure(MM_STATUS_FETCH_FAILED, binding, returnCode);
                return fail();
            }
            list[i] = *binding.getDataPtr();
        }
        // When the very first fetch found no data, count is 0 and the array is freed. The caller
        // then gets a null list, as for an empty selection.
        if (count == 0) BaseDeleteList(list, source, line);
    }
    binding.closeCursor();
    return 0;
}

// The vector form reports the status in the pair rather than as -1. On open and fetch failures it
// sets only the status and the text, not the error flag.
template <class Record, class Binding>
std::pair<int, std::vector<Record>> MMBaseDB::BaseGetVectorForQuery(Binding& binding, char* where, char* order) {
    std::vector<Record> rows;
    if (where != nullptr) binding.setWhere(where);
    if (binding.getTran() == nullptr) binding.setIsolationType(4);
    if (order != nullptr) binding.setOrderBy(order);

    int returnCode = binding.openSelection();
    setDBError(returnCode);
    if (returnCode != 0) {
        setErrorCode(MM_STATUS_OPEN_FAILED);
        setErrorText(binding.getErrorStr(returnCode));
        return {MM_STATUS_OPEN_FAILED, {}};
    }
    int count = 0;
    if (baseGetRowsInTable(binding, nullptr, count, returnCode) != 0) {
        binding.closeCursor();
        // A status below 1 means the count left no status of its own, so 262 is reported instead.
        const int status = getErrorCode();
        return {status < 1 ? MM_STATUS_GET_ROWS_FAILED : status, {}};
    }
    // This is only a reservation: fewer rows are pushed when rows vanish before the fetch.
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        returnCode = binding.fetchNext();
        setDBError(returnCode);
        if (returnCode == mmdb::db::kNoData) break;  // rows vanished since the count
        if (returnCode != 0) {
            setErrorCode(MM_STATUS_FETCH_FAILED);
            setErrorText(binding.getErrorStr(returnCode));
            binding.closeCursor();
            return {MM_STATUS_FETCH_FAILED, {}};
        }
        rows.push_back(*binding.getDataPtr());
    }
    binding.closeCursor();
    return {0, std::move(rows)};
}

// The pointer argument only selects the Binding type; a binding is built here on tran.
template <class Binding>
MmStatus MMBaseDB::baseRowDelete(Binding*&, char* where, int& returnCode, DBtran* tran) {
    Binding binding(tran);
    if (tran == nullptr) binding.setIsolationType(4);
    binding.setWhere(where);
    returnCode = binding.rowDelete();
    setDBError(returnCode);
    // Any non-zero code, including 100 for no matching row, is 287 with a log line. deleteForQuery
    // then turns 100 into success, but the error state still holds 287.
    if (returnCode == 0) return 0;
    setFailure(MM_STATUS_DELETE_FAILED, binding, returnCode);
    logFailure("baseRowDelete", __FILE__, __LINE__, "%s: Failed delete where = \"%s\", dbtran = 0x%p,  retcode = %d",
               getContextName(), sqlForLog(where).c_str(), static_cast<void*>(tran), returnCode);
    return -1;
}

template <class Binding>
MmStatus MMBaseDB::baseExecuteUpdateQuery(Binding*&, char* where, char* set, int& returnCode, DBtran* tran) {
    Binding binding(tran);
    if (where != nullptr) binding.setWhere(where);
    if (tran == nullptr) binding.setIsolationType(4);
    returnCode = binding.rowUpdate(set);
    setDBError(returnCode);
    // An update that matches no row answers 0, while getDBError still reports 100.
    if (returnCode == 0 || returnCode == mmdb::db::kNoData) return 0;
    setFailure(MM_STATUS_UPDATE_FAILED, binding, returnCode);
    logFailure("baseExecuteUpdateQuery", __FILE__, __LINE__,
               "%s: Failed update where = \"%s\", query = \"%s\", dbtran = 0x%p, retcode = %d", getContextName(),
               sqlForLog(where).c_str(), sqlForLog(set).c_str(), static_cast<void*>(tran), returnCode);
    return -1;
}

template <class Record, class Binding>
MmStatus MMBaseDB::baseRowInsert(Binding*&, Record& record, int& returnCode, DBtran* tran) {
    Binding binding(tran);
    if (tran == nullptr) binding.setIsolationType(4);
    returnCode = binding.insertRecord(record);
    setDBError(returnCode);
    if (returnCode == 0) return 0;
    if (returnCode == mmdb::db::kDuplicateKey) setError(MM_STATUS_DUPLICATE_ROW);  // the previous text stays
    else setFailure(MM_STATUS_INSERT_FAILED, binding, returnCode);
    logFailure("baseRowInsert", __FILE__, __LINE__, "%s: Failed insert dbtran = 0x%p, retcode = %d",
               getContextName(), static_cast<void*>(tran), returnCode);
    return -1;
}

// A count of 0 or less allocates nothing and succeeds with a null list. The nothrow new turns an
// allocation failure into 105 instead of an exception.
template <class Record>
MmStatus MMBaseDB::allocateDBList(Record*& list, int count, const char* source, int line) {
    list = nullptr;
    if (count <= 0) return 0;
    list = new (std::nothrow) Record[static_cast<std::size_t>(count)];
    if (list == nullptr) {
        setError(MM_STATUS_ALLOCATION_FAILED);
        return -1;
    }
    logListMemory("allocateDBList", "Allocated: 0x%p: for Pid: %d: from", list, source, line);
    return 0;
}

template <class Record>
void MMBaseDB::BaseDeleteList(Record*& list, const char* source, int line) {
    // Null is accepted and the pointer is cleared afterwards, so releasing the same list twice
    // does nothing the second time.
    if (list == nullptr) return;
    logListMemory("BaseDeleteList", "Freed: 0x%p: for Pid: %d: from", list, source, line);
    delete[] list;
    list = nullptr;
}

template <class Binding, class Record>
MmStatus MMBaseDB::wholeRowUpdate(Record& row, DBtran* tran, const char* label, const char* source, int line,
                                  int* returnCode) {
    Binding binding(tran);
    // The whole record goes into the binding. rowUpdate with no SET text then writes it over the
    // row its primary key names.
    binding.setValues(&row);
    const int code = binding.rowUpdate(nullptr);
    if (returnCode) *returnCode = code;
    if (code == 0) return 0;
    setErrorCode(MM_STATUS_UPDATE_FAILED);
    // This line is written through logLine, so it appears whether or not the marker file exists.
    if (label != nullptr)
        logLine(3, label, ":%s:%d: Failed with error [%d], %s.", source ? source : "", line, code,
                binding.getErrorStr(code));
    return -1;
}

template <class Binding, class Record>
MmStatus MMBaseDB::rowForQuery(char* where, Record& row, DBtran* tran, int* returnCode) {
    Binding binding(tran);
    int code = 0;
    // fresh is true because this binding exists only for this read. The code reaches returnCode on
    // success as well.
    const MmStatus answer = rowIntoRecord(row, binding, code, where, true);
    if (returnCode) *returnCode = code;
    return answer;
}

template <class Binding, class Record>
MmStatus MMBaseDB::listForQuery(char* where, char* order, Record*& list, int& count, DBtran* tran, const char* source,
                                int line, unsigned int isolation) {
    Binding binding(tran);
    // A non-zero isolation is set before the read. Without a transaction, BaseGetListForQuery
    // still replaces it with 4, so isolation 3 holds only on a caller's transaction.
    if (isolation != 0) binding.setIsolationType(isolation);
    return BaseGetListForQuery(binding, where, order, list, count, source, line);
}

template <class Binding, class Record>
std::pair<int, std::vector<Record>> MMBaseDB::vectorForQuery(char* where, char* order, DBtran* tran) {
    Binding binding(tran);
    return BaseGetVectorForQuery<Record>(binding, where, order);
}

template <class Binding>
MmStatus MMBaseDB::deleteForQuery(char* where, DBtran* tran, int* returnCode) {
    Binding* selector = nullptr;
    int code = 0;
    const MmStatus answer = baseRowDelete(selector, where, code, tran);
    if (returnCode) *returnCode = code;
    // For example, no matching row makes rowDelete answer 100 and baseRowDelete answer -1 with
    // 287, but this wrapper answers 0.
    return answer == 0 || code == mmdb::db::kNoData ? 0 : -1;
}

template <class Binding>
MmStatus MMBaseDB::updateForQuery(char* where, char* set, DBtran* tran, int* returnCode) {
    Binding* selector = nullptr;
    int code = 0;
    const MmStatus answer = baseExecuteUpdateQuery(selector, where, set, code, tran);
    if (returnCode) *returnCode = code;
    return answer;
}

template <class Binding, class Record>
MmStatus MMBaseDB::insertRow(Record& row, DBtran* tran, int* returnCode) {
    Binding* selector = nullptr;
    int code = 0;
    const MmStatus answer = baseRowInsert(selector, row, code, tran);
    if (returnCode) *returnCode = code;
    return answer;
}

template <class Binding>
MmStatus MMBaseDB::countForQuery(char* where, int& count, DBtran* tran) {
    Binding binding(tran);
    int returnCode = 0;
    int counted = 0;
    // count is written only on success; on failure the caller's value stays.
    if (baseGetRowsInTable(binding, where, counted, returnCode) != 0) return -1;
    count = counted;
    return 0;
}

template <class Binding, class Row>
int MMBaseDB::fetchAllRows(Binding& binding, std::vector<Row>& rows) {
    // state starts at 0 for a new read and is passed to each getNextRow call.
    int state = 0;
    for (;;) {
        const int rc = getNextRow(binding, &state, -1, 0);
        if (rc == mmdb::db::kNoData) return 0;
        if (rc != 0) return rc;
        // Rows are appended, so anything already in the vector stays in front of them.
        rows.push_back(*binding.getDataPtr());
    }
}

template <class Body>
MmStatus MMBaseDB::runInTransaction(DBtran* tran, Body&& body) {
    OwnTransaction work(*this, tran);
    // When begin fails, body never runs. Otherwise finish commits or rolls back according to
    // body's answer, and work.get() hands body either the caller's transaction or the one just
    // opened.
    if (work.begin() != 0) return -1;
    return work.finish(body(work.get()));
}
