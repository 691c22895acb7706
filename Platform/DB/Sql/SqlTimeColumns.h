#pragma once

// Decides which literals of an SQL text (SQL Server's dialect) are time stamps: only a literal
// that meets a time-stamp column, and so must compare as a time, is one. Every other text is
// data and stays byte-exact, however much it looks like a date. A number that meets one is a
// count of days since 1900-01-01, as SQL Server converts it.
//
// A literal meets a column when it is
//   - compared with it:          StateChangeTime >= '2024/1/5 3:4:5', '…' = T.DeleteTime
//   - assigned to it in SET:     DeleteTime = '2024/1/5 3:4:5'
//   - in its BETWEEN or IN list: DeleteTime BETWEEN '…' AND '…', DeleteTime IN ('…', '…')
//   - in an INSERT value list:   INSERT INTO T (Id, DeleteTime) VALUES (1, '…')
//   - converted to a date type:  CONVERT(datetime, '…'), CAST('…' AS datetime)
// The column's table comes from its qualifier (a table name or an alias the text declares in
// FROM, JOIN, UPDATE or INSERT INTO); an unqualified column is looked up in the statement's own
// table and in every table the text names.
//
//   TimeColumns columns{&MMMediaStateHistory_desc, &findTable};
//   std::vector<bool> stamps = timeLiterals(tokenize(text), columns);
//
// Pure function of its arguments; thread-safe when the look-up is.

#include <string_view>
#include <vector>

#include "Platform/DB/Sql/SqlTokenizer.h"
#include "Platform/DB/TableDesc.h"

namespace mmdb::db::sql {

struct TimeColumns {
    const TableDesc* own = nullptr;                              // the statement's own table, if any
    const TableDesc* (*find)(std::string_view name) = nullptr;   // other tables by name; null: none
};

// For each token, whether it is a literal (string or number) that meets a time-stamp column.
std::vector<bool> timeLiterals(const std::vector<Token>& tokens, const TimeColumns& columns);

}  // namespace mmdb::db::sql
