#pragma once

// Operations that write a caller's text into a column held to its declared width: a text one
// byte (character) wider is refused with the operation's failure status and leaves the stored
// value as it was; a text of exactly the width is stored whole, and one cut byte-wise at the
// width, a character's lead byte last, is stored without that character.
//
//   checkTextWidths({{"alias", drives,
//                     [&](const std::string& text) { return drives.setAliasName(1, text.c_str(), nullptr); },
//                     4096, "SELECT AliasName FROM MMDrive WHERE DriveId = 1", 289}});

#include <functional>
#include <string>
#include <vector>

#include "Platform/Error/MMS2BaseError.h"

namespace mmdb::test {

struct TextWidthCase {
    const char* what;
    MMS2BaseError& object;                         // whose error state the write sets
    std::function<int(const std::string&)> write;  // writes the text (a ready SQL value quotes it)
    int width;                                     // the column's declared width
    std::string stored;                            // SELECT of the written column of the row
    int status;                                    // of the refused write
    bool layerDetail = true;                       // the table layer's code and text reach the error state
};

void checkTextWidths(const std::vector<TextWidthCase>& cases);

// A text as a ready SQL value: one quoted literal.
inline std::string quotedLiteral(const std::string& text) { return "'" + text + "'"; }

}  // namespace mmdb::test
