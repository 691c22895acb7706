#pragma once

#include <string>

#include "Platform/DB/DBtran.h"
#include "tests/db/TestTable.h"

namespace mmdb::test {

inline int insertItem(const char* name, DBtran* tran = nullptr, int* id = nullptr) {
    ItemTable table(tran);
    Item item;
    std::strcpy(item.Name, name);
    table.setValues(&item);
    const int rc = table.rowInsert(true);
    if (id) *id = table.row.Id;
    return rc;
}

// Rows matching a WHERE text, counted on the calling thread's connection with no transaction.
inline int countItems(const char* where = nullptr) {
    ItemTable table;
    if (where) table.setWhere(where);
    int rc = 0;
    const int count = table.countRows(rc);
    return rc == 0 ? count : -1000 - rc;
}

}  // namespace mmdb::test
