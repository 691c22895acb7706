/*
 * Maps a server SQLSTATE to the table layer's return code and builds the failure's text.
 * returnCodeOf scans one ordered table for the first entry the state starts with. mapServerError
 * then picks the text: a check violation that names a width check becomes kTextTooLong with the
 * layer's own wording, and a sub-query row error gets a fixed text. Otherwise the driver's message
 * is trimmed and tagged with its SQLSTATE. A non-empty statement is appended only after redaction.
 */
#include "Platform/DB/Odbc/ServerErrors.h"

#include "Platform/DB/ColumnRules.h"
#include "Platform/DB/Dialect.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::db::odbc {
namespace {

// A SQLSTATE, or a class of them when it is two characters long.
struct StateCode {
    std::string_view state;
    int code;
};

// Entries are tried in order and match as prefixes, so the two-character "08" covers its whole
// class: "08006" answers kConnectionFailed.
constexpr StateCode kStateCodes[] = {
    {"23505", kDuplicateKey},      {"55P03", kLockTimeout},       {"57014", kLockTimeout},
    {"40P01", kDeadlock},          {"40001", kDeadlock},          {"22001", kTextTooLong},
    {"21000", kSubqueryRows},      {"08", kConnectionFailed},     {"57P01", kConnectionFailed},
    {"57P02", kConnectionFailed},  {"57P03", kConnectionFailed},  {"22021", kInvalidText},
};

}  // namespace

int returnCodeOf(std::string_view sqlState) {
    for (const StateCode& entry : kStateCodes)
        if (sqlState.starts_with(entry.state)) return entry.code;
    // Any state no entry prefixes, an empty one included, falls through to here.
    return kServerError;
}

ServerError mapServerError(std::string_view sqlState, std::string_view message, std::string_view statement) {
    ServerError error{returnCodeOf(sqlState), {}};
    // The table gives 23514 kServerError; it turns into kTextTooLong only when the message names a
    // width check, and otherwise takes the generic text below.
    if (sqlState == "23514") {
        if (const auto check = findWidthCheck(message)) {
            error.code = kTextTooLong;
            error.text = textTooLongMessage(*check);
        }
    } else if (error.code == kSubqueryRows) {
        error.text = kSubqueryRowsMessage;
    }
    if (error.text.empty()) {
        // Trailing blanks, line ends and semicolons are cut: "value too long;\n" with state 22001
        // becomes "value too long (SQLSTATE 22001)", and a message made only of them leaves just
        // the suffix.
        const std::size_t end = message.find_last_not_of(" \t\r\n;");
        error.text = std::string(message.substr(0, end == std::string_view::npos ? 0 : end + 1));
        error.text += " (SQLSTATE " + std::string(sqlState) + ")";
    }
    if (!statement.empty()) error.text += " [" + redactForLog(statement) + "]";
    return error;
}

}  // namespace mmdb::db::odbc
