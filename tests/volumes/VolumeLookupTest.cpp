// Volume look-ups: the lists by library, media, side and group over one library, the current
// volume of a media group and the questions on one volume.
#include <functional>
#include <string>

#include "Platform/DB/FailureSeam.h"
#include "tests/volumes/VolumeFixture.h"

namespace mmdb::test {
namespace {

// Seven volumes sit on six media. Library 1 holds media 1, 2, 3 and 5, and library 2 holds media 4
// and 6. Media 3 and 4 are of cleaning type 2, and media 5 carries two sides, which are volumes 5
// and 6.
class VolumeLookup : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        // Library 1: data type 1, cleaning type 2; pool 10 (plain) and 11 (cleaning) of library 1.
        sql("INSERT INTO MMMediaType (MediaTypeId, IsCleaningMedia) VALUES (1, 0), (2, 1)");
        // Pool 11 is of type 32 and holds the cleaning media 3. Pool 10 belongs to library 1, yet
        // media 4 and 6 of library 2 sit in it.
        sql("INSERT INTO MMSpareGroup (SpareGroupId, LibraryId, SpareGroupType) VALUES (10, 1, 0), (11, 1, 32)");
        // Media: (id, library, location 1 slot / 3 outside, type, pool)
        sql("INSERT INTO MMMedia (MediaId, LibraryId, MediaLocation, MediaTypeId, SpareGroupId) VALUES "
            "(1, 1, 1, 1, 10), (2, 1, 1, 1, 10), (3, 1, 1, 2, 11), (4, 2, 3, 2, 10), (5, 1, 3, 1, 10), "
            "(6, 2, 1, 1, 10)");
        // The resource row on media 2 keeps v[2] off the spare unreserved list below.
        sql("INSERT INTO MMResource (MediaId) VALUES (2)");
        v[1] = addVolumeRow("MediaId = 1, MediaSideId = 11, VolumeFlags = 1, MediaGroupId = 5");
        v[2] = addVolumeRow("MediaId = 2, MediaSideId = 21, VolumeFlags = 7, MediaGroupId = 5");
        v[3] = addVolumeRow("MediaId = 3, MediaSideId = 31, VolumeFlags = 5");
        v[4] = addVolumeRow("MediaId = 4, MediaSideId = 41, VolumeFlags = 7, MediaGroupId = 6");
        v[5] = addVolumeRow("MediaId = 5, MediaSideId = 51, VolumeFlags = 5");
        v[6] = addVolumeRow("MediaId = 5, MediaSideId = 52, VolumeFlags = 7, MediaGroupId = 5");
        v[7] = addVolumeRow("MediaId = 6, MediaSideId = 61, VolumeFlags = 1");
    }

    // Maps the volume numbers 1 to 7 to the ids the database gave them, keeping the order listed.
    std::vector<int> expect(std::initializer_list<int> numbers) {
        std::vector<int> out;
        for (int n : numbers) out.push_back(v[n]);
        return out;
    }

    // Indexed 1 to 7 by volume number; index 0 is unused.
    int v[8] = {};
};

using ListCall = std::function<int(MMVolumeDB&, MMVolume_t*&, int&)>;

TEST_F(VolumeLookup, EachListSelectsItsVolumesInIdOrder) {
    struct Case {
        const char* name;
        ListCall call;
        std::vector<int> expected;
    };
    // Worked cases: library 1's spare unreserved list keeps only v[1], because v[2] has a resource
    // row, v[3] is cleaning media, and v[5] and v[6] are outside the slots. The exported cleaning
    // list for library 1 gives v[4] although its media is in library 2, so that match is not on
    // the media's library.
    const std::vector<Case> cases = {
        {"getList", [](MMVolumeDB& d, MMVolume_t*& l, int& c) { return d.getList(1, l, c, nullptr); },
         expect({1, 2, 3, 5, 6})},
        {"getListOfSpareUnReserveVolumeInSlot",
         [](MMVolumeDB& d, MMVolume_t*& l, int& c) { return d.getListOfSpareUnReserveVolumeInSlot(1, l, c, nullptr); },
         expect({1})},
        {"getListOfVolumeInLibrary",
         [](MMVolumeDB& d, MMVolume_t*& l, int& c) { return d.getListOfVolumeInLibrary(1, l, c, nullptr); },
         expect({1, 2, 5, 6})},
        {"getCleaningVolsExported",
         [](MMVolumeDB& d, MMVolume_t*& l, int& c) { return d.getCleaningVolsExported(1, l, c, nullptr); },
         expect({4})},
        {"getListByMid", [](MMVolumeDB& d, MMVolume_t*& l, int& c) { return d.getListByMid(5, l, c, nullptr); },
         expect({5, 6})},
        {"getActiveVolListByMid",
         [](MMVolumeDB& d, MMVolume_t*& l, int& c) { return d.getActiveVolListByMid(5, l, c, nullptr); }, expect({6})},
        {"getListByMidOfNonIdleVolumes",
         [](MMVolumeDB& d, MMVolume_t*& l, int& c) { return d.getListByMidOfNonIdleVolumes(5, l, c, nullptr); },
         expect({6})},
        {"getListByMediaSideId",
         [](MMVolumeDB& d, MMVolume_t*& l, int& c) { return d.getListByMediaSideId(51, l, c, nullptr); }, expect({5})},
        {"getAppendableVolList",
         [](MMVolumeDB& d, MMVolume_t*& l, int& c) { return d.getAppendableVolList(l, c, nullptr); },
         expect({2, 4, 6})},
        {"getAppendableVolListByMediaGrp",
         [](MMVolumeDB& d, MMVolume_t*& l, int& c) { return d.getAppendableVolListByMediaGrp(5, l, c, nullptr); },
         expect({2, 6})},
        {"getAppendableVolListByMediaSideAndGrp",
         [](MMVolumeDB& d, MMVolume_t*& l, int& c) {
             return d.getAppendableVolListByMediaSideAndGrp(52, 5, l, c, nullptr);
         },
         expect({6})},
        {"getSpareUnReserved of a library without such media",
         [](MMVolumeDB& d, MMVolume_t*& l, int& c) { return d.getListOfSpareUnReserveVolumeInSlot(9, l, c, nullptr); },
         {}},
    };
    // Each list must come back in VolumeId order, and an empty result must leave the pointer null.
    for (const Case& c : cases) {
        MMVolume_t* list = nullptr;
        int count = -1;
        ASSERT_EQ(c.call(volumes, list, count), 0) << c.name;
        EXPECT_EQ(ids(list, count), c.expected) << c.name;
        if (c.expected.empty()) {
            EXPECT_EQ(list, nullptr) << c.name;
        }
        // DeleteList frees the array and sets the caller's pointer back to null.
        volumes.DeleteList(list, __FILE__, __LINE__);
        EXPECT_EQ(list, nullptr);
    }
}

TEST_F(VolumeLookup, AFailedListReadLeavesNoListAndCountZero) {
    db::injectFailure("MMVolume", 1105, {.operations = db::Op::Fetch});
    MMVolume_t* list = nullptr;
    // Count starts at -1, so the check shows that a failed fetch writes 0.
    int count = -1;
    EXPECT_EQ(volumes.getList(1, list, count, nullptr), -1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_FETCH_FAILED);
}

TEST_F(VolumeLookup, RecycleListsSelectStateRecycleAndFullBit) {
    // Both volumes of media 5 get flag 6, and only they appear on the magnetic recycle list.
    sql("UPDATE MMVolume SET VolumeFlags = 6 WHERE MediaId = 5");
    // Attributes 3 puts v[2] alone on the need-recycle list read with argument 0.
    sql("UPDATE MMVolume SET Attributes = 3 WHERE VolumeId = " + std::to_string(v[2]));
    MMVolume_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(volumes.getMagneticVolListToRecycle(list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), expect({5, 6}));
    volumes.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(volumes.getListOfNeedRecycleVolumes(0, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), expect({2}));
    volumes.DeleteList(list, __FILE__, __LINE__);
}

TEST_F(VolumeLookup, CurrentVolumeOfAGroupIsItsLowestActiveVolume) {
    // With v[6] now at flag 1, group 5 has v[1] and v[6] at flag 1 and v[2] at 7. The current
    // volume is v[1], the lower id.
    sql("UPDATE MMVolume SET VolumeFlags = 1 WHERE VolumeId = " + std::to_string(v[6]));
    MMVolume_t current;
    ASSERT_EQ(volumes.getCurrentVolumeByMediaGroupId(5, current, 0, false, false, nullptr, 0), 0);
    EXPECT_EQ(current.VolumeId, v[1]);

    MMVolume_t none;
    // A group with no volumes is still success, with VolumeId left at 0.
    ASSERT_EQ(volumes.getCurrentVolumeByMediaGroupId(77, none, 0, false, false, nullptr, 0), 0);
    EXPECT_EQ(none.VolumeId, 0);

    // The inputs reach the procedure in order, the last value cut to 32 bits.
    std::vector<db::SqlValue> seen;
    // The registered procedure returns no row, which the method reports as FETCH_FAILED. This
    // differs from group 77 above, where the shipped procedure answered success.
    db::registerProcedure("MMS2GetCurrentVolForMG", [&](db::ProcedureCall& call) {
        seen = call.inputs();
        return db::ProcedureResult{};  // no row
    });
    EXPECT_EQ(volumes.getCurrentVolumeByMediaGroupId(5, none, 1LL << 40, true, false, nullptr, (1LL << 32) + 3), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_FETCH_FAILED);
    ASSERT_EQ(seen.size(), 6u);
    // The 64-bit job id arrives whole, the two flags arrive as 1 and 0, and (1 << 32) + 3 arrives
    // as 3.
    EXPECT_EQ(db::asInt(seen[1]), 1LL << 40);
    EXPECT_EQ(db::asInt(seen[2]), 1);
    EXPECT_EQ(db::asInt(seen[3]), 0);
    EXPECT_EQ(db::asInt(seen[4]), 3);
    // Puts the shipped procedures back so the registered one does not reach later tests.
    db::installBuiltIns();
}

TEST_F(VolumeLookup, QuestionsOnOneVolume) {
    sql("UPDATE MMVolume SET RecordingFormatId = 10001 WHERE VolumeId = " + std::to_string(v[1]));
    bool magnetic = false;
    bool active = false;
    ASSERT_EQ(volumes.isVolumeMagnetic(v[1], magnetic, nullptr), 0);
    EXPECT_TRUE(magnetic);
    ASSERT_EQ(volumes.isVolumeActive(v[1], active, nullptr), 0);
    EXPECT_TRUE(active);
    // magnetic is preset to true to show that a failed look-up writes false.
    magnetic = true;
    EXPECT_EQ(volumes.isVolumeMagnetic(999, magnetic, nullptr), -1);
    EXPECT_FALSE(magnetic);
    EXPECT_EQ(volumes.isVolumeActive(999, active, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    MMVolume_t bySide;
    ASSERT_EQ(volumes.getVolumeInfoBySide(52, bySide, nullptr), 0);
    EXPECT_EQ(bySide.VolumeId, v[6]);
}

}  // namespace
}  // namespace mmdb::test
