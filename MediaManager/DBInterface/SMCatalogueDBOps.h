/*
 * Defines the catalogue frame's operations. Most public operations pass straight to the MMBaseDB
 * row operations, bound to the traits' Binding. The helpers first build their WHERE and SET texts
 * through sql(). Traits decide at compile time which overload exists (requires) and which branch
 * runs (if constexpr). A cast to Derived lets a class's own checkValues or executeUpdateQuery be
 * chosen. Error state is set on the base, and nothing here clears it.
 */
#pragma once

// The operations of the catalogue frame (SMCatalogueDB.h). A class's source unit includes this
// header and instantiates the frame for itself:
//
//   template class SMCatalogueDB<SMVolActionDB, SMVolActionDBTraits>;

#include <cstdio>
#include <cstring>
#include <string>

#include "Db/RowModel/Binding.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/TableDesc.h"

namespace mmdb::catalogue {

// The null pointer only selects this overload and deduces T from Binding<T>. The answer is
// T::desc.
template <class T>
const mmdb::db::TableDesc& tableOf(const mmdb::rowmodel::Binding<T>*) {
    return T::desc;
}

// Whether the text has at most maxLength bytes; reads no further than one byte past them, so a
// full field without its terminator is measured without running into the next one.
inline bool withinLength(const char* text, int maxLength) {
    // A negative maximum counts as 0, so only an empty text passes. With a maximum of 8, strnlen
    // reads at most 9 bytes, and a 9-byte text gives 9 > 8, which fails.
    const std::size_t allowed = static_cast<std::size_t>(maxLength < 0 ? 0 : maxLength);
    return ::strnlen(text, allowed + 1) <= allowed;
}

}  // namespace mmdb::catalogue

template <class Derived, class Traits>
SMCatalogueDB<Derived, Traits>::SMCatalogueDB(MMDebug& logger) {
    initBase(logger, Traits::contextName);
}

template <class Derived, class Traits>
const mmdb::db::TableDesc& SMCatalogueDB<Derived, Traits>::table() {
    return mmdb::catalogue::tableOf(static_cast<const Binding*>(nullptr));
}

// ---- Reads ------------------------------------------------------------------------------------

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::getInfo(int key, Row& row, DBtran* tran) {
    // Traits that define infoWhere use it in place of keyWhere. Either text is formatted with the
    // key.
    if constexpr (requires { Traits::infoWhere; })
        return readWhere(row, tran, nullptr, Traits::infoWhere, key);
    else
        return readWhere(row, tran, nullptr, Traits::keyWhere, key);
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::getList(Row*& list, int& count, DBtran* tran) {
    // A null format skips formatting and lists every row.
    return listWhere(list, count, tran, nullptr);
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::getRowForQuery(char* where, Row& row, DBtran* tran)
    requires(!Traits::readHandsBackCode)
{
    return rowForQuery<Binding>(where, row, tran);
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::getRowForQuery(char* where, Row& row, DBtran* tran, int& returnCode)
    requires(Traits::readHandsBackCode)
{
    return rowForQuery<Binding>(where, row, tran, &returnCode);
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::GetListForQuery(char* where, char* orderBy, Row*& list, int& count,
                                                         DBtran* tran, const char* file, int line) {
    return listForQuery<Binding>(where, orderBy, list, count, tran, file, line);
}

template <class Derived, class Traits>
void SMCatalogueDB<Derived, Traits>::DeleteList(Row*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

// ---- Checks -----------------------------------------------------------------------------------

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::checkString(const char* text, int maxLength, int status)
    requires(Traits::checkStringTakesStatus)
{
    // A status of 0 becomes 112.
    return lengthCheck(text, maxLength, status != 0 ? status : MM_STATUS_STRING_TOO_LONG);
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::checkString(const char* text, int maxLength)
    requires(!Traits::checkStringTakesStatus)
{
    return lengthCheck(text, maxLength, MM_STATUS_STRING_TOO_LONG);
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::lengthCheck(const char* text, int maxLength, int status) {
    // A null text fails with 109 before any length is measured.
    if (text == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (mmdb::catalogue::withinLength(text, maxLength)) return 0;
    // Only the code and the flag are set, not through setError, so an earlier error text stays.
    setErrorCode(status);
    setErrorFlag(true);
    return -1;
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::checkValues(const Row& row)
    requires(!Traits::ownValueCheck)
{
    if constexpr (requires { Traits::unsetMessage; }) {
        // __LINE__ is this line of the frame, and refuse gives it to the message's second
        // conversion.
        if (!Traits::valuesSet(row)) return refuse(MM_STATUS_INVALID_ARGUMENT, __LINE__, Traits::unsetMessage);
    } else {
        (void)row;
    }
    return 0;
}

// ---- Writes -----------------------------------------------------------------------------------

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<Binding>(where, tran);
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::executeUpdateQuery(char* where, char* set, DBtran* tran)
    requires(!Traits::updateHandsBackCode)
{
    return updateForQuery<Binding>(where, set, tran);
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran)
    requires(Traits::updateHandsBackCode)
{
    return updateForQuery<Binding>(where, set, tran, &returnCode);
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::setIntValueForField(int key, const char* field, int value, DBtran* tran) {
    // Only a declared integer column may go into the SET text: the name comes from the caller.
    const char* column = declaredIntegerColumn(table(), field);
    if (column == nullptr) {
        setError(MM_STATUS_INVALID_ARGUMENT, "the field is not an integer column of the table");
        return -1;
    }
    // When the traits hand the code back, updateWhere turns any nonzero code into -1.
    return updateWhere(sql("%s = %d", column, value), tran, Traits::keyWhere, key);
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::addRow(Row& row, DBtran* tran)
    requires(Traits::insertNamedAddRow)
{
    return insertChecked(row, tran);
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::deleteByKey(int key, DBtran* tran) {
    return deleteWhere(tran, Traits::keyWhere, key);
}

template <class Derived, class Traits>
template <class Insert>
MmStatus SMCatalogueDB<Derived, Traits>::updateOrInsert(Row& row, DBtran* tran, bool insertOnMiss, const char* label,
                                                        Insert insert) {
    // A failed update sets 289. Keeping the status from before lets an insert that follows a miss
    // leave no stale failure code.
    const int statusBefore = getErrorCode();
    int returnCode = 0;
    // The row is written by the key it holds, and returnCode receives the layer's code.
    if (wholeRowUpdate<Binding>(row, tran, nullptr, nullptr, 0, &returnCode) == 0) return 0;
    if (returnCode == mmdb::db::kNoData && insertOnMiss) {
        setErrorCode(statusBefore);  // a miss that is added instead is no failure
        return insert();
    }
    // The Binding object on tran serves only to turn the code into text for the log.
    Binding failed(tran);
    logLine(3, label, ":%s:%d: Failed with error [%d], %s.", Traits::contextName, __LINE__, returnCode,
            failed.getErrorStr(returnCode));
    return -1;
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::updateEnabled(int key, int enabled, DBtran* tran)
    requires(Traits::enabledAndFlags)
{
    return updateColumn(key, "Enabled = %d", enabled, tran);
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::updateFlags(int key, int flags, DBtran* tran)
    requires(Traits::enabledAndFlags)
{
    return updateColumn(key, "Flags = %d", flags, tran);
}

// ---- Helpers ----------------------------------------------------------------------------------

template <class Derived, class Traits>
template <class... Args>
std::string SMCatalogueDB<Derived, Traits>::sql(const char* format, Args... args) {
    // The sized formatter grows its output to fit, so no argument is cut short.
    return MMDBsprintfSized(format, args...);
}

template <class Derived, class Traits>
template <class B, class Record, class... Args>
MmStatus SMCatalogueDB<Derived, Traits>::readWhere(Record& row, DBtran* tran, int* returnCode, const char* format,
                                                   Args... args) {
    std::string where = sql(format, args...);
    // A null returnCode means the caller does not ask for the layer's code.
    return rowForQuery<B>(where.data(), row, tran, returnCode);
}

template <class Derived, class Traits>
template <class B, class Record, class... Args>
MmStatus SMCatalogueDB<Derived, Traits>::listWhere(Record*& list, int& count, DBtran* tran, const char* format,
                                                   Args... args) {
    // contextName and this line go to the allocation log in place of the class's caller.
    if (format == nullptr) return listForQuery<B>(nullptr, nullptr, list, count, tran, Traits::contextName, __LINE__);
    std::string where = sql(format, args...);
    return listForQuery<B>(where.data(), nullptr, list, count, tran, Traits::contextName, __LINE__);
}

template <class Derived, class Traits>
template <class B, class... Args>
MmStatus SMCatalogueDB<Derived, Traits>::deleteWhere(DBtran* tran, const char* format, Args... args) {
    std::string where = sql(format, args...);
    return deleteForQuery<B>(where.data(), tran);
}

template <class Derived, class Traits>
template <class B, class... Args>
MmStatus SMCatalogueDB<Derived, Traits>::deleteMatching(DBtran* tran, const char* format, Args... args) {
    std::string where = sql(format, args...);
    // The null B pointer only selects the table. The layer's code is not handed back.
    B* selector = nullptr;
    int returnCode = 0;
    return baseRowDelete(selector, where.data(), returnCode, tran);
}

template <class Derived, class Traits>
template <class... Args>
MmStatus SMCatalogueDB<Derived, Traits>::updateWhere(const std::string& set, DBtran* tran, const char* format,
                                                     Args... args) {
    // Here executeUpdateQuery takes a returnCode, so the update goes through updateAnsweringCode
    // and only success keeps 0.
    if constexpr (Traits::updateHandsBackCode) {
        return updateAnsweringCode(set, tran, format, args...) == 0 ? 0 : -1;
    } else {
        std::string where = sql(format, args...);
        // Copied because executeUpdateQuery takes a non-const char* and set is const.
        std::string setText = set;
        // Calling through Derived reaches an executeUpdateQuery that the class declares itself.
        return static_cast<Derived*>(this)->executeUpdateQuery(where.data(), setText.data(), tran);
    }
}

template <class Derived, class Traits>
template <class B, class Record>
MmStatus SMCatalogueDB<Derived, Traits>::insertChecked(Record& row, DBtran* tran) {
    Derived& self = static_cast<Derived&>(*this);
    MmStatus checked = 0;
    // A checkValues that takes the transaction is chosen when Derived has one.
    if constexpr (requires { self.checkValues(row, tran); })
        checked = self.checkValues(row, tran);
    else
        checked = self.checkValues(row);
    // The check has already set its own status. The insert is skipped and the record stays as it
    // was.
    if (checked != 0) return -1;
    return insertRow<B>(row, tran);
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::insertHandingBackKey(Row& row, int& newKey, DBtran* tran) {
    if (insertChecked(row, tran) != 0) return -1;
    // The key is read after the insert, so a serial key holds the value that was stored.
    newKey = row.*Traits::key;
    return 0;
}

template <class Derived, class Traits>
template <class... Args>
MmStatus SMCatalogueDB<Derived, Traits>::updateAnsweringCode(const std::string& set, DBtran* tran, const char* format,
                                                             Args... args) {
    std::string where = sql(format, args...);
    std::string setText = set;
    int returnCode = 0;
    // On failure the answer is returnCode as executeUpdateQuery filled it, not -1.
    if (static_cast<Derived*>(this)->executeUpdateQuery(where.data(), setText.data(), returnCode, tran) != 0)
        return returnCode;
    return 0;
}

template <class Derived, class Traits>
MmStatus SMCatalogueDB<Derived, Traits>::updateColumn(int key, const char* setFormat, int value, DBtran* tran)
    requires(Traits::updateHandsBackCode)
{
    // For example, updateEnabled(7, 1) runs "Enabled = 1" over keyWhere formatted with 7.
    return updateAnsweringCode(sql(setFormat, value), tran, Traits::keyWhere, key);
}

template <class Derived, class Traits>
template <class... Args>
MmStatus SMCatalogueDB<Derived, Traits>::refuse(int status, int line, const char* format, Args... args) {
    char label[128];
    // snprintf cuts a label longer than 127 characters.
    std::snprintf(label, sizeof label, "%s::checkValues", Traits::contextName);
    // The format's first two conversions take contextName and line, and the caller's arguments
    // follow.
    logLine(3, label, format, Traits::contextName, line, args...);
    setErrorCode(status);
    // The code and flag are set without a new error text, so the earlier text stays.
    setErrorFlag(true);
    return -1;
}
