#pragma once

// The sub-commands of the mmdb tool.

#include <string>

namespace mmdb::tool {

int schemaCreate();  // every declared table, in the database of the settings
int schemaPrint();   // the DDL of every declared table
int demo();          // a walk through the library: on the settings' (empty) database, or a fresh one

// The open database as the tool names it: the server and database (never a password), or the
// main file.
std::string databaseDescription();

}  // namespace mmdb::tool
