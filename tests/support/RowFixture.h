#pragma once

// A fresh database with two helpers that write rows the way the programs owning those tables
// would: through their bindings (outside any transaction; the record receives its serial value),
// or as SQL where a test needs a key or a NULL that no binding writes.
//
//   class Pools : public RowFixture {};
//   TEST_F(Pools, X) { MMSDSStoragePool_t pool; insert<MMSDSStoragePool>(pool); sql("INSERT INTO ..."); }

#include <gtest/gtest.h>

#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {

class RowFixture : public TestDatabase {
protected:
    template <class Binding, class Record>
    void insert(Record& row) {
        Binding* selector = nullptr;
        int rc = 0;
        ASSERT_EQ(writer.baseRowInsert(selector, row, rc, nullptr), 0) << Binding(nullptr).getName() << " " << rc;
    }
    void sql(const std::string& text) { ASSERT_EQ(db::executeSql(text), 0) << text; }

    MMDebug logger;

private:
    MMMiscDB writer{logger};
};

}  // namespace mmdb::test
