/*
 * Checks that a text holds exactly one SQL literal, then rebuilds the column assignment from the
 * parsed value. Small scanners each advance a shared pointer past blanks, a quoted text or a
 * number. readySqlAssignment chooses a scanner by the first non-blank character, formats the
 * assignment through formatSqlv, and accepts only blanks after the literal before it writes set.
 */
#include "MediaManager/DBInterface/ReadySqlValue.h"

#include <cctype>
#include <strings.h>

#include "Platform/DB/Format/SqlFormat.h"

namespace {

const char* readyValueSkipBlanks(const char* p) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// A quoted text at p (after an optional N): its value, and p moved past the closing quote.
bool readyValueQuotedText(const char*& p, std::string& value) {
    if (*p != '\'') return false;
    value.clear();
    for (++p;; ++p) {
        // A text with no closing quote is refused.
        if (*p == '\0') return false;
        if (*p == '\'') {
            // A doubled quote keeps one quote and skips the other, so 'it''s' yields it's.
            if (p[1] != '\'') break;
            ++p;
        }
        value.push_back(*p);
    }
    ++p;
    return true;
}

// A decimal number at p: sign, digits, at most one decimal point, at least one digit.
bool readyValueNumber(const char*& p, std::string& value) {
    const char* start = p;
    // A lone sign or point has no digit and fails. "1.2.3" stops at the second point, and the
    // leftover ".3" fails the final check.
    if (*p == '-' || *p == '+') ++p;
    bool digits = false;
    bool point = false;
    for (;; ++p) {
        if (std::isdigit(static_cast<unsigned char>(*p)))
            digits = true;
        else if (*p == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits) return false;
    value.assign(start, p);
    return true;
}

}  // namespace

bool readySqlAssignment(const char* column, const char* text, std::string& set) {
    if (text == nullptr) return false;
    const char* p = readyValueSkipBlanks(text);
    std::string value;
    std::string assignment;
    // N counts as a prefix only when a quote follows it directly. Otherwise "NULL" falls through
    // to the check below.
    if ((p[0] == 'N' || p[0] == 'n') && p[1] == '\'') {
        ++p;
        if (!readyValueQuotedText(p, value)) return false;
        assignment = mmdb::db::formatSqlv("%s = N'%s'", column, value.c_str());
    } else if (*p == '\'') {
        if (!readyValueQuotedText(p, value)) return false;
        assignment = mmdb::db::formatSqlv("%s = '%s'", column, value.c_str());
    } else if (strncasecmp(p, "NULL", 4) == 0 && !std::isalnum(static_cast<unsigned char>(p[4])) && p[4] != '_') {
        p += 4;
        assignment = mmdb::db::formatSqlv("%s = NULL", column);
    } else if (readyValueNumber(p, value)) {
        assignment = mmdb::db::formatSqlv("%s = %s", column, value.c_str());
    } else {
        return false;
    }
    // Anything but blanks after the literal, such as a second value, refuses the whole text and
    // leaves set untouched.
    if (*readyValueSkipBlanks(p) != '\0') return false;
    set = assignment;
    return true;
}
