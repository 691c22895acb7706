#pragma once

// The driver manager's C interface, for the sources of this folder only: no header includes it,
// so its macros (BOOL, FAR, …) and typedefs stay out of the rest of the library, and these
// sources are compiled on their own, never batched with others (CMakeLists.txt).
//
// The driver manager names its time stamp record as the table layer names its own
// (TimeStamp.h); its record is renamed here so that a source can use both.

#include <string>
#include <string_view>

#define tagTIMESTAMP_STRUCT odbcTIMESTAMP_STRUCT
#include <sql.h>
#include <sqlext.h>
#undef tagTIMESTAMP_STRUCT

namespace mmdb::db::odbc {

// What the driver said about the last call on a handle: the first record's SQLSTATE and every
// record's message (the driver's prefixes such as "[unixODBC]" kept).
struct Diagnostic {
    std::string sqlState;
    std::string message;
};
Diagnostic readDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle);

inline SQLWCHAR* wide(std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

}  // namespace mmdb::db::odbc
