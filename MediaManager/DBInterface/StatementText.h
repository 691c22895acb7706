#pragma once

// A WHERE, SET or ORDER BY text of a data-access class, formatted by the class's
// MMCallMMDBsprintf into a buffer of 4,096 bytes and handed on as char*. A text that does not
// fit is marked so that no statement runs it (MMBaseDB::MMCallMMDBsprintf).
//
//   return getRowForQuery(StatementText(*this, "CopyId = %d", copyId), row, tran);
//
// Lives until the end of the full expression that made it, or for its scope when named.

#include "MediaManager/DBInterface/MMBaseDB.h"

class StatementText {
public:
    template <class... Args>
    StatementText(MMBaseDB& owner, const char* format, Args... args) {
        owner.MMCallMMDBsprintf(owner.getContextName(), 0, buffer_, sizeof buffer_ - 1, format, args...);
    }
    StatementText(const StatementText&) = delete;
    StatementText& operator=(const StatementText&) = delete;

    operator char*() { return buffer_; }
    char* get() { return buffer_; }

private:
    char buffer_[4096];
};
