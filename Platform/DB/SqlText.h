#pragma once

// A statement in the dialect of the back end in force with the values of its ?-parameters, in order.

#include <string>
#include <vector>

#include "Platform/DB/SqlValue.h"

namespace mmdb::db {

struct SqlText {
    std::string sql;
    std::vector<SqlValue> parameters;
};

}  // namespace mmdb::db
