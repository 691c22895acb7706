#pragma once

// The frame of the snapshot-record data-access classes (SMSnapShotEngineDB, SMControlHostDB,
// SMSnapShotDB, SMSnapToSnapDB, SMTestCloneDetailsDB, SMHostAliasDB, SMEndPointDB,
// SMDeletedSnapShotDB): the same low-level members over each class's one table, written once.
//
//   class SMHostAliasDB : public SMRecordDB<SMHostAlias> { … };
//   SMHostAliasDB aliases(log);
//   aliases.getRowForQuery(where, row, tran);      // 0, or -1 with 261
//
// Answers: 0 success, -1 failure with the status in the error state (MMBaseDB). A one-row read
// that finds nothing fails with 261 (database code 100) and leaves the record as it was; a
// delete or update that matches nothing succeeds, the delete leaving 287 and code 100 in the
// error state. Statements run in the caller's transaction, or without one at isolation type 4.
// Texts are formatted with the base's sized formatter: a caller's text is never cut, and a text
// value inside quotes of a format is always data. One object belongs to one thread at a time.

#include <cstring>
#include <string>
#include <type_traits>

#include "Db/RowModel/Binding.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/TableDesc.h"

namespace mmdb::records {

template <class Traits>
const mmdb::db::TableDesc& tableOf(const mmdb::rowmodel::Binding<Traits>*) {
    return Traits::desc;
}

}  // namespace mmdb::records

template <class Binding>
class SMRecordDB : public MMBaseDB {
public:
    using Row = typename Binding::Record;

    // One row by a WHERE text (trusted, ready SQL): 0 with the row, or -1 with 261.
    MmStatus getRowForQuery(char* where, Row& row, DBtran* tran) { return rowForQuery<Binding>(where, row, tran); }
    // The rows of a WHERE text (null: all) in the order given (null: the table's own); source and
    // line name the caller in the list log. On failure the list is null and count 0 (283, 262,
    // 105 or 259).
    MmStatus GetListForQuery(char* where, char* orderBy, Row*& list, int& count, DBtran* tran, const char* source,
                             int line) {
        return listForQuery<Binding>(where, orderBy, list, count, tran, source, line);
    }
    // A text longer than limit characters: -1 with 112 and the error flag, no text. An empty
    // text passes; a null text answers -1 with 109.
    MmStatus checkString(const char* text, int limit) {
        if (refuseNull(text)) return -1;
        return refuseLonger(std::strlen(text), limit);
    }
    // A fixed-width text field: longer than limit, or with no terminator inside its width,
    // answers -1 with 112 (nothing beyond the field is read).
    template <std::size_t N>
    MmStatus checkField(const char (&field)[N], int limit) {
        return refuseLonger(strnlen(field, N), limit);
    }
    // Deletes the rows of a WHERE text (trusted, ready SQL). None matched: 0, with 287 and
    // database code 100 left in the error state; another failure -1 with 287.
    MmStatus deleteRowForQuery(char* where, DBtran* tran) { return deleteForQuery<Binding>(where, tran); }
    // Updates the rows of a WHERE text with a SET text (both trusted, ready SQL): 0 also when
    // none matched; -1 with 289 and the table layer's text.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran) {
        return updateForQuery<Binding>(where, set, tran);
    }

protected:
    SMRecordDB(MMDebug& logger, const char* contextName) { initBase(logger, contextName); }

    // A null text answers 109 with the error flag: true when the operation must stop.
    bool refuseNull(const char* text) {
        if (text != nullptr) return false;
        setError(MM_STATUS_NULL_ARGUMENT);
        return true;
    }

    template <class... Args>
    std::string sql(const char* format, Args... args) {
        return MMDBsprintfSized(format, args...);
    }


    // One row of the formatted WHERE text, through getRowForQuery of the class.
    template <class Self, class... Args>
    MmStatus readWhere(Self& self, Row& row, DBtran* tran, const char* format, Args... args) {
        std::string where = sql(format, args...);
        return self.getRowForQuery(where.data(), row, tran);
    }
    // The rows of the formatted WHERE text (null format: all rows), in the table's order,
    // through GetListForQuery of the class.
    template <class Self, class... Args>
    MmStatus listWhere(Self& self, Row*& list, int& count, DBtran* tran, const char* format, Args... args) {
        if (format == nullptr) return self.GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
        std::string where = sql(format, args...);
        return self.GetListForQuery(where.data(), nullptr, list, count, tran, __FILE__, __LINE__);
    }
    template <class... Args>
    MmStatus deleteWhere(DBtran* tran, const char* format, Args... args) {
        std::string where = sql(format, args...);
        return deleteRowForQuery(where.data(), tran);
    }

    // The insert after the class's value check: 264 for a duplicate, 288 otherwise; on success
    // the record holds the stored row, its serial value included.
    MmStatus insertChecked(Row& row, DBtran* tran) { return insertRow<Binding>(row, tran); }

    // Sets one integer column of the rows whose key column (keyColumn) equals key. column must
    // name an integer column of the table (letters i, b or x, any letter case); anything else
    // answers -1 with 103 and runs nothing. 0 also when no row matched.
    template <class Value>
    MmStatus setColumn(const char* keyColumn, int key, const char* column, Value value, DBtran* tran) {
        const char* declared = declaredIntegerColumn(mmdb::records::tableOf(static_cast<const Binding*>(nullptr)), column);
        if (declared == nullptr) {
            setError(MM_STATUS_INVALID_ARGUMENT, "the column is not an integer column of the table");
            return -1;
        }
        std::string where = sql("%s = %d", keyColumn, key);
        std::string set = sql(std::is_same_v<Value, long long> ? "%s = %lld" : "%s = %d", declared, value);
        return executeUpdateQuery(where.data(), set.data(), tran);
    }

    // Writes every column of the record over the row its key names (or, for a table without a
    // key, over the rows of where), in the caller's transaction or an own one (start 290,
    // commit 254, rolled back on any failure). Any non-zero code of the update, 100 (no row)
    // included, sets 289 alone: no flag, text or database code.
    MmStatus replaceRow(Row& row, DBtran* tran, const char* where = nullptr) {
        return runInTransaction(tran, [&](DBtran* use) {
            if (where == nullptr) return wholeRowUpdate<Binding>(row, use);
            Binding binding(use);
            binding.setWhere(where);
            binding.setValues(&row);
            if (binding.rowUpdate(nullptr) == 0) return 0;
            setErrorCode(MM_STATUS_UPDATE_FAILED);
            return -1;
        });
    }

private:
    MmStatus refuseLonger(std::size_t length, int limit) {
        if (length <= static_cast<std::size_t>(limit < 0 ? 0 : limit)) return 0;
        setErrorCode(MM_STATUS_STRING_TOO_LONG);
        setErrorFlag(true);
        return -1;
    }
};
