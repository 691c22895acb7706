/*
 * Gathers every diagnostic record the driver holds for a handle into one Diagnostic: the first
 * record's SQLSTATE and all messages joined by "; ".
 */
#include "Platform/DB/Odbc/OdbcApi.h"

#include "Platform/DB/Odbc/Utf16.h"

namespace mmdb::db::odbc {

Diagnostic readDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle) {
    Diagnostic diagnostic;
    std::u16string text(512, u'\0');
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, wide(text),
                                            static_cast<SQLSMALLINT>(text.size()), &length);
        if (!SQL_SUCCEEDED(rc)) break;
        if (record == 1) appendUtf8(diagnostic.sqlState, std::u16string_view(reinterpret_cast<char16_t*>(state), 5));
        if (!diagnostic.message.empty()) diagnostic.message += "; ";
        // The returned length is the whole message's, even when it was cut to fit the buffer with
        // its terminator. A 700-unit message reports 700 but shows 511 units.
        const auto shown = std::min<std::size_t>(static_cast<std::size_t>(length), text.size() - 1);
        appendUtf8(diagnostic.message, std::u16string_view(text.data(), shown));
    }
    // When no record could be read, the general error state HY000 is given.
    if (diagnostic.sqlState.empty()) diagnostic.sqlState = "HY000";
    return diagnostic;
}

}  // namespace mmdb::db::odbc
