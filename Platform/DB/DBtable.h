#pragma once

// The table layer's binding: the base of every table, procedure and cursor binding. A binding
// lives for one operation on the caller's stack, built on the caller's DBtran* (or none), and
// holds one bound row record that each fetch fills.
//
//   IdxSIDBStore table(tran);            // a binding built by the row model
//   table.setWhere(whereText);           // a finished text: never formatted again
//   int rc = getOneRow(table, false, -1, 0);
//   if (rc == 0) use(*table.getDataPtr());
//
// Return codes: 0 success; 100 no (more) rows, or no row matched an update or delete; 101
// duplicate key; 1012 lock time-out; 1025 lock conflict; others as in ReturnCodes.h, whose
// text getErrorStr() gives. Not thread-safe: one binding is used by one thread.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/DB/SqlText.h"
#include "Platform/DB/Format/SqlFormat.h"
#include "Platform/DB/SqlValue.h"
#include "Platform/DB/StatementLease.h"
#include "Platform/DB/TableDesc.h"

class DBtran;
class FXCriticalSection;
class ZKDBDataTypeBase;
class ZKDBRowBase;

namespace mmdb::db {
class Connection;
class PlannedText;
enum class Op : unsigned;
}

class DBtable {
public:
    DBtable(const char* name, int database, DBtran* tran);  // keeps a copy of the name
    virtual ~DBtable();
    DBtable(const DBtable&) = delete;
    DBtable& operator=(const DBtable&) = delete;

    DBtran* getTran() const { return m_tran; }

    // ---- Selection -----------------------------------------------------------------------------
    // A finished WHERE text (SQL Server's dialect), taken as it is: '%' in it is a character.
    void setWhere(const char* text);
    // The same text used where it is instead of copied: only for a binding whose statements all
    // run while the caller's text stays as it is (a binding made for one read of it).
    void setWhereInPlace(const char* text);
    // A printf-style WHERE format with arguments, formatted here (quotes in text arguments
    // that land inside a quoted literal are doubled).
    template <class... Args>
        requires(sizeof...(Args) > 0)
    void setWhere(const char* format, Args... args) {
        setWhere(mmdb::db::formatSqlv(format, args...).c_str());
    }
    void setOrderBy(const char* order);
    // Rows equal in the ORDER BY come newest first, in the order they were inserted (the
    // embedded database's row ids): the newest of several rows of one time stamp is the one
    // inserted last.
    void setLastInsertedFirst() { m_lastInsertedFirst = true; }
    // 4 (reads uncommitted rows) without a transaction, 3 (serializable) for some list reads.
    // Both hold without further work here: a statement runs on its thread's connection and sees
    // what that thread's open transaction wrote, and SQLite's transactions are serializable.
    virtual void setIsolationType(unsigned int type) { m_isolation = type; }
    void setTop(int rows) { m_top = rows; }

    // ---- Running ---------------------------------------------------------------------------------
    int openSelection();            // runs the selection (or the procedure / cursor)
    int fetchNext();                // next row into the bound row: 0, 100 or a failure
    int countRows(int& returnCode); // rows the selection yields; -1 on failure
    void closeCursor();

    int rowInsert(bool = true);     // the bound row: 0, 101 or a failure
    int rowDelete();                // by the WHERE text: 0 or 100
    // With a SET text and the WHERE text; with null the whole bound row, addressed by the
    // table's key (or the WHERE text when the table has no key). 100 when no row matched.
    int rowUpdate(const char* setText);
    template <class... Args>
        requires(sizeof...(Args) > 0)
    int rowUpdate(const char* format, Args... args) {
        return rowUpdate(mmdb::db::formatSqlv(format, args...).c_str());
    }

    // Text of the last failure of this binding (database message and statement, secrets
    // hidden), or a description of the code.
    const char* getErrorStr(int returnCode);

    // ---- Procedure and cursor inputs -------------------------------------------------------------
    // Old layer: reserve room, then format the argument text ("%d,'%s',N'%8'").
    void valuesClauseCheck(std::size_t room);
    int CallDBsprintfWrapper(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Cursor: reserve room for its whole query text, formatted with CallDBsprintfWrapper.
    void querySizeCheck(std::size_t room, bool);
    // New layer: one value object per argument, kept by the layer until cleared.
    void ClearBoundInputs();
    void BindInput(ZKDBDataTypeBase* value);

    // Hands the indicator array (one 64-bit entry per column) to the connection: only the new
    // layer takes it. A fetch sets an entry to -1 for a NULL column and leaves the field at its
    // cleared value (0, empty text, null owned text, a time stamp of zeros).
    void setExtIndicatorArray(void* indicators) {
        if (b_newDBBase) m_indicators = static_cast<long long*>(indicators);
    }

    static int b_newDBBase;                       // 1: new layer (bound value objects)
    static FXCriticalSection DBCriticalSection;  // guards registration with a transaction

    const char* getName() const { return m_name.data(); }  // ends with a NUL
    int getKind() const { return static_cast<int>(m_kind); }

protected:
    // A name that lasts as long as the program (a row model's constant): used where it is.
    struct LastingName {
        std::string_view text;  // ends with a NUL
    };
    DBtable(LastingName name, int database, DBtran* tran);

    // What the row model's binding constructor describes: the row layout and the bound row.
    void describe(const mmdb::db::TableDesc& desc, void* boundRow) {
        m_desc = &desc;
        m_row = boundRow;
        m_kind = desc.kind;
    }
    // The texts a binding class's statements share, made once per class: the head of its SELECT
    // and its own order (its key columns) as an ORDER BY clause. Statements are keyed by the
    // object's address, which stands for them.
    struct ClassTexts {
        ClassTexts(const char* table, const char* columns, const char* order, const mmdb::db::TableDesc& own);
        const char* columns;       // the column list (a constant) the head was made with
        std::string selectHead;    // "SELECT <columns> FROM <table>"
        std::string selectWhere;   // the same, then " WHERE "
        std::string orderClause;   // "ORDER BY <order>", or empty
        // An order clause that holds no literal is the same text in every statement: translated
        // here once, with the rows' tie-break after it (oldest first, newest first). Else empty.
        std::string orderTail[2];
    };
    // Uses the class's texts (they must outlive the binding), and its order as setOrderBy(order)
    // would until another is set.
    void useClassTexts(const ClassTexts& texts);

    // getOneRow() into a record of the binding's layout other than the bound row, left as a
    // fetch into the fresh bound row and a copy of it would leave it (time stamps' text and
    // flag bytes aside: the row model settles those). Untouched unless a row is there.
    int oneRowInto(void* row);

    // Room for the new layer's value objects of `count` arguments.
    void reserveInputs(std::size_t count);
    // New layer, for the row model's procedure bindings: the arguments' values as their value
    // objects would give them, without making the objects: replaces every bound input with
    // the `count` values of the list answered, each of which the caller sets.
    std::vector<mmdb::db::SqlValue>& bindInputValues(std::size_t count);

    // Inserts a record of the binding's layout other than the bound row (the serial value it
    // receives is written into it); otherwise as rowInsert().
    int insertRow(void* row);

    // Binding and releasing the row's fields and indicators for the statements. This layer reads
    // and writes the bound row by its layout at each statement, so there is nothing to hold.
    void dataBindClearFirstTime() {}
    void dataBindClear() {}

    mmdb::db::ObjectKind m_kind = mmdb::db::ObjectKind::Table;
    const char* m_columnList = "";  // a text that never changes: statements are planned by its address
    const char* m_headerVersion = nullptr;
    const char* m_serialColumn = nullptr;
    void* m_serialValue = nullptr;
    const char* m_description = "";
    ZKDBRowBase* m_schema = nullptr;
    char m_procVersion[21] = {};
    bool m_inputsBound = false;

private:
    mmdb::db::Connection* connection(int& rc);
    bool live() const;
    DBtran* liveTran() const { return live() ? m_tran : nullptr; }
    // A statement's failure on connection `c`, the one it ran on (the thread's connection may be
    // another one by now): keeps its text; a deadlock victim's transaction is over (Connection.h,
    // point 7).
    int failed(mmdb::db::Connection& c, int rc);
    // A write's answer: its failure, else 0 when it changed a row and 100 when it changed none.
    int writeResult(mmdb::db::Connection& c, int code);
    int seam(mmdb::db::Op operation);  // the test seam: watching, then an injected failure
    int fetch(void* row, bool asCopied);
    int checkText(std::string_view text);
    int openProcedure();
    // The SELECT of the selection (or of its row count); `limit` keeps the text of the row
    // limit for as long as `text` is used.
    void selectText(bool countOnly, mmdb::db::PlannedText& text, std::string& limit) const;

    std::string m_ownName;  // the name's copy, unless it lasts as long as the program
    std::string_view m_name;
    int m_database;
    DBtran* m_tran;
    const mmdb::db::TableDesc* m_desc = nullptr;
    void* m_row = nullptr;
    long long* m_indicators = nullptr;

    std::string m_ownWhere;     // the WHERE text's copy, unless it is used in place
    std::string_view m_where;   // the WHERE text in force
    bool m_whereCut = false;
    std::string m_orderBy;  // "ORDER BY <caller's order>", or empty
    const ClassTexts* m_classTexts = nullptr;
    bool m_keyOrder = false;  // the class's own order is in use: no other was set
    unsigned int m_isolation = 0;
    int m_top = 0;
    bool m_lastInsertedFirst = false;

    std::string m_arguments;  // old layer
    // New layer: values given directly (bindInputValues), then the value objects bound after them.
    std::vector<mmdb::db::SqlValue> m_inputValues;
    std::vector<std::unique_ptr<ZKDBDataTypeBase>> m_boundInputs;

    mmdb::db::StatementLease m_selection;  // a table's open statement, if any
    // The rows a procedure or the cursor gave, and the next one to hand out.
    std::vector<std::vector<mmdb::db::SqlValue>> m_results;
    std::size_t m_nextResult = 0;
    bool m_resultsOpen = false;
    std::string m_error;
};

// Runs the binding's selection and fetches one row: 0, 100 or a failure. No read stays open.
int getOneRow(DBtable& binding, bool, int, int);
// Fetches the next row; `state` is 0 before the first call. The selection closes at 100.
int getNextRow(DBtable& binding, int* state, int, int);
