// Inventory media search: the status changes write their lines while the failure-log marker
// file exists, and only then.
#include <cstdio>
#include <fstream>
#include <string>

#include "MediaManager/DBInterface/MMInventoryParamsDB.h"
#include "tests/libraries/LibraryFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Only the low half of the job id is set; the job numbers here are small.
class InventorySearchLog : public LibraryTest {
protected:
    MMInventoryParams_t search(int mediaId, long long jobId) {
        MMInventoryParams_t row;
        row.MediaId = mediaId;
        row.LibraryId = 1;
        row.OrigJobId_l = static_cast<int>(jobId);
        return row;
    }
    MMInventoryParamsDB params{logger};
};

TEST_F(InventorySearchLog, StatusChangesAreLoggedWhileTheMarkerFileExists) {
    auto row = search(1, 10);
    ASSERT_EQ(params.addMediaToBeSearched(row, nullptr), 0);
    CaptureLog log;
    { std::ofstream marker(kMMDBDebugMarkerFile); }
    // Media 1 of job 10 set to status 6, then every media of job 10, then library 1 failed, then
    // media 1 completed, each writing one line.
    params.setSearchStatus(10, 1, 6, nullptr);
    params.setSearchStatus(10, 6, nullptr);
    params.setMediaSearchFailedForLibrary(1, nullptr);
    params.mediaSearchCompleted(1, nullptr);
    // Once the marker is removed, the second job-wide change must write nothing, so exactly one
    // "for job [10]" line is expected.
    std::remove(kMMDBDebugMarkerFile);
    params.setSearchStatus(10, 6, nullptr);
    EXPECT_TRUE(log.contains("Marked the search status for media [1] as [6]"));
    EXPECT_TRUE(log.contains("Marked the search status for all media for job [10] as [6]"));
    EXPECT_TRUE(log.contains("Marked the search status for all media for Library [1] as FAILED "));
    EXPECT_TRUE(log.contains("Marked the media [1] as search completed and removed deleted the row from the table "));
    int jobLines = 0;
    // Counts the lines naming job 10; each bool adds 0 or 1.
    for (const auto& line : log.lines()) jobLines += line.text.find("for job [10]") != std::string::npos;
    EXPECT_EQ(jobLines, 1) << "no line once the marker file is gone";
}

}  // namespace
}  // namespace mmdb::test
