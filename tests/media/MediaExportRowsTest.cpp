// The working rows of export requests: which rows each list, phase update and removal selects,
// what each update writes (and leaves), the re-homing of a media's rows to a new request, and the
// value checks of add.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Db/Tbl/MMMediaExport.h"
#include "MediaManager/DBInterface/MMMediaExportDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/media/MediaFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Fixture holding the six export rows tabled below, rebuilt before each test.
class ExportRows : public MediaFixture {
protected:
    // Media 1 to 6 over three requests, two controllers and two hosts, each written at kNow - 100.
    //   media request phase controller host source destination
    //     1     7      0       1       2     11      21
    //     2     7      9       1       2     12      22
    //     3     7      0       2       4     11      21
    //     4     8      5       1       4     14      22
    //     5     8      0       2       2     15      25
    //     6     9      3       2       4     16      26
    void SetUp() override {
        MediaFixture::SetUp();
        addRows();
    }

    void addRows() {
        // The clock is set back while the rows are added and then reset to kNow. Rows a later call
        // restamps show kNow, and rows it leaves show kNow - 100.
        clock.set(std::chrono::system_clock::from_time_t(kNow - 100));
        const int table[][7] = {{1, 7, 0, 1, 2, 11, 21}, {2, 7, 9, 1, 2, 12, 22}, {3, 7, 0, 2, 4, 11, 21},
                                {4, 8, 5, 1, 4, 14, 22}, {5, 8, 0, 2, 2, 15, 25}, {6, 9, 3, 2, 4, 16, 26}};
        for (const auto& r : table) {
            MMMediaExport_t row;
            row.MediaId = r[0];
            row.MmRequestId = r[1];
            row.ExportPhase = r[2];
            row.LibraryControllerId = r[3];
            row.ClientId = r[4];
            row.SourceElementAddress = r[5];
            row.DestinationElementAddress = r[6];
            // Every row starts with ExportError 1 so an update that writes an error can be seen.
            row.ExportError = 1;
            row.LastUpdateTime = static_cast<int>(kNow - 100);
            std::snprintf(row.SourceSlotName, sizeof row.SourceSlotName, "s%d", r[5]);
            std::snprintf(row.DestinationSlotName, sizeof row.DestinationSlotName, "d%d", r[6]);
            ASSERT_EQ(exports.add(row, nullptr), 0) << exports.getErrorCode();
        }
        clock.set(std::chrono::system_clock::from_time_t(kNow));
    }

    // The MediaId of each listed row, in list order.
    std::vector<int> mediaOf(MMMediaExport_t* list, int count) {
        return listed(exports, list, count, &MMMediaExport_t::MediaId);
    }

    // One row by media id. A failed read records a test failure and returns the default row.
    MMMediaExport_t row(int mediaId) {
        MMMediaExport_t out;
        EXPECT_EQ(exports.getInfo(mediaId, out, nullptr), 0) << mediaId;
        return out;
    }

    MMMediaExportDB exports{logger};
};

using ListCall = std::function<int(MMMediaExportDB&, MMMediaExport_t*&, int&)>;

// Each case traces the table: request 7 phase 0 gives media 1 and 3, controller 1 destination 22
// gives 2 and 4, and controller 2 has no destination 22.
TEST_F(ExportRows, EachListSelectsItsRowsInItsOrder) {
    struct Case {
        const char* what;
        ListCall call;
        std::vector<int> media;
    };
    const Case cases[] = {
        {"request 7", [](auto& e, auto*& l, int& n) { return e.getListByRequestId(7, l, n, nullptr); }, {1, 2, 3}},
        {"request 7 phase 0", [](auto& e, auto*& l, int& n) { return e.getListByPhase(7, 0, l, n, nullptr); }, {1, 3}},
        {"request 8 phase 0", [](auto& e, auto*& l, int& n) { return e.getListByPhase(8, 0, l, n, nullptr); }, {5}},
        {"controller 1 request 7",
         [](auto& e, auto*& l, int& n) { return e.getListByLibCtrlId(1, 7, l, n, nullptr); }, {1, 2}},
        {"controller 2 request 8",
         [](auto& e, auto*& l, int& n) { return e.getListByLibCtrlId(2, 8, l, n, nullptr); }, {5}},
        {"controller 1 destination 22",
         [](auto& e, auto*& l, int& n) { return e.getListByDestElAddress(1, 22, l, n, nullptr); }, {2, 4}},
        {"controller 2 destination 22",
         [](auto& e, auto*& l, int& n) { return e.getListByDestElAddress(2, 22, l, n, nullptr); }, {}},
        {"nothing", [](auto& e, auto*& l, int& n) { return e.getListByRequestId(99, l, n, nullptr); }, {}},
    };
    for (const Case& c : cases) {
        MMMediaExport_t* list = nullptr;
        // Count starts at -1 so the call must set it, and an empty result hands back a null list.
        int count = -1;
        ASSERT_EQ(c.call(exports, list, count), 0) << c.what;
        if (c.media.empty()) {
            EXPECT_EQ(list, nullptr) << c.what;
        }
        EXPECT_EQ(mediaOf(list, count), c.media) << c.what;
    }
}

using WriteCall = std::function<int(MMMediaExportDB&)>;

// Phase updates stamp the time; error setters keep it. Rows not selected stay as they were.
TEST_F(ExportRows, PhaseUpdatesAndErrorSettersChangeOnlyTheirRows) {
    struct Case {
        const char* what;
        WriteCall call;
        std::vector<int> changed;
        int phase;  // -1: the phase is kept
        int error;
        bool stamped;
    };
    const Case cases[] = {
        {"controller 1", [](auto& e) { return e.updatePhaseByLibCtrlId(1, 6, 40, nullptr); }, {1, 2, 4}, 6, 40, true},
        {"host 4", [](auto& e) { return e.updatePhaseByHostId(4, 6, 40, nullptr); }, {3, 4, 6}, 6, 40, true},
        {"source 11 on controller 2",
         [](auto& e) { return e.updatePhaseBySrcElAddress(11, 2, 6, 40, nullptr); }, {3}, 6, 40, true},
        {"destination 22 on controller 1",
         [](auto& e) { return e.updatePhaseByDestElAddress(22, 1, 6, 40, nullptr); }, {2, 4}, 6, 40, true},
        {"media 3", [](auto& e) { return e.updatePhaseByMediaId(3, 6, 40, nullptr); }, {3}, 6, 40, true},
        {"error of media 5", [](auto& e) { return e.setErrorCodeByMediaId(5, 40, nullptr); }, {5}, -1, 40, false},
        {"no row", [](auto& e) { return e.updatePhaseBySrcElAddress(11, 9, 6, 40, nullptr); }, {}, 6, 40, true},
    };
    // Indexed by media id 1 to 6, so entry 0 is unused. The values match the phase column of the
    // table.
    const int phases[] = {0, 0, 9, 0, 5, 0, 3};  // by media id
    for (const Case& c : cases) {
        sql("UPDATE MMMediaExport SET ExportError = 1, LastUpdateTime = " + std::to_string(kNow - 100));
        for (int media = 1; media <= 6; ++media)
            sql("UPDATE MMMediaExport SET ExportPhase = " + std::to_string(phases[media]) +
                " WHERE MediaId = " + std::to_string(media));
        ASSERT_EQ(c.call(exports), 0) << c.what;
        for (int media = 1; media <= 6; ++media) {
            const MMMediaExport_t got = row(media);
            const bool changed = std::count(c.changed.begin(), c.changed.end(), media) > 0;
            // setErrorCodeByMediaId keeps the phase, and its rows keep kNow - 100 as their time.
            EXPECT_EQ(got.ExportPhase, changed && c.phase >= 0 ? c.phase : phases[media]) << c.what << " " << media;
            EXPECT_EQ(got.ExportError, changed ? c.error : 1) << c.what << " " << media;
            EXPECT_EQ(got.LastUpdateTime, changed && c.stamped ? kNow : kNow - 100) << c.what << " " << media;
        }
    }
}

// Host 2 removes media 1, 2 and 5, leaving 3, 4 and 6. Request 99 matches nothing and still
// returns 0.
TEST_F(ExportRows, RemovalsTakeOnlyTheirRowsAndNoMatchIsSuccess) {
    struct Case {
        const char* what;
        WriteCall call;
        std::vector<int> left;
    };
    const Case cases[] = {
        {"request 7", [](auto& e) { return e.removeByRequestId(7, nullptr); }, {4, 5, 6}},
        {"controller 2", [](auto& e) { return e.removeByLibCtrlId(2, nullptr); }, {1, 2, 4}},
        {"host 2", [](auto& e) { return e.removeByHostId(2, nullptr); }, {3, 4, 6}},
        {"host beyond 32 bits", [](auto& e) { return e.removeByHostId((1ul << 32) + 2, nullptr); },
         {1, 2, 3, 4, 5, 6}},
        {"no request", [](auto& e) { return e.removeByRequestId(99, nullptr); }, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        // The six rows are rebuilt before each case, so each removal starts from the full table.
        sql("DELETE FROM MMMediaExport");
        addRows();
        ASSERT_EQ(c.call(exports), 0) << c.what;
        MMMediaExport_t* list = nullptr;
        int count = 0;
        ASSERT_EQ(exports.getList(list, count, nullptr), 0);
        std::vector<int> left = mediaOf(list, count);
        // Sorted because getList orders by controller, not by media id.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << c.what;
    }
    // A failing delete returns -1 and leaves both request 8 rows.
    db::injectFailure("MMMediaExport", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(exports.removeByRequestId(8, nullptr), -1);
    db::clearInjectedFailures();
    EXPECT_EQ(rows<MMMediaExport>("MmRequestId = 8"), 2);
}

TEST_F(ExportRows, ANewRequestTakesOverTheMediasRowsWithErrorZeroAndTheTime) {
    // Media 4 moves from request 8 to request 12 with phase 2, error 0 and the current time. Only
    // media 5 stays on request 8.
    ASSERT_EQ(exports.resetForNewRequest(4, 12, 2, nullptr), 0);
    const MMMediaExport_t moved = row(4);
    EXPECT_EQ(moved.MmRequestId, 12);
    EXPECT_EQ(moved.ExportPhase, 2);
    EXPECT_EQ(moved.ExportError, 0);
    EXPECT_EQ(moved.LastUpdateTime, kNow);
    EXPECT_EQ(moved.SourceElementAddress, 14);  // the slots stay
    EXPECT_EQ(rows<MMMediaExport>("MmRequestId = 8"), 1);
    // A media with no row is success, and no row is created for it.
    ASSERT_EQ(exports.resetForNewRequest(77, 12, 2, nullptr), 0);  // no row of that media
    EXPECT_EQ(rows<MMMediaExport>("MmRequestId = 12"), 1);
}

TEST_F(ExportRows, TheWholeListComesByControllerAndADuplicateKeyIsRefused) {
    MMMediaExport_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(exports.getList(list, count, nullptr), 0);
    ASSERT_EQ(count, 6);
    // Media 1, 2 and 4 (controller 1) come first, then 3, 5 and 6.
    for (int i = 0; i < count; ++i) EXPECT_EQ(list[i].LibraryControllerId, i < 3 ? 1 : 2) << i;
    exports.DeleteList(list, __FILE__, __LINE__);

    MMMediaExport_t again = row(1);
    // A barcode of 256 characters is stored whole, as the last check reads it back unchanged.
    std::memset(again.BarCode, 'b', 256);
    again.BarCode[256] = '\0';
    EXPECT_EQ(exports.add(again, nullptr), -1);  // same request, media and request time
    EXPECT_EQ(exports.getErrorCode(), MM_STATUS_DUPLICATE_ROW);
    // A different request time makes a new key, so media 1 then has two rows.
    again.RequestTime = 5;
    ASSERT_EQ(exports.add(again, nullptr), 0);
    EXPECT_EQ(rows<MMMediaExport>("MediaId = 1"), 2);
    EXPECT_EQ(rows<MMMediaExport>("MediaId = 1 AND RequestTime = 5 AND BarCode = '" + std::string(256, 'b') + "'"), 1);
}

}  // namespace
}  // namespace mmdb::test
