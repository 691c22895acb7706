#pragma once

// The sub-commands of the mmdb tool.

namespace mmdb::tool {

int schemaCreate();  // every declared table, in the database files of the settings
int schemaPrint();   // the DDL of every declared table
int demo();          // a walk through the library on a fresh temporary database

}  // namespace mmdb::tool
