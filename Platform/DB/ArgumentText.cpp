/*
 * Splits a procedure call's argument text into SQL values in one pass by index. A quoted text may
 * have an N prefix and uses '' for one quote; an unquoted token becomes NULL, a double or a 64-bit
 * integer. Blanks are skipped around each value and its comma.
 */
#include "Platform/DB/ArgumentText.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace mmdb::db {
namespace {

void skipBlanks(std::string_view text, std::size_t& i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
}

}  // namespace

bool parseArgumentText(std::string_view text, std::vector<SqlValue>& values) {
    std::size_t i = 0;
    skipBlanks(text, i);
    if (i == text.size()) return true;  // no arguments
    while (true) {
        skipBlanks(text, i);
        // An N or n right before a quote is skipped, so N'name' reads as the text name.
        if (i < text.size() && (text[i] == 'N' || text[i] == 'n') && i + 1 < text.size() && text[i + 1] == '\'') ++i;
        if (i < text.size() && text[i] == '\'') {
            std::string value;
            ++i;
            while (true) {
                if (i >= text.size()) return false;
                if (text[i] == '\'') {
                    // Two quotes in a row are one quote in the value: 'a''b' gives a'b.
                    if (i + 1 < text.size() && text[i + 1] == '\'') {
                        value += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            values.emplace_back(std::move(value));
        } else {
            const std::size_t start = i;
            while (i < text.size() && text[i] != ',') ++i;
            std::string token(text.substr(start, i - start));
            while (!token.empty() && std::isspace(static_cast<unsigned char>(token.back()))) token.pop_back();
            // An empty token, as between the commas of 5,,6, is NULL as well; a token with '.',
            // 'e' or 'E' is read as a double, and any other as a base-10 integer.
            if (token.empty() || token == "NULL" || token == "null") values.emplace_back(std::monostate{});
            else if (token.find_first_of(".eE") != std::string::npos) values.emplace_back(std::strtod(token.c_str(), nullptr));
            else values.emplace_back(std::int64_t{std::strtoll(token.c_str(), nullptr, 10)});
        }
        skipBlanks(text, i);
        if (i >= text.size()) return true;
        // Anything but a comma after a value, as in 'a' 'b', ends the read as malformed.
        if (text[i] != ',') return false;
        ++i;
    }
}

}  // namespace mmdb::db
