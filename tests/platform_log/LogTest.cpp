/*
 * Checks the logging layer end to end. MMDebug calls, made through its own members and through an
 * EvDebug reference, are captured by CaptureLog as structured LogLine records. They are filtered
 * by a process-wide maximum level, written to a log file with control characters escaped, and
 * rotated by FileLogSink. Several tests change process-wide settings (maximum level, log file,
 * version count, process name) and set them again before their checks, so later tests see ordinary
 * output. readLines turns a written file into its lines for comparison.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Log/EvDebug.h"
#include "Platform/Log/FileLogSink.h"
#include "Platform/Log/LogSink.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SafeString.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TempDir.h"

namespace {

using mmdb::log::LogKind;
using mmdb::log::LogLine;

// Returns the file's lines without their newline characters. A file that cannot be opened gives an
// empty vector, because the first getline on a failed stream ends the loop.
std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(Log, EveryMemberWritesOneLineWithItsFields) {
    mmdb::test::CaptureLog log;
    MMDebug logger;
    EvDebug& debug = logger;  // the data-access objects use their MMDebug as an EvDebug too
    const std::string longText(5000, 'x');

    // With mmDebug the first two numbers become level and category, so this record is expected
    // with level 3, category 7, no module and job -1.
    logger.mmDebug(3, 7, "MMMediaDB::getInfo", ":%s:%d: %s", "MMMediaDB.h", 42, "no row");
    // With DebugMM the expected record has level 1, module MEDIAGRP and job 99. Calls that give no
    // job report -1.
    logger.DebugMM(1, 0, "MEDIAGRP", 99, -1, "picked %d", 5);
    // The 5000-character argument must come through whole, so formatting cannot cut a message at a
    // fixed buffer size.
    debug.Error("MMBaseDB::MMCallMMDBsprintf", "%s", longText.c_str());
    debug.Debug("[allocateDBList]", "n=%d", 2);
    debug.DebugLvl("MMAlertsDB::SendKQAlerts", 2, "lvl %s", "two");
    debug.debug("plain");
    debug.DebugJob("Resource  ", 0, "Released reservation %d", 8);
    // log_error keeps the source name and line number it is given, and %08x pads 0xabcd to
    // 0000abcd.
    log_error("Db/Tbl/SMLUN", 12, "SMLUN Constructor [0x%08x], caught an exception", 0xabcdu);

    const std::vector<LogLine> lines = log.lines();
    // Each call must give exactly one line; a dropped or split line fails here before the field
    // checks run.
    ASSERT_EQ(lines.size(), 8u);
    struct Expected {
        LogKind kind;
        int level;
        const char* function;
        const char* module;
        long long jobId;
        std::string text;
    };
    const Expected expected[] = {
        {LogKind::Debug, 3, "MMMediaDB::getInfo", "", -1, ":MMMediaDB.h:42: no row"},
        {LogKind::Debug, 1, "", "MEDIAGRP", 99, "picked 5"},
        {LogKind::Error, 0, "MMBaseDB::MMCallMMDBsprintf", "", -1, longText},
        {LogKind::Debug, 1, "[allocateDBList]", "", -1, "n=2"},
        {LogKind::Debug, 2, "MMAlertsDB::SendKQAlerts", "", -1, "lvl two"},
        {LogKind::Debug, 1, "", "", -1, "plain"},
        {LogKind::Debug, 1, "", "Resource  ", 0, "Released reservation 8"},
        {LogKind::Error, 0, "", "", -1, "SMLUN Constructor [0x0000abcd], caught an exception"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].kind, expected[i].kind);
        EXPECT_EQ(lines[i].level, expected[i].level);
        EXPECT_EQ(lines[i].function, expected[i].function);
        EXPECT_EQ(lines[i].module, expected[i].module);
        EXPECT_EQ(lines[i].jobId, expected[i].jobId);
        EXPECT_EQ(lines[i].text, expected[i].text);
    }
    EXPECT_EQ(lines[0].category, 7);
    EXPECT_EQ(lines[7].source, "Db/Tbl/SMLUN");
    EXPECT_EQ(lines[7].sourceLine, 12);
    // Only the Error call and the log_error call are of Error kind, hence two.
    EXPECT_EQ(log.errors().size(), 2u);
}

TEST(Log, LinesNameSourcesWithinTheProjectNotTheBuildMachinesFolders) {
    // This file is built from the same tree as the library, so its name begins with the same folder.
    const std::string self = __FILE__;
    const std::string withinProject = "tests/platform_log/LogTest.cpp";
    ASSERT_TRUE(self.ends_with(withinProject));
    // A path outside the project must be left exactly as written.
    const std::string outsideProject = "/var/lib/mmdb/main.db";
    mmdb::test::CaptureLog log;
    MMDebug logger;
    log_error(__FILE__, __LINE__, "failed");
    // The __FILE__ passed as a format argument is expected shortened too, so trimming applies to
    // the finished text and not only to the source field.
    logger.mmDebug(3, 0, "MMMediaDB::getInfo", ":%s:%d: no row in %s", __FILE__, 42, outsideProject.c_str());

    const std::vector<LogLine> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].source, withinProject);
    EXPECT_EQ(lines[1].text, ":" + withinProject + ":42: no row in " + outsideProject);
}

TEST(Log, LevelFilterDropsVerboseDebugLinesButNeverErrors) {
    mmdb::test::CaptureLog log;
    MMDebug logger;
    // The maximum level is process-wide. It is set back to INT_MAX before any assertion runs, so a
    // failing check cannot leave later tests filtering lines.
    mmdb::log::setMaxLogLevel(1);
    logger.DebugLvl("f", 1, "kept");
    // Level 2 is above the maximum of 1 and is dropped, while the Error below is kept even with
    // the filter on.
    logger.DebugLvl("f", 2, "dropped");
    logger.Error("f", "error kept");
    mmdb::log::setMaxLogLevel(INT_MAX);

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "kept");
    EXPECT_EQ(lines[1].text, "error kept");
}

TEST(Log, CaptureRestoresThePreviousSinkAndCollectsAllThreads) {
    mmdb::test::CaptureLog outer;
    {
        // While it lives, the inner capture takes over from outer. Its destructor must hand the
        // previous sink back, which the single "after" line in outer checks.
        mmdb::test::CaptureLog inner;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([t] {
                MMDebug logger;
                for (int i = 0; i < 100; ++i) logger.Debug("thread", "%d:%d", t, i);
            });
        for (auto& thread : threads) thread.join();
        // Four threads make 100 calls each, and every one of the 400 lines must reach the capture.
        EXPECT_EQ(inner.lines().size(), 400u);
    }
    MMDebug logger;
    logger.debug("after");
    ASSERT_EQ(outer.lines().size(), 1u);
    EXPECT_EQ(outer.lines()[0].text, "after");
}

TEST(Log, LogFileReceivesOneEscapedLinePerCall) {
    mmdb::test::TempDir dir;
    const auto path = dir / "mmdb.log";
    mmdb::log::setLogFile(path.string());
    MMDebug logger;
    // The newline inside the argument must be written as a backslash and n. The file then holds
    // two lines, and the text after the newline cannot appear as a record of its own.
    logger.DebugMM(2, 0, "MOUNT   ", 17, -1, "name [%s]", "evil\n2024-01-01 forged line");
    logger.Error("MMDriveDB::setOffline", "failed %d", 261);
    // An empty name ends file output before the file is read and the temporary folder is removed.
    mmdb::log::setLogFile("");

    const auto lines = readLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("DBG 2 [MOUNT   ] job 17: name [evil\\n2024-01-01 forged line]"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("ERR 0 MMDriveDB::setOffline: failed 261"), std::string::npos) << lines[1];
}

TEST(Log, FileSinkRotatesKeepingTheConfiguredNumberOfVersions) {
    mmdb::test::TempDir dir;
    const auto path = dir / "rot.log";
    EvDebugFileInstance instance;
    EvDebug debug(instance);
    // Before initialize the call has no effect, so maxVersions stays 0.
    debug.setDefaultMaxVersion(2);  // not initialised yet: ignored
    EXPECT_EQ(instance.maxVersions, 0);
    debug.initialize(211995092, 0, false, "");
    // After initialize the value reaches both the instance and the process-wide count returned by
    // maxLogVersions.
    debug.setDefaultMaxVersion(2);
    EXPECT_EQ(instance.maxVersions, 2);
    EXPECT_EQ(mmdb::log::maxLogVersions(), 2);

    // With a limit of 100 and 120-character lines, every write is over the limit. After five
    // writes with two versions kept, rot.log.1 and rot.log.2 exist, there is no rot.log.3, and
    // rot.log.1 holds a single line.
    mmdb::log::FileLogSink sink(path.string(), 100);
    LogLine line;
    line.text = std::string(120, 'a');  // every line overflows the limit
    for (int i = 0; i < 5; ++i) sink.write(line);
    // Raises the process-wide count after the writes; the checks below only look at files already
    // written.
    mmdb::log::setMaxLogVersions(5);

    EXPECT_TRUE(std::filesystem::exists(dir / "rot.log.1"));
    EXPECT_TRUE(std::filesystem::exists(dir / "rot.log.2"));
    EXPECT_FALSE(std::filesystem::exists(dir / "rot.log.3"));
    EXPECT_EQ(readLines(dir / "rot.log.1").size(), 1u);
}

TEST(Log, ProcessNameIsSetByTheProgram) {
    EXPECT_STRNE(EvDebug::getProcessName(), "");  // the executable's name by default
    const char* before = EvDebug::getProcessName();
    mmdb::log::setProcessName("JobMgr");
    // The comparison ignores case, so the stored name need only match JobMgr letter for letter.
    EXPECT_EQ(_stricmp(EvDebug::getProcessName(), "jobmgr"), 0);
    // The pointer taken before the change must still be readable and still hold the old name.
    EXPECT_STRNE(before, "JobMgr");  // earlier answers stay valid
}

}  // namespace
