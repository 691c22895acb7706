/*
 * Builds a text column value from a C string; a null pointer yields an empty, NULL value.
 */
#include "Platform/DB/Values/ZKDB_string.h"

ZKDB_string::ZKDB_string(const char* text) : ZKDBCompositeType(std::string(text ? text : "")) {
    if (text == nullptr) m_isNull = true;
}
