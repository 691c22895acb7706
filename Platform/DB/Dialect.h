#pragma once

// The one entry from the table layer into the SQL translation: a finished text in SQL Server's
// dialect becomes SQLite's text with its literals as parameters (cached by shape), and a text
// bound for a log line has its secret values hidden.

#include <string>
#include <string_view>

#include "Platform/DB/SqlText.h"

namespace mmdb::db {

SqlText toNative(std::string_view sqlServerText);
std::string redactForLog(std::string_view sqlText);

// An ORDER BY text that puts the newest row first: by the time column, descending, and among rows
// of one time the last inserted first. The state histories decide "the newest state" with it.
std::string newestFirstOrder(std::string_view timeColumn);

}  // namespace mmdb::db
