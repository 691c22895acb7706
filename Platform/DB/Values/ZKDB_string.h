#pragma once

// The column value object of text columns ("s", "u") and text arguments. Setting it NULL
// empties the text.
//
//   ZKDB_string name("store1");      // not NULL, updated
//   name.getValue();                 // "store1"

#include "Platform/DB/Values/ZKDBCompositeType.h"

class ZKDB_string : public ZKDBCompositeType<std::string, 6> {
public:
    // Empty text, NULL, not updated.
    ZKDB_string() = default;
    // The text, not NULL, updated. A null pointer gives a NULL value (updated: a value was
    // given, and it is NULL).
    ZKDB_string(const char* text);

    void clearMemoryOnNULL() override { m_value.clear(); }
};
