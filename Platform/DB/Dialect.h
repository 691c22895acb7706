#pragma once

// The one entry from the table layer into the SQL translation: a finished text in SQL Server's
// dialect becomes SQLite's text with its literals as parameters (cached by shape), and a text
// bound for a log line has its secret values hidden. A literal becomes a time stamp only where it
// meets a time-stamp column of `own` (the binding's table) or of a table the text names.

#include <string>
#include <string_view>

#include "Platform/DB/Sql/SqlTranslator.h"
#include "Platform/DB/SqlText.h"
#include "Platform/DB/TableDesc.h"

namespace mmdb::db {

SqlText toNative(std::string_view sqlServerText, const TableDesc* own = nullptr);
// The dialect toNative() translates to: the back end's in force (set when a database is opened).
void useDialect(sql::Target dialect);
std::string redactForLog(std::string_view sqlText);
// The value the layer binds to a placeholder of a translation that stands for one of the
// database's own functions (sql::isLayerValue()): its clock's time, or a draw of its random source.
SqlValue layerValue(int which);

}  // namespace mmdb::db
