#pragma once

// A fresh database and an MMMiscDB, with helpers that write inventory rows the way the programs
// that own those tables would: through their bindings, or as SQL where a test needs a key or a
// NULL that no binding writes.

#include <gtest/gtest.h>

#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {

class InventoryFixture : public TestDatabase {
protected:
    // Inserts the record through its binding (outside any transaction); the record receives its
    // serial value.
    template <class Binding, class Record>
    void insert(Record& row) {
        Binding* selector = nullptr;
        int rc = 0;
        ASSERT_EQ(misc.baseRowInsert(selector, row, rc, nullptr), 0) << Binding(nullptr).getName() << " " << rc;
    }
    void sql(const std::string& text) { ASSERT_EQ(db::executeSql(text), 0) << text; }

    MMDebug logger;
    MMMiscDB misc{logger};
};

inline char* heapText(const std::string& text) {
    char* copy = new char[text.size() + 1];
    text.copy(copy, text.size());
    copy[text.size()] = '\0';
    return copy;
}

}  // namespace mmdb::test
