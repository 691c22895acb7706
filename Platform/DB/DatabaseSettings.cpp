#include "Platform/DB/Database.h"

namespace mmdb::db {

bool openDatabaseFromSettings() { return false; }

}  // namespace mmdb::db
