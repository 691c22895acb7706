// The settings file is read whole or refused, with a text that names the file, the line and
// what is wrong; a refused file gives no settings at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Platform/Config/Settings.h"
#include "Platform/Config/SettingsFile.h"
#include "tests/support/TempDir.h"

namespace {

using mmdb::config::parseSettings;
using mmdb::config::settingKey;

// Accepted here: lines more than 5000 characters long, mixed CRLF and LF endings, lines that are
// whole ';' or '#' comments, blank lines, and tabs and spaces around '=' and the value ("  250 "
// reads as "250"). Keys are matched without regard to case.
TEST(SettingsFile, ReadsLinesOfAnyLengthWholeWithCommentsBlanksAndLineEnds) {
    std::string connection = "Driver={PostgreSQL Unicode};Servername=db1.example;Database=mm;Description=";
    connection += std::string(5000, 'x') + ";SSLmode=require";
    const auto file = parseSettings("\xEF\xBB\xBF; a comment\r\n# another\n\n[Database]\r\nConnectionString = " +
                                        connection + "\r\n  BusyTimeoutMs\t=  250 \n[MediaManager]\nTheirOwnKey = x; y\n",
                                    "mmdb.ini");
    // An empty error string means the whole text was accepted.
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.values.at(settingKey("database", "connectionstring")), connection);
    EXPECT_EQ(file.values.at(settingKey("Database", "BusyTimeoutMs")), "250");
    // A section the callers share takes keys of theirs; a ';' inside a value is data.
    EXPECT_EQ(file.values.at(settingKey("MediaManager", "TheirOwnKey")), "x; y");
}

// Each case must produce an error that starts with "settings file <name>, " and names the line,
// and must yield no values at all. Duplicate keys are found regardless of case, even when the
// section header is repeated in another case.
TEST(SettingsFile, RefusesWhatWouldChangeTheSettingsWithoutAWord) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             // The rest of a line cut short, filed as a key of its own.
             Case{"[Database]\nConnectionString = Driver=x\node=require\n",
                  "line 3: key ode is not one of section [Database] (Backend, ConnectionString"},
             Case{"[Database]\nMainDB = a.db\nBackend = embedded\nmaindb = b.db\n",
                  "line 4: key maindb of section [Database] is given twice (first on line 2)"},
             Case{"[Database]\nMainDB = a.db\n[Locks]\nDirectory = /l\n[DATABASE]\nMainDB = b.db\n",
                  "line 6: key MainDB of section [DATABASE] is given twice (first on line 2)"},
             Case{"[Database]\nBusyTimeoutMs = 5s\n", "line 2: the value of Database/BusyTimeoutMs is not a number: \"5s\""},
             Case{"[MediaManager]\nDB_MAX_RETRY_TIMES = 3x\n",
                  "line 2: the value of MediaManager/DB_MAX_RETRY_TIMES is not a number"},
             // A comment after a value, or a connection string cut at a blank: either reading
             // of it changes the setting.
             Case{"[Database]\nHistoryDB = /srv/h.db   ; beside MainDB\n",
                  "line 2: the value of Database/HistoryDB holds a ';' after a blank"},
             Case{"[Database]\nConnectionString = Driver=x;Database=mm\t;SSLmode=require\n",
                  "line 2: the value of Database/ConnectionString holds a ';' after a blank"},
             Case{"[Databse]\nMainDB = a.db\n", "line 1: section [Databse] is not one the library reads ([Database], "},
             Case{"MainDB = a.db\n", "line 1: key MainDB stands before any [Section]"},
             Case{"[Database]\nMainDB a.db\n", "line 2: the line is neither \"[Section]\" nor \"key = value\""},
             Case{"[Database\n", "line 1: \"[Database\" is no \"[Section]\" line"},
             Case{"[Database]\n = a.db\n", "line 2: a value without a key"},
         }) {
        // The name given is used only in the error text; the text is parsed from the string.
        const auto file = parseSettings(c.text, "/etc/mmdb.ini");
        EXPECT_NE(file.error.find(std::string("settings file /etc/mmdb.ini, ") + c.error), std::string::npos)
            << c.text << "\n" << file.error;
        EXPECT_TRUE(file.values.empty()) << c.text;
    }
}

// MMDB_CONFIG names the file and reload() reads it again. TearDown unsets the variable and reloads
// so no later test sees this file.
class SettingsFromFile : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("MMDB_CONFIG");
        mmdb::config::reload();
    }

    void use(const std::filesystem::path& file) {
        setenv("MMDB_CONFIG", file.c_str(), 1);
        mmdb::config::reload();
    }

    mmdb::test::TempDir dir_;
};

TEST_F(SettingsFromFile, ARefusedFileGivesNoSettingsAndSaysWhy) {
    std::ofstream(dir_ / "mmdb.ini") << "[Database]\nMainDB = /srv/mm.db\nBusyTimeoutMs = 5s\n";
    use(dir_ / "mmdb.ini");
    EXPECT_EQ(mmdb::config::get("Database", "MainDB"), std::nullopt);
    const std::string error = mmdb::config::fileError();
    EXPECT_NE(error.find((dir_ / "mmdb.ini").string() + ", line 3"), std::string::npos) << error;
    EXPECT_NE(error.find("MMDB_CONFIG"), std::string::npos) << error;

    // Rewriting the file and reloading clears the earlier error and gives the value.
    std::ofstream(dir_ / "mmdb.ini") << "[Database]\nMainDB = /srv/mm.db\n";
    use(dir_ / "mmdb.ini");
    EXPECT_EQ(mmdb::config::fileError(), "");
    EXPECT_EQ(mmdb::config::get("Database", "MainDB"), "/srv/mm.db");
}

TEST_F(SettingsFromFile, AFileThatCannotBeReadIsNamed) {
    use(dir_ / "missing.ini");
    EXPECT_NE(mmdb::config::fileError().find((dir_ / "missing.ini").string() + ": cannot be opened (No such file"),
              std::string::npos)
        << mmdb::config::fileError();
    // A directory named by the variable is refused as not a regular file.
    use(dir_.path());
    EXPECT_NE(mmdb::config::fileError().find(dir_.path().string() + ": is not a regular file"), std::string::npos)
        << mmdb::config::fileError();
    unsetenv("MMDB_CONFIG");
    mmdb::config::reload();
    EXPECT_EQ(mmdb::config::fileError(), "") << "no file named: no settings, and nothing wrong";
}

}  // namespace
