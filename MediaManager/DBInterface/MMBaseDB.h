#pragma once

// The base of every data-access class. It keeps the error state of the last failing operation
// (in MMS2BaseError), builds SQL texts into fixed buffers, counts rows, converts times into the
// table layer's time stamp record, starts, commits and rolls back transactions, checks text
// lengths and reads the retry setting. The generic row operations over any table are member
// templates of this class (MMBaseDBRowOps.h).
//
//   class MMMediaDB : public MMBaseDB { public: explicit MMMediaDB(MMDebug& log); … };
//   MMMediaDB media(log);
//   if (media.getInfo(id, row, tran) != 0) report(media.getErrorCode(), media.getDBError());
//
// One object is used by one thread at a time; it takes no lock and keeps no state beyond the
// error state. Failure detail lines are written only while the marker file
// "/tmp/ZorvakDebugMMDB.gdb" exists.

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "Platform/DB/TimeStamp.h"
#include "Platform/Error/MMS2BaseError.h"
#include "Platform/Util/SystemTime.h"

class DBtable;
class DBtran;
class MMDebug;
namespace mmdb::db {
struct TableDesc;
}

using MmStatus = int;

// Status codes of the data-access core.
enum MMBaseStatus : int {
    MM_STATUS_INVALID_ARGUMENT = 103,
    MM_STATUS_ALLOCATION_FAILED = 105,
    MM_STATUS_NULL_ARGUMENT = 109,
    MM_STATUS_EMPTY_STRING = 111,
    MM_STATUS_STRING_TOO_LONG = 112,
    MM_STATUS_COMMIT_FAILED = 254,
    MM_STATUS_FETCH_FAILED = 259,
    MM_STATUS_ROW_NOT_FOUND = 261,
    MM_STATUS_GET_ROWS_FAILED = 262,
    MM_STATUS_DUPLICATE_ROW = 264,
    MM_STATUS_OPEN_FAILED = 283,
    MM_STATUS_DELETE_FAILED = 287,
    MM_STATUS_INSERT_FAILED = 288,
    MM_STATUS_UPDATE_FAILED = 289,
    MM_STATUS_START_TRAN_FAILED = 290,
};

// origTRId of the rows this installation makes.
inline constexpr int kOwnInstallation = 2;

// The most common WHERE and SET text: one integer column equal to a value.
inline constexpr const char* kColumnIsInt = "%s = %d";

class MMBaseDB : public MMS2BaseError {
public:
    MMBaseDB();
    virtual ~MMBaseDB();

    // Formats SQL text into buffer (capacity characters besides the terminator; callers pass
    // 4,095 for 4,096 bytes) and returns it. A text that does not fit logs an error line with
    // both lengths and the text (secret values hidden), and the buffer receives its first
    // capacity characters, marked so that a binding handed it fails instead of running it.
    char* MMCallMMDBsprintf(const char* source, int line, char* buffer, unsigned long capacity, const char* format, ...);

    // Formats SQL text into a string sized to it: the form for texts whose values may outgrow a
    // fixed buffer (long paths, names, credentials, id lists). Nothing is ever cut.
    std::string MMDBsprintfSized(const char* format, ...);

    // The description of one row of a described table (MMDrive, MMDrivePool, MMMasterPool,
    // MMHost, MMLibrary, MMMedia), written by procedure MMS2SetDescription on the caller's
    // transaction, the text in all six text places (six empty texts when it is null). 0 when the
    // procedure answered RetCode 0; -1 otherwise (failed call, no row, other RetCode), with the
    // error state left exactly as it was.
    MmStatus setDescriptionByProcedure(const char* tableName, int id, const char* text, DBtran* tran);

    // Rows the binding's selection yields (WHERE text, or null to keep the binding's).
    MmStatus baseGetRowsInTable(DBtable& binding, char* where, int& count, int& returnCode);

    void baseSetDBTime(tagTIMESTAMP_STRUCT& stamp, tm& time);
    void baseSetDBSysTime(tagTIMESTAMP_STRUCT& stamp, _SYSTEMTIME& time);
    // The current UTC time to the second (fraction 0), as the history tables stamp their rows.
    tagTIMESTAMP_STRUCT utcStampNow();
    // The time stamp text of now minus days (UTC), for "column < '<text>'" age conditions of the
    // history prunes; the product is 64-bit and stops at the year 1. Negative days would reach
    // into the future and remove a whole history: false with 103.
    bool ageCutoffText(int days, std::string& text);

    MmStatus startTransaction(DBtran* tran, int& returnCode);
    MmStatus commitTransaction(DBtran* tran, int& returnCode);
    void rollbackTransaction(DBtran* tran);

    // 0, or -1 with 111 (empty) or 112 (longer than allowed).
    int checkString(const char* text, int allowed);

    // Setting "DB_MAX_RETRY_TIMES" of section "MediaManager"; 3 when missing or negative.
    int getDBMaxRetryTimes();

    // ---- Generic row operations over any table (defined in MMBaseDBRowOps.h) ------------------
    // The read templates take a binding the caller built on its transaction; delete, update and
    // insert build their own on the given one (the first argument only selects its type).

    // One row by a WHERE text: 0 with the row copied out; -1 with 261 (last return code 100 when
    // no row matched) and the record untouched.
    template <class Record, class Binding>
    MmStatus baseGetRowForQuery(Record& record, Binding& binding, int& returnCode, char* where);

    // The rows of a selection as an array of count records (null and 0 when none). On failure
    // (283 open, 262 count, 105 allocation, 259 fetch) the list is freed, null, count 0.
    template <class Record, class Binding>
    MmStatus BaseGetListForQuery(Binding& binding, char* where, char* order, Record*& list, int& count,
                                 const char* source, int line);

    // As the list read, into a vector: (0, rows) or (status, empty).
    template <class Record, class Binding>
    std::pair<int, std::vector<Record>> BaseGetVectorForQuery(Binding& binding, char* where, char* order);

    // 287 also when no row matched (the classes' deleteRowForQuery counts that as success).
    template <class Binding>
    MmStatus baseRowDelete(Binding*& selector, char* where, int& returnCode, DBtran* tran);

    // No row matched is no failure (last return code 100); 289 otherwise.
    template <class Binding>
    MmStatus baseExecuteUpdateQuery(Binding*& selector, char* where, char* set, int& returnCode, DBtran* tran);

    // 264 for an existing key, 288 otherwise; on success the stored row (with its serial value)
    // is copied back into the caller's record.
    template <class Record, class Binding>
    MmStatus baseRowInsert(Binding*& selector, Record& record, int& returnCode, DBtran* tran);

    template <class Record>
    MmStatus allocateDBList(Record*& list, int count, const char* source, int line);

    // ---- The wrappers of the data-access classes, written once ---------------------------------
    // Each class's getRowForQuery, GetListForQuery, GetListForQuerySerializable,
    // GetVectorForQuery, deleteRowForQuery, executeUpdateQuery and add operation build the
    // binding on the caller's transaction and run the generic operation; these do exactly that.
    // returnCode, when given, receives the table layer's code.

    template <class Binding, class Record>
    MmStatus rowForQuery(char* where, Record& row, DBtran* tran, int* returnCode = nullptr);

    // isolation 3 gives the serializable list read.
    template <class Binding, class Record>
    MmStatus listForQuery(char* where, char* order, Record*& list, int& count, DBtran* tran, const char* source,
                          int line, unsigned int isolation = 0);

    template <class Binding, class Record>
    std::pair<int, std::vector<Record>> vectorForQuery(char* where, char* order, DBtran* tran);

    // Deleting no row is success.
    template <class Binding>
    MmStatus deleteForQuery(char* where, DBtran* tran, int* returnCode = nullptr);

    template <class Binding>
    MmStatus updateForQuery(char* where, char* set, DBtran* tran, int* returnCode = nullptr);

    template <class Binding, class Record>
    MmStatus insertRow(Record& row, DBtran* tran, int* returnCode = nullptr);

    // The rows matching the WHERE text: 0 with count, or -1 with 262 and count untouched.
    template <class Binding>
    MmStatus countForQuery(char* where, int& count, DBtran* tran);

    template <class Record>
    void BaseDeleteList(Record*& list, const char* source, int line);

    // Writes the record over the row that its primary key names (an update with no SET text) on
    // the given transaction, with no isolation type set. Any non-zero return code, 100 (no such
    // row) included, sets status 289 alone (no flag, text or database code) and answers -1;
    // returnCode, when given, receives the layer's code. With a label the failure line
    // ":<source>:<line>: Failed with error [<code>], <text>." is written at level 3 under it,
    // whether or not the marker file exists.
    template <class Binding, class Record>
    MmStatus wholeRowUpdate(Record& row, DBtran* tran, const char* label = nullptr, const char* source = nullptr,
                            int line = 0, int* returnCode = nullptr);

    // Fetches every row a procedure binding yields (getNextRow until 100), each copied in order:
    // 0 once all are read, or the table layer's code of the fetch that failed (the rows read so
    // far stay in the vector).
    template <class Binding, class Row>
    int fetchAllRows(Binding& binding, std::vector<Row>& rows);

    // Runs body(DBtran*) in the caller's transaction, or without one in a transaction of its own:
    // committed when body answers 0, rolled back when it fails or the commit fails. A start that
    // fails answers -1 with 290 and runs nothing; a failed commit -1 with 254.
    template <class Body>
    MmStatus runInTransaction(DBtran* tran, Body&& body);

protected:
    // Keeps the caller's logger and the class's context name (at most 63 characters).
    void initBase(MMDebug& logger, const char* contextName);

    // A failure detail line, only while the marker file exists: ":%s:%d: %s" at level 3 under
    // the operation's name. SQL texts go into the detail through sqlForLog().
    void logFailure(const char* function, const char* source, int line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    // The declared name of an integer column of the table that matches name in any letter case,
    // or null. Only such a name may go into a SET text built from a caller's column name.
    static const char* declaredIntegerColumn(const mmdb::db::TableDesc& table, const char* name);

    // A line through the caller's logger at the level under the function name, whatever the
    // marker file says (value checks and whole-row update failures are always logged).
    void logLine(int level, const char* function, const char* format, ...) __attribute__((format(printf, 4, 5)));

    // An SQL text for a log line: secret values hidden; "(Null)" for none.
    static std::string sqlForLog(const char* sql);

    // Status, error flag, last database return code and the binding's error text of a failure.
    void setFailure(int status, DBtable& binding, int returnCode);

private:
    // baseGetRowForQuery; `fresh`: the binding was made for this read, so a table's row may be
    // fetched straight into the record and the WHERE text used where it is.
    template <class Record, class Binding>
    MmStatus rowIntoRecord(Record& record, Binding& binding, int& returnCode, char* where, bool fresh);

    // The allocation log of the list operations, while the media-manager setting asks for it.
    static void logListMemory(const char* operation, const char* message, const void* list,
                              const char* source, int line);
};

// The marker file that turns failure detail lines on.
inline constexpr const char* kMMDBDebugMarkerFile = "/tmp/ZorvakDebugMMDB.gdb";
