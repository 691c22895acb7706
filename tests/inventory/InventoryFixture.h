#pragma once

// A fresh database and an MMMiscDB, with the row writers of RowFixture.

#include <string>

#include "MediaManager/DBInterface/MMMiscDB.h"
#include "tests/support/RowFixture.h"

namespace mmdb::test {

class InventoryFixture : public RowFixture {
protected:
    MMMiscDB misc{logger};
};

inline char* heapText(const std::string& text) {
    char* copy = new char[text.size() + 1];
    text.copy(copy, text.size());
    copy[text.size()] = '\0';
    return copy;
}

}  // namespace mmdb::test
