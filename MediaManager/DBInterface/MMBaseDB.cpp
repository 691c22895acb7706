/*
 * Gives every table accessor its shared plumbing. initBase sets the logger and context name that
 * later log lines use. The base also builds SQL text into fixed buffers and handles overflow,
 * counts rows, converts times to database timestamps, and wraps transaction calls. Failures leave
 * a status, the table layer's text and the database code in the object, where the caller of a -1
 * reads them.
 */
#include "MediaManager/DBInterface/MMBaseDB.h"

#include <strings.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Platform/Config/ZKPlatformAccessors.h"
#include "Platform/Config/ZKPlatformInfo.h"
#include "Platform/DB/CutText.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/Dialect.h"
#include "Platform/DB/Format/DBsprintf.h"
#include "Platform/DB/Format/SqlFormat.h"
#include "Platform/DB/TableDesc.h"
#include "Platform/DB/TimeText.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

MMBaseDB::MMBaseDB() = default;

MMBaseDB::~MMBaseDB() = default;

void MMBaseDB::initBase(MMDebug& logger, const char* contextName) {
    setLogger(&logger);
    setContextName(contextName);
}

char* MMBaseDB::MMCallMMDBsprintf(const char* source, int line, char* buffer, unsigned long capacity,
                                  const char* format, ...) {
    // Each formatting pass needs its own va_copy, because a va_list is used up once read.
    va_list args;
    va_start(args, format);
    va_list pass;
    va_copy(pass, args);
    const int fitted = DBsprintf(buffer, capacity, format, pass);
    va_end(pass);
    // A nonzero result means the text fitted. Any cut-text mark left in the buffer is then cleared
    // so the statement can run.
    if (fitted != 0) {
        mmdb::db::clearCutText(buffer);
        va_end(args);
        return buffer;
    }

    va_copy(pass, args);
    // On overflow, the full length is measured first and the whole text built in a string with
    // spare room, so the log can show what was meant.
    const int needed = DBsizeof(format, pass);
    va_end(pass);
    std::string whole(static_cast<std::size_t>(needed) + 10, '\0');
    va_copy(pass, args);
    DBsprintf(whole.data(), static_cast<unsigned long>(needed) + 9, format, pass);
    va_end(pass);
    va_end(args);
    whole.resize(static_cast<std::size_t>(needed));

    if (MMDebug* logger = getLogger()) {
        logger->Error("MMBaseDB::MMCallMMDBsprintf",
                      "%s:%d: String passed in is too short. Passed in length [%zd], constructed string is [%zd] in "
                      "length. String [%s]",
                      source, line, static_cast<ssize_t>(capacity), static_cast<ssize_t>(needed),
                      mmdb::db::redactForLog(whole).c_str());
    }
    // The caller goes on with the cut text; the mark makes the statement that would use it fail
    // instead of running a different statement than the one built.
    whole.copy(buffer, capacity);
    // Callers pass the array size minus one, so index capacity is still inside the array. With
    // capacity 4095 and a 5000-character text, 4095 characters are kept and buffer[4095] is the
    // terminator.
    buffer[capacity < whole.size() ? capacity : whole.size()] = '\0';
    mmdb::db::markCutText(buffer);
    return buffer;
}

std::string MMBaseDB::MMDBsprintfSized(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // formatSql sizes the text itself, so there is no fixed buffer to overflow here.
    std::string text = mmdb::db::formatSql(format, args);
    va_end(args);
    return text;
}

MmStatus MMBaseDB::baseGetRowsInTable(DBtable& binding, char* where, int& count, int& returnCode) {
    // Without a transaction the count runs at isolation type 4. A null WHERE leaves the binding's
    // filter as it is.
    if (binding.getTran() == nullptr) binding.setIsolationType(4);
    if (where != nullptr) binding.setWhere(where);
    count = binding.countRows(returnCode);
    setDBError(returnCode);
    // Success needs both a zero code and a non-negative count. A negative count with code 0 still
    // fails as MM_STATUS_GET_ROWS_FAILED.
    if (returnCode == 0 && count >= 0) return 0;
    setFailure(MM_STATUS_GET_ROWS_FAILED, binding, returnCode);
    logFailure("baseGetRowsInTable", __FILE__, __LINE__, "%s: Failed getrows where = %s, retry = %d",
               getContextName(), sqlForLog(where).c_str(), 0);
    return -1;
}

void MMBaseDB::baseSetDBTime(tagTIMESTAMP_STRUCT& stamp, tm& time) {
    // The tm year counts from 1900 and the month from 0, hence the two offsets. No other field is
    // adjusted.
    stamp.year = static_cast<std::int16_t>(time.tm_year + 1900);
    stamp.month = static_cast<std::uint16_t>(time.tm_mon + 1);
    stamp.day = static_cast<std::uint16_t>(time.tm_mday);
    stamp.hour = static_cast<std::uint16_t>(time.tm_hour);
    stamp.minute = static_cast<std::uint16_t>(time.tm_min);
    stamp.second = static_cast<std::uint16_t>(time.tm_sec);
}

void MMBaseDB::baseSetDBSysTime(tagTIMESTAMP_STRUCT& stamp, _SYSTEMTIME& time) {
    stamp.year = static_cast<std::int16_t>(time.wYear);
    stamp.month = time.wMonth;
    stamp.day = time.wDay;
    stamp.hour = time.wHour;
    stamp.minute = time.wMinute;
    stamp.second = time.wSecond;
    stamp.fraction = time.wMilliseconds;  // milliseconds, as every writer of this system fills it
}

tagTIMESTAMP_STRUCT MMBaseDB::utcStampNow() {
    const std::time_t now = mmdb::nowSeconds();
    std::tm utc{};
    gmtime_r(&now, &utc);
    _SYSTEMTIME system;
    // The system time is built field by field from gmtime so both stamp builders share one
    // conversion. Milliseconds are 0, so the stamp's fraction is 0.
    system.wYear = static_cast<std::uint16_t>(utc.tm_year + 1900);
    system.wMonth = static_cast<std::uint16_t>(utc.tm_mon + 1);
    system.wDayOfWeek = static_cast<std::uint16_t>(utc.tm_wday);
    system.wDay = static_cast<std::uint16_t>(utc.tm_mday);
    system.wHour = static_cast<std::uint16_t>(utc.tm_hour);
    system.wMinute = static_cast<std::uint16_t>(utc.tm_min);
    system.wSecond = static_cast<std::uint16_t>(utc.tm_sec);
    system.wMilliseconds = 0;
    tagTIMESTAMP_STRUCT stamp;
    baseSetDBSysTime(stamp, system);
    return stamp;
}

bool MMBaseDB::ageCutoffText(int days, std::string& text) {
    // A negative day count is refused before any time is read.
    if (days < 0) {
        setError(MM_STATUS_INVALID_ARGUMENT, "prune: negative number of days");
        return false;
    }
    constexpr long long kYearOne = -62135596800LL;
    // The cutoff is now minus days times 86400 seconds; for 30 days that is now minus 2,592,000. A
    // huge day count is raised to kYearOne so gmtime_r gets a time it can convert.
    long long cutoff = static_cast<long long>(mmdb::nowSeconds()) - static_cast<long long>(days) * 86400LL;
    if (cutoff < kYearOne) cutoff = kYearOne;
    const std::time_t cutoffTime = static_cast<std::time_t>(cutoff);
    std::tm utc{};
    gmtime_r(&cutoffTime, &utc);
    tagTIMESTAMP_STRUCT limit;
    baseSetDBTime(limit, utc);
    text = mmdb::db::timeText(limit);
    return true;
}

MmStatus MMBaseDB::startTransaction(DBtran* tran, int& returnCode) {
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // The error text is looked up through a temporary DBtable, since no table binding is involved
    // here.
    returnCode = tran->startTran();
    if (returnCode == 0) return 0;
    setError(MM_STATUS_START_TRAN_FAILED, DBtable("", 0, nullptr).getErrorStr(returnCode));
    setDBError(returnCode);
    return -1;
}

MmStatus MMBaseDB::commitTransaction(DBtran* tran, int& returnCode) {
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    returnCode = tran->commitTran(false);
    if (returnCode == 0) return 0;
    setError(MM_STATUS_COMMIT_FAILED, DBtable("", 0, nullptr).getErrorStr(returnCode));
    setDBError(returnCode);
    return -1;
}

void MMBaseDB::rollbackTransaction(DBtran* tran) {
    // A null transaction is ignored and sets no status.
    if (tran != nullptr) tran->rollbackTran();
}

const char* MMBaseDB::declaredIntegerColumn(const mmdb::db::TableDesc& table, const char* name) {
    if (name == nullptr) return nullptr;
    for (const mmdb::db::ColumnDesc& column : table.columns) {
        // Only Int, BigInt and Time64 columns count. The name matches without regard to case, and
        // the table's own spelling of the first match is returned.
        const bool integer = column.type == mmdb::db::ColumnType::Int || column.type == mmdb::db::ColumnType::BigInt ||
                             column.type == mmdb::db::ColumnType::Time64;
        if (integer && ::strcasecmp(column.name, name) == 0) return column.name;
    }
    return nullptr;
}

int MMBaseDB::checkString(const char* text, int allowed) {
    const std::size_t length = text ? std::char_traits<char>::length(text) : 0;
    // A negative limit acts as 0. The too-long test comes first, so a 129-character name with
    // limit 128 fails as too long, while null or empty text fails as empty.
    if (length > static_cast<std::size_t>(allowed < 0 ? 0 : allowed)) {
        setErrorCode(MM_STATUS_STRING_TOO_LONG);
        setErrorFlag(true);
        return -1;
    }
    if (length == 0) {
        setErrorCode(MM_STATUS_EMPTY_STRING);
        setErrorFlag(true);
        return -1;
    }
    return 0;
}

int MMBaseDB::getDBMaxRetryTimes() {
    // value starts at 3, and a stored number that turns negative as a signed 64-bit value also
    // gives 3.
    unsigned long value = 3;
    ZKPlatformInfo().getNumber("MediaManager", "DB_MAX_RETRY_TIMES", &value);
    if (static_cast<long long>(value) < 0) return 3;
    return static_cast<int>(value);
}

void MMBaseDB::logFailure(const char* function, const char* source, int line, const char* format, ...) {
    // Tested before every line, so creating or removing the file takes effect at once.
    if (::access(kMMDBDebugMarkerFile, F_OK) != 0) return;
    MMDebug* logger = getLogger();
    if (logger == nullptr) return;
    char detail[2048];
    va_list args;
    va_start(args, format);
    // The detail is cut at 2048 bytes before it is logged.
    std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    logger->mmDebug(3, 0, function, ":%s:%d: %s", source, line, detail);
}

void MMBaseDB::logLine(int level, const char* function, const char* format, ...) {
    MMDebug* logger = getLogger();
    if (logger == nullptr) return;
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logger->mmDebug(level, 0, function, "%s", text);
}

std::string MMBaseDB::sqlForLog(const char* sql) {
    return sql ? mmdb::db::redactForLog(sql) : std::string("(Null)");
}

void MMBaseDB::setFailure(int status, DBtable& binding, int returnCode) {
    // The table layer's text for the code goes with the status, and the raw code is kept as the
    // database error.
    setError(status, binding.getErrorStr(returnCode));
    setDBError(returnCode);
}

void MMBaseDB::logListMemory(const char* operation, const char* message, const void* list, const char* source,
                             int line) {
    ZKPI_MediaManager settings;
    settings.setFocus(ZKPI_Focus::getFocus());
    // Nothing is written unless the MediaManager setting for DB-interface memory logging is
    // nonzero.
    if (settings.getLogMemoryForDBInterface() == 0) return;
    // A short-lived logger of its own, as the allocation log has always been written.
    EvDebugFileInstance instance;
    EvDebug debug(instance);
    debug.initialize(211995092, 0, false, "");
    debug.setDefaultMaxVersion(10);
    char tag[512];
    std::snprintf(tag, sizeof tag, "[%s]", operation);
    char text[2048];
    // message is used as the format and receives the list pointer and the process id, in that
    // order.
    std::snprintf(text, sizeof text, message, list, static_cast<int>(::getpid()));
    debug.Debug(tag, ":%s:%s:%d", text, source ? source : "", line);
}
