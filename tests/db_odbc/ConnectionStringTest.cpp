// Connection strings: passwords hidden and added, values found, the server named.
#include <gtest/gtest.h>

#include <string>

#include "Platform/DB/Odbc/ConnectionString.h"

namespace mmdb::test {
namespace {

// Key matching ignores case: "pwd" and "Password" are both hidden and keep their spelling.
// withPassword drops both and appends PWD, doubling each '}' and bracing the value, so "n}w;p"
// becomes "{n}}w;p}". attributeValue undoes this quoting, turning "{a;b}}c}" into "a;b}c".
TEST(ConnectionString, PasswordsAreHiddenAndAddedWithBraces) {
    const std::string text = "Driver={PostgreSQL Unicode};Servername=h;pwd={a;b}}c};Database=d;Password=x=y";
    EXPECT_EQ(db::odbc::hidePassword(text), "Driver={PostgreSQL Unicode};Servername=h;pwd=***;Database=d;Password=***");
    EXPECT_EQ(db::odbc::withPassword(text, "n}w;p"), "Driver={PostgreSQL Unicode};Servername=h;Database=d;PWD={n}}w;p}");
    EXPECT_EQ(db::odbc::attributeValue(text, "PWD"), "a;b}c");
    // A server with a database gives "server h, database d"; a DSN alone gives "data source mmdb".
    EXPECT_EQ(db::odbc::serverName(text), "server h, database d");
    EXPECT_EQ(db::odbc::serverName("DSN=mmdb;UID=svc"), "data source mmdb");
    // Blanks around the key and '=' still count, but PWD inside a braced value, or "Password" as a
    // value, does not.
    EXPECT_TRUE(db::odbc::hasPassword(" Server = h ; Password = {x} ;"));
    EXPECT_FALSE(db::odbc::hasPassword("Server=h;Database={PWD=x};Description=Password"));
}

}  // namespace
}  // namespace mmdb::test

namespace mmdb::test {
namespace {

TEST(ConnectionString, IsRefusedWhenTheDriverCouldReadItOtherwiseThanItIsShownOrItHoldsASecret) {
    // Each text pairs with a fragment its error must contain, and no error may contain "s3cret".
    struct Case {
        std::string text;
        const char* error;
    };
    // 28 characters of driver, 12 of "Description=", 65536 'd' and 16 of ";SSLmode=require" make
    // 65592, the length the error names.
    const std::string longText = "Driver={PostgreSQL Unicode};Description=" + std::string(65'536, 'd') + ";SSLmode=require";
    for (const Case& c : {
             // Duplicates are found ignoring case and blanks before '=', and through aliases:
             // Server for Servername, Username for UID, pqopt's sslmode for SSLmode. Attributes
             // are counted from 1, and the first spelling written is named.
             Case{"Driver=x;Database=a;Servername=h;Database=b", "key Database is given twice"},
             Case{"Driver=x;database=a;DATABASE =b", "key database is given twice"},
             Case{"Driver=x;Servername=h;Server=g", "key Servername is given twice (also as Server)"},
             Case{"Driver=x;UID=a;Username=b", "key UID is given twice (also as Username)"},
             Case{"Driver=x;SSLmode=require;pqopt={sslmode=disable}", "key SSLmode is given twice (also as pqopt's sslmode)"},
             Case{"Driver=x;pqopt={keepalives=1 keepalives=0}", "pqopt's option keepalives is given twice"},
             Case{"Driver=x;pqopt={password=s3cret}", "it holds a password (pqopt's password)"},
             Case{"Driver=x;pqopt={sslcert=/c sslpassword = 's3cret key'}", "it holds a password (pqopt's sslpassword)"},
             Case{"Driver=x;Pwd={s3cret}", "it holds a password (Pwd)"},
             Case{"Driver=x;pqopt={keepalives}", "the value of pqopt is not of the form"},
             Case{"Driver=x;pqopt={sslrootcert='/etc/ca s3cret}", "the value of pqopt is not of the form"},
             Case{"Driver=x;s3cret;Database=d", "attribute 2 has no '='"},
             Case{"Driver=x;=s3cret", "attribute 2 has no key"},
             Case{"Driver=x;Database={d;SSLmode=require", "the value of Database opens a '{' it does not close"},
             Case{"Driver=x;Database={d}e;SSLmode=require", "the value of Database goes on after its closing '}'"},
             Case{longText, "it is 65592 characters long; the ODBC call takes at most 32767"},
         }) {
        std::string error;
        // Only the first 80 characters are shown, so the 65592-character text does not flood the
        // failure message.
        EXPECT_FALSE(db::odbc::checkConnectionString(c.text, error)) << c.text.substr(0, 80);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
    }
    std::string error;
    // Accepted: blanks around keys, a doubled '}' in a braced value, and pqopt values quoted with
    // a blank or escaped with a backslash.
    EXPECT_TRUE(db::odbc::checkConnectionString(
        "Driver={PostgreSQL Unicode}; Servername = h;Database={a;b}}c};Username=u;"
        "pqopt={sslrootcert='/etc/ca dir/root.crt' keepalives_idle=30 application_name=mm\\ svc}",
        error))
        << error;
    // Counts UTF-16 units: T, ä, p, e and the blank make 5, and the four-byte character adds 2, so
    // 7.
    EXPECT_EQ(db::odbc::utf16Length("T\xC3\xA4pe \xF0\x9F\x8E\x9E"), 7u);  // ä one unit, the film frame two
}

// Inside pqopt, password and sslpassword values are masked one by one, quoted ones included, and
// PWD as well.
TEST(ConnectionString, ShowsNoSecretOfPqopt) {
    EXPECT_EQ(db::odbc::hidePassword("Driver=x;pqopt={sslmode=require password='s3 cret' sslpassword=k3y};PWD=s3"),
              "Driver=x;pqopt={sslmode=require password=*** sslpassword=***};PWD=***");
    // An unclosed quote hides the whole pqopt value, since its options cannot be told apart.
    EXPECT_EQ(db::odbc::hidePassword("Driver=x;pqopt={password='s3cret}"), "Driver=x;pqopt=***");
    // An escaped quote stays inside the quoted path, so only sslpassword after it is masked.
    EXPECT_EQ(db::odbc::hidePassword("Driver=x;pqopt={sslrootcert='/ca dir/it\\'s' sslpassword=k3y}"),
              "Driver=x;pqopt={sslrootcert='/ca dir/it\\'s' sslpassword=***}");
    EXPECT_TRUE(db::odbc::hasPassword("Driver=x;pqopt={ password = s3cret }"));
    // passfile names a file rather than holding a secret, so it does not count.
    EXPECT_FALSE(db::odbc::hasPassword("Driver=x;pqopt={passfile=/home/mm/.pgpass}"));
}

// With no pqopt in the text, one holding all the given options is appended.
TEST(ConnectionString, ClientOptionsAreAddedWhereTheTextSetsNoneOfItsOwn) {
    EXPECT_EQ(db::odbc::withClientOptions("Driver=x;Database=d", "keepalives=1 connect_timeout=10"),
              "Driver=x;Database=d;pqopt={keepalives=1 connect_timeout=10}");
    // The text's own pqopt moves to the end and keeps its options. connect_timeout=3 stays and the
    // given 10 is dropped; only keepalives=1 is added.
    EXPECT_EQ(db::odbc::withClientOptions("Driver=x;pqopt={connect_timeout=3 sslrootcert='/a b'};Database=d",
                                          "keepalives=1 connect_timeout=10"),
              "Driver=x;Database=d;pqopt={connect_timeout=3 sslrootcert='/a b' keepalives=1}");
    // KeepaliveTime in the text counts as setting keepalives_idle, so only keepalives=1 is added.
    EXPECT_EQ(db::odbc::withClientOptions("Driver=x;KeepaliveTime=300", "keepalives_idle=60 keepalives=1"),
              "Driver=x;KeepaliveTime=300;pqopt={keepalives=1}");
}

}  // namespace
}  // namespace mmdb::test
