#pragma once

// The frame of the snapshot-catalogue and storage-provisioning data-access classes (SMVolumeDB,
// SMSnapDB, …, SProvLUNDB, …). Each class derives from SMCatalogueDB<Class, ClassTraits>, where
// the traits say only how the class differs: its main table's binding, context name, key and
// key texts, and the shapes of checkString, executeUpdateQuery and getRowForQuery. The frame
// gives every class the same row operations over its main table:
//
//   SProvArrayDB arrays(log);
//   SProvArray_t row;  row.ArrayNum = 7;
//   if (arrays.addArray(row, tran) != 0) report(arrays.getErrorCode());
//   arrays.getInfo(7, row, tran);                      // 0, or -1 with 261
//
// Answers: 0 success, -1 failure with the status in the error state (see MMBaseDB). What a
// missing row means: a one-row read fails with 261 and leaves the record as it was; a delete
// succeeds, with 287 and the error flag left in the error state; an update succeeds and leaves
// the error state alone. Nothing in the frame clears the error state, so a caller judges
// success by the answer. Statements run in the caller's transaction, or without one at
// isolation type 4. One object belongs to one thread at a time.

#include <string>

#include "MediaManager/DBInterface/MMBaseDB.h"

namespace mmdb::db {
struct TableDesc;
}

// What a class's traits leave out takes these values.
struct SMCatalogueTraitsDefaults {
    // checkString(text, max, status) instead of checkString(text, max) (which always sets 112).
    static constexpr bool checkStringTakesStatus = false;
    // executeUpdateQuery(where, set, rc, tran) hands the layer's return code back.
    static constexpr bool updateHandsBackCode = false;
    // getRowForQuery(where, row, tran, rc) hands the layer's return code back.
    static constexpr bool readHandsBackCode = false;
    // The class writes its own checkValues for its main table; otherwise the frame's applies:
    // the traits' one combined rule (valuesSet, unsetMessage, status 103) or, without one, none.
    static constexpr bool ownValueCheck = false;
    // updateEnabled and updateFlags over the key, answering the layer's code on failure.
    static constexpr bool enabledAndFlags = false;
    // The checked insert is public under the name addRow.
    static constexpr bool insertNamedAddRow = false;
};

// The storage-provisioning classes: executeUpdateQuery hands the code back, updateEnabled and
// updateFlags exist, the insert is addRow.
struct SProvTraitsDefaults : SMCatalogueTraitsDefaults {
    static constexpr bool updateHandsBackCode = true;
    static constexpr bool enabledAndFlags = true;
    static constexpr bool insertNamedAddRow = true;
};

template <class Derived, class Traits>
class SMCatalogueDB : public MMBaseDB {
public:
    using Binding = typename Traits::Binding;
    using Row = typename Binding::Record;

    ~SMCatalogueDB() override = default;

    // ---- Reads --------------------------------------------------------------------------------
    // The row of the key (the traits' key text): 0, or -1 with 261, the record untouched.
    MmStatus getInfo(int key, Row& row, DBtran* tran);
    // Every row, in the table's key order: 0 with the list (null and 0 when there is none).
    MmStatus getList(Row*& list, int& count, DBtran* tran);

    // One row by a WHERE text: 0, or -1 with 261 and the table layer's text.
    MmStatus getRowForQuery(char* where, Row& row, DBtran* tran)
        requires(!Traits::readHandsBackCode);
    // As above; returnCode receives the table layer's code (0 read, 100 no row, else an error).
    MmStatus getRowForQuery(char* where, Row& row, DBtran* tran, int& returnCode)
        requires(Traits::readHandsBackCode);
    // The rows of a WHERE text (null: all) in the order given (null: the table's key order).
    // file and line name the caller in the allocation log. On failure the list is null, count
    // 0, status 283 (select), 262 (count), 105 (allocation) or 259 (fetch).
    MmStatus GetListForQuery(char* where, char* orderBy, Row*& list, int& count, DBtran* tran, const char* file,
                             int line);
    // Frees a list of this class's reads and nulls the pointer; a null list is accepted.
    void DeleteList(Row*& list, const char* file, int line);

    // ---- Checks -------------------------------------------------------------------------------
    // A text longer than maxLength bytes: -1 with the status given (112 when 0) and the error
    // flag, no text; an empty text passes; a null text answers -1 with 109.
    MmStatus checkString(const char* text, int maxLength, int status)
        requires(Traits::checkStringTakesStatus);
    // As above with status 112 always.
    MmStatus checkString(const char* text, int maxLength)
        requires(!Traits::checkStringTakesStatus);
    // The frame's value check: the traits' combined rule (103, its message logged at level 3
    // under "<Class>::checkValues", the error text kept), or none (always 0).
    MmStatus checkValues(const Row& row)
        requires(!Traits::ownValueCheck);

    // ---- Writes -------------------------------------------------------------------------------
    // Deletes the rows of a WHERE text: 0 also when none matched (287 and the flag recorded);
    // -1 with 287 and the table layer's text on another failure.
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    // Updates the rows of a WHERE text with a SET text: 0 also when none matched (error state
    // untouched); -1 with 289, the flag and the table layer's text.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran)
        requires(!Traits::updateHandsBackCode);
    // As above; returnCode receives the table layer's code of the update.
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran)
        requires(Traits::updateHandsBackCode);
    // Sets one integer column (letters i, b or x, named in any letter case) of the key's row:
    // 0 also when no row has the key; -1 with 289 on failure; a name that is not an integer
    // column of the table answers -1 with 103 and runs nothing.
    MmStatus setIntValueForField(int key, const char* field, int value, DBtran* tran);
    // The value check, then the insert: 0 with the stored row (its serial value included) in the
    // record; -1 with the check's status, 264 (key exists) or 288, the record as it was.
    MmStatus addRow(Row& row, DBtran* tran)
        requires(Traits::insertNamedAddRow);

    // Replace one column of the key's row. 0 when done or when no row has the key; on failure
    // the table layer's return code itself (neither 0, -1 nor 100), with 289 and its text.
    MmStatus updateEnabled(int key, int enabled, DBtran* tran)
        requires(Traits::enabledAndFlags);
    MmStatus updateFlags(int key, int flags, DBtran* tran)
        requires(Traits::enabledAndFlags);

protected:
    explicit SMCatalogueDB(MMDebug& logger);

    // ---- Helpers of the classes' operations (defined in SMCatalogueDBOps.h) -------------------
    // Texts are formatted with the base's sized formatter: a caller's text is never cut, and
    // a text value inside quotes of the format is always data.
    template <class... Args>
    std::string sql(const char* format, Args... args);

    // One row of table B by a formatted WHERE text, as getRowForQuery.
    template <class B = Binding, class Record, class... Args>
    MmStatus readWhere(Record& row, DBtran* tran, int* returnCode, const char* format, Args... args);
    // The rows of table B by a formatted WHERE text (null format: all), in B's key order.
    template <class B = Binding, class Record, class... Args>
    MmStatus listWhere(Record*& list, int& count, DBtran* tran, const char* format, Args... args);
    // Deletes from table B by a formatted WHERE text; no row matched is success.
    template <class B = Binding, class... Args>
    MmStatus deleteWhere(DBtran* tran, const char* format, Args... args);
    // Deletes from table B by a formatted WHERE text; no row matched is a failure (287).
    template <class B = Binding, class... Args>
    MmStatus deleteMatching(DBtran* tran, const char* format, Args... args);
    // Updates the main table with a ready SET text by a formatted WHERE text (executeUpdateQuery).
    template <class... Args>
    MmStatus updateWhere(const std::string& set, DBtran* tran, const char* format, Args... args);
    // The value check of the record's table (the class's checkValues), then the insert into
    // table B; on success the record holds the stored row, its serial value included.
    template <class B = Binding, class Record>
    MmStatus insertChecked(Record& row, DBtran* tran);
    // Deletes the key's rows of the main table; no row is success.
    MmStatus deleteByKey(int key, DBtran* tran);
    // Rewrites the row of the record's key (no value check here). A missing row is handed to
    // insert() when insertOnMiss; otherwise any failure sets 289 alone and logs under label.
    template <class Insert>
    MmStatus updateOrInsert(Row& row, DBtran* tran, bool insertOnMiss, const char* label, Insert insert);
    // insertChecked on the main table, then the key column into newKey (untouched on failure).
    MmStatus insertHandingBackKey(Row& row, int& newKey, DBtran* tran);
    // An update that answers 0 (done, or no row matched) or, on failure, the layer's return code
    // itself: a ready SET text over a formatted WHERE text.
    template <class... Args>
    MmStatus updateAnsweringCode(const std::string& set, DBtran* tran, const char* format, Args... args);
    // The single-column updates of the provisioning classes: one integer over the key's row.
    MmStatus updateColumn(int key, const char* setFormat, int value, DBtran* tran)
        requires(Traits::updateHandsBackCode);
    // A refused value check: the message (its first two conversions take the class name and
    // the line) at level 3 under "<Class>::checkValues", the status and the error flag; the
    // error text stays. Answers -1.
    template <class... Args>
    MmStatus refuse(int status, int line, const char* format, Args... args);

    static const mmdb::db::TableDesc& table();

private:
    MmStatus lengthCheck(const char* text, int maxLength, int status);
};
