#pragma once

// Secondary indexes of the schema: one per column list that the library's selections compare
// (TableDesc::indexes). Both back ends make the same set, named alike, from these lists; a name
// is the same on every run, so the schema call adds only what a database lacks.
//
//   for (const std::string& column : indexColumns("MediaId, SideNumber")) …   // "MediaId", "SideNumber"
//   indexName("MMMediaSide", "MediaId, SideNumber")                          // "MMMediaSide_ix_MediaId_SideNumber"

#include <string>
#include <string_view>
#include <vector>

#include "Platform/DB/IndexColumns.h"

namespace mmdb::db {

// The columns of an index's list, blanks around them dropped.
std::vector<std::string> indexColumns(std::string_view list);

// "<table>_ix_<column>_<column>…"; a name longer than the server keeps (63 bytes) is cut and
// ends with a hash of the whole name, so that two indexes never share one.
std::string indexName(std::string_view table, std::string_view list);

}  // namespace mmdb::db
