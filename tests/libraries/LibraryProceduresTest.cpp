// The embedded database's library procedures, called through their bindings as the library
// operations call them, on both procedure layers.
#include <string>
#include <vector>

#include "Db/Proc/MMDelSpareAndAgedMediaForLib.h"
#include "Db/Proc/MMDoesLibHaveDrvWithDeviceIdMismatch.h"
#include "Db/Proc/MMS2GenerateBarCode.h"
#include "Db/Proc/MMS2GetCapacityAndFreeSpaceOfMagLibrary.h"
#include "Db/Tbl/MMMedia.h"
#include "Db/Tbl/MMMediaSide.h"
#include "Db/Tbl/MMMountPath.h"
#include "Db/Tbl/MMSpareGroup.h"
#include "Db/Tbl/MMVolume.h"
#include "Platform/DB/StandIns.h"
#include "tests/libraries/LibraryFixture.h"

namespace mmdb::test {
namespace {

// Fixture for the procedure tests. Its helpers build rows with put<> and read the barcode
// generator's rows. Each test sets the global DBtable::b_newDBBase itself, so that one body runs
// on both procedure layers.
class LibraryProcedures : public LibraryTest {
protected:
    // Puts b_newDBBase back to 1 before the base teardown. A test that ends on layer 0 would
    // otherwise leave that global set for whichever test runs next.
    void TearDown() override {
        DBtable::b_newDBBase = 1;
        LibraryTest::TearDown();
    }

    // Collects r_barcode from every row MMS2GenerateBarCode yields for the text and count n.
    // getNextRow returns 0 while a row was fetched. The state variable starts at 0 and is passed
    // by address to each call.
    std::vector<std::string> barcodes(const char* text, int n) {
        MMS2GenerateBarCode call(nullptr);
        call.setIsolationType(4);
        call.setValues(text, n);
        std::vector<std::string> out;
        int state = 0;
        while (getNextRow(call, &state, -1, 0) == 0) out.emplace_back(call.getDataPtr()->r_barcode);
        return out;
    }

    // Inserts a spare group of the given SpareGroupType for the library. It returns the
    // SpareGroupId that put reads back through the member pointer.
    int spareGroup(int libraryId, int type) {
        MMSpareGroup_t g;
        g.LibraryId = libraryId;
        g.SpareGroupType = type;
        return put<MMSpareGroup>(g, &MMSpareGroup_t::SpareGroupId);
    }
    // A media with one side and one volume on that side.
    int media(int libraryId, int spareGroupId, int inMediaGroup = 0) {
        MMMedia_t m;
        m.LibraryId = libraryId;
        m.SpareGroupId = spareGroupId;
        m.IsInMediaGroup = inMediaGroup;
        // The media id must exist before the side and volume rows that refer to it. The volume
        // names both the media and the side, so later checks can find it by MediaId alone.
        const int id = put<MMMedia>(m, &MMMedia_t::MediaId);
        MMMediaSide_t s;
        s.MediaId = id;
        const int side = put<MMMediaSide>(s, &MMMediaSide_t::MediaSideId);
        MMVolume_t v;
        v.MediaId = id;
        v.MediaSideId = side;
        put<MMVolume>(v);
        return id;
    }
};

// The quote in "SH'" comes back unchanged in every barcode on both layers, so the text is treated
// as data. A count of 0 produces no rows at all, not an error.
TEST_F(LibraryProcedures, BarcodesAreTheTextFollowedByOneToN) {
    for (int layer : {1, 0}) {
        DBtable::b_newDBBase = layer;
        EXPECT_EQ(barcodes("SH'", 3), (std::vector<std::string>{"SH'1", "SH'2", "SH'3"})) << layer;
        EXPECT_TRUE(barcodes("SH", 0).empty()) << "an empty stream yields no barcode";
    }
}

// Only the disk library's two paths are summed. Total is 3'000'000'000 + 500 = 3'000'000'500 and
// free is 1'000 + 20 = 1'020. The first total is above 2^31, so the sum has to stay 64-bit on both
// layers. The other library's 7/7 must not leak in.
TEST_F(LibraryProcedures, CapacityIsTheSumOverTheLibrarysMountPathSides) {
    const int disk = library("disk", 3);
    const int other = library("other", 3);
    auto path = [&](int libraryId, long long total, long long free) {
        MMMediaSide_t s;
        s.TotalSpaceMB = total;
        s.FreeBytesMB = free;
        // Static, so the counter keeps rising across calls of the lambda and each mount path gets
        // a distinct id.
        static int nextPath = 0;
        MMMountPath_t p;
        p.MountPathId = ++nextPath;  // the table has no serial column
        p.LibraryId = libraryId;
        p.MediaSideId = put<MMMediaSide>(s, &MMMediaSide_t::MediaSideId);
        put<MMMountPath>(p);
    };
    path(disk, 3'000'000'000LL, 1'000);
    path(disk, 500, 20);
    path(other, 7, 7);
    // Created after the paths, so this library has no mount path at all.
    const int empty = library("empty", 3);
    struct Case {
        int library;
        long long total, free;
    };
    for (int layer : {1, 0}) {
        DBtable::b_newDBBase = layer;
        for (const Case& c : {Case{disk, 3'000'000'500LL, 1'020}, Case{empty, 0, 0}}) {
            MMS2GetCapacityAndFreeSpaceOfMagLibrary call(nullptr);
            call.setValues(c.library);
            // Even the library with no paths gets one row, holding zeros, rather than no row.
            ASSERT_EQ(getOneRow(call, false, -1, 0), 0);
            EXPECT_EQ(call.getDataPtr()->TotalCapacity, c.total) << layer;
            EXPECT_EQ(call.getDataPtr()->SumOfFreeSpaceOnMountPaths, c.free) << layer;
        }
    }
}

// A fresh library with no drives, one per layer. Any value of o_hasMismatch at or below zero
// counts as no mismatch.
TEST_F(LibraryProcedures, NoDeviceIdMismatchIsReported) {
    for (int layer : {1, 0}) {
        DBtable::b_newDBBase = layer;
        MMDoesLibHaveDrvWithDeviceIdMismatch call(nullptr);
        call.setValues(library(layer ? "a" : "b"), 0);
        ASSERT_EQ(getOneRow(call, false, -1, 0), 0);
        EXPECT_LE(call.getDataPtr()->o_hasMismatch, 0);
    }
}

// Media in spare groups of types 1, 2 and 64 of this library must go, together with their sides
// and volumes. A type 4 group, a media flagged IsInMediaGroup, and a media of another library all
// stay.
TEST_F(LibraryProcedures, SpareAndAgedMediaOfTheLibraryGoWithTheirSidesAndVolumes) {
    const int lib = library("tape");
    const int other = library("other");
    const int scratch = media(lib, spareGroup(lib, 1));
    const int scratch2 = media(lib, spareGroup(lib, 2));
    const int aged = media(lib, spareGroup(lib, 64));
    const int retired = media(lib, spareGroup(lib, 4));
    const int grouped = media(lib, spareGroup(lib, 1), 1);
    const int elsewhere = media(other, spareGroup(other, 1));

    // The procedure runs twice, layer 0 first. The second run finds nothing left to delete and
    // must still report error 0 with an empty message.
    for (int layer : {0, 1}) {
        DBtable::b_newDBBase = layer;
        MMDelSpareAndAgedMediaForLib call(nullptr);
        call.setValues(lib, 0, 0, "");
        ASSERT_EQ(getOneRow(call, false, -1, 0), 0);
        EXPECT_EQ(call.getDataPtr()->o_ErrorNumber, 0);
        EXPECT_STREQ(call.getDataPtr()->o_ErrorMessage, "");
    }
    for (int gone : {scratch, scratch2, aged}) {
        const std::string where = "MediaId = " + std::to_string(gone);
        EXPECT_EQ(countOf<MMMedia>(where.c_str()), 0) << gone;
        EXPECT_EQ(countOf<MMMediaSide>(where.c_str()), 0) << gone;
        EXPECT_EQ(countOf<MMVolume>(where.c_str()), 0) << gone;
    }
    // Kept media are checked for their media and volume rows; side rows are not counted here.
    for (int kept : {retired, grouped, elsewhere}) {
        const std::string where = "MediaId = " + std::to_string(kept);
        EXPECT_EQ(countOf<MMMedia>(where.c_str()), 1) << kept;
        EXPECT_EQ(countOf<MMVolume>(where.c_str()), 1) << kept;
    }
}

// The older layer formats the four inputs as one argument text ("12,0,0,''"); the procedure
// receives the same values as from the bound value objects.
TEST_F(LibraryProcedures, BothLayersHandTheSameInputs) {
    // One entry per call: the typed input list the procedure received.
    std::vector<std::vector<db::SqlValue>> seen;
    // Replaces the procedure body by name, so the test can record the inputs. The single returned
    // row has five columns. As the removal tests show, its first two are read as error number and
    // message; here they are only filler.
    db::registerProcedure("MMDelSpareAndAgedMediaForLib", [&](db::ProcedureCall& call) {
        seen.push_back(call.inputs());
        db::ProcedureResult result;
        result.rows.push_back({std::int64_t{0}, std::string("ignored"), std::int64_t{0}, std::int64_t{0}, std::string()});
        return result;
    });
    for (int layer : {0, 1}) {
        DBtable::b_newDBBase = layer;
        MMDelSpareAndAgedMediaForLib call(nullptr);
        call.setValues(12, 0, 0, "");
        ASSERT_EQ(getOneRow(call, false, -1, 0), 0);
    }
    // On either layer, the empty text arrives as an empty std::string, not as a null value. The
    // three numbers arrive as 64-bit integers.
    const std::vector<db::SqlValue> expected{std::int64_t{12}, std::int64_t{0}, std::int64_t{0}, std::string()};
    // Exactly two calls: one per layer, with no retry and no extra statement.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], expected);
    EXPECT_EQ(seen[1], expected);
}

}  // namespace
}  // namespace mmdb::test
