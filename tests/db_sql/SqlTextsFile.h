#pragma once

// The SQL texts the data-access code builds, with sample values in place of the formatter's
// conversions (sql_texts.txt, one per line, named by MMDB_SQL_TEXTS).

#include <fstream>
#include <string>
#include <vector>

namespace mmdb::db::sql {

inline std::vector<std::string> loadTexts() {
    std::vector<std::string> texts;
    std::ifstream in(MMDB_SQL_TEXTS);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') texts.push_back(line);
    return texts;
}

}  // namespace mmdb::db::sql
