// Connection strings: passwords hidden and added, values found, the server named.
#include <gtest/gtest.h>

#include <string>

#include "Platform/DB/Odbc/ConnectionString.h"

namespace mmdb::test {
namespace {

TEST(ConnectionString, PasswordsAreHiddenAndAddedWithBraces) {
    const std::string text = "Driver={PostgreSQL Unicode};Servername=h;pwd={a;b}}c};Database=d;Password=x=y";
    EXPECT_EQ(db::odbc::hidePassword(text), "Driver={PostgreSQL Unicode};Servername=h;pwd=***;Database=d;Password=***");
    EXPECT_EQ(db::odbc::withPassword(text, "n}w;p"), "Driver={PostgreSQL Unicode};Servername=h;Database=d;PWD={n}}w;p}");
    EXPECT_EQ(db::odbc::attributeValue(text, "PWD"), "a;b}c");
    EXPECT_EQ(db::odbc::serverName(text), "server h, database d");
    EXPECT_EQ(db::odbc::serverName("DSN=mmdb;UID=svc"), "data source mmdb");
    EXPECT_TRUE(db::odbc::hasPassword(" Server = h ; Password = {x} ;"));
    EXPECT_FALSE(db::odbc::hasPassword("Server=h;Database={PWD=x};Description=Password"));
}

}  // namespace
}  // namespace mmdb::test
