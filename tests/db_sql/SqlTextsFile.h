#pragma once

// The SQL texts the data-access code builds, with sample values in place of the formatter's
// conversions (sql_texts.txt, one per line, named by MMDB_SQL_TEXTS). A WHERE text starts with
// the tables it is run on and a colon ("MMVolume: MediaSideId = 3"), a SET or ORDER BY text with
// the tables and its kind ("MMVolume SET: VolumeFlags = 3"); a whole statement names its tables
// itself. Texts of formatted column names ("col1 = 3") name none.

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

namespace mmdb::db::sql {

struct CorpusText {
    enum class Kind { Statement, Where, Set, OrderBy };  // a fragment with no tables: Where
    Kind kind = Kind::Statement;
    std::vector<std::string> tables;  // those a WHERE, SET or ORDER BY text is run on
    std::string text;
};

inline bool isWholeStatement(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    std::string head = text.substr(first, text.find_first_of(" \t(", first) - first);
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return head == "SELECT" || head == "UPDATE" || head == "DELETE" || head == "INSERT";
}

inline CorpusText parseCorpusLine(const std::string& line) {
    CorpusText entry;
    entry.text = line;
    if (!isWholeStatement(line)) entry.kind = CorpusText::Kind::Where;  // until its tables say more
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos || colon == 0) return entry;
    std::size_t names = line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_,");
    const std::string kind = line.substr(names, colon - names);
    if (names == 0 || !(kind.empty() || kind == " SET" || kind == " ORDER BY")) return entry;
    entry.kind = kind.empty() ? CorpusText::Kind::Where : kind == " SET" ? CorpusText::Kind::Set : CorpusText::Kind::OrderBy;
    entry.text = line.substr(colon + 2);
    for (std::size_t start = 0; start < names;) {
        const std::size_t end = std::min(line.find(',', start), names);
        entry.tables.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return entry;
}

inline std::vector<CorpusText> loadCorpus() {
    std::vector<CorpusText> texts;
    std::ifstream in(MMDB_SQL_TEXTS);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') texts.push_back(parseCorpusLine(line));
    return texts;
}

inline std::vector<std::string> loadTexts() {
    std::vector<std::string> texts;
    for (CorpusText& entry : loadCorpus()) texts.push_back(std::move(entry.text));
    return texts;
}

}  // namespace mmdb::db::sql
