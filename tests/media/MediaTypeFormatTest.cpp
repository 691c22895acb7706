// Media types and recording formats: which drives lead to which types and formats, the orders
// of the lists, the threshold update keyed by name, and the fixed format rules.
#include <vector>

#include "MediaManager/DBInterface/MMMediaTypeDB.h"
#include "MediaManager/DBInterface/MMRecordingFormatsDB.h"
#include "tests/media/MediaFixture.h"

namespace mmdb::test {
namespace {

// Library 1 has master pool 10, whose drives are one of drive type 100 and two of drive type 200,
// and drive pool 50 belongs to the same master pool.
class TypesAndFormats : public MediaFixture {
protected:
    void SetUp() override {
        MediaFixture::SetUp();
        addType(3, "LTO3");
        addType(5, "WORM5", 1, 1);
        addType(7, "LTO7");
        addType(9, "CLEAN");
        addType(0, "NONE");
        // Library 1: master pool 10 with drives of drive types 100 and 200; drive pool 50.
        sql("INSERT INTO MMMasterPool (MasterPoolId, LibraryId) VALUES (10, 1)");
        sql("INSERT INTO MMDrive (DriveId, DriveTypeId, MasterPoolId) VALUES (1, 100, 10), (2, 200, 10), (3, 200, 10)");
        sql("INSERT INTO MMDrivePool (DrivePoolId, MasterPoolId) VALUES (50, 10)");
        // The default media type is 7 for drive type 100 and 3 for drive type 200.
        sql("INSERT INTO MMDriveType (DriveTypeId, DefaultMediaTypeId) VALUES (100, 7), (200, 3)");
        sql("INSERT INTO MMRecordingFormats (RecordingFormatId, RecordingFormatName) VALUES (1, 'F1'), (2, 'F2'), "
            "(3, 'F3'), (0, 'F0')");
        // Format 1 links type 5 to drive type 100. Formats 2 and 3 link type 3 to drive type 200,
        // and format 2 also links type 7. The last three links have cleaning type 0.
        sql("INSERT INTO MMRecFmtMedTyp (RecordingFormatId, MediaTypeId, CleaningMediaTypeId, DriveTypeId) VALUES "
            "(1, 5, 9, 100), (2, 3, 9, 200), (3, 3, 0, 200), (2, 7, 0, 200)");
    }

    // Reads the given id member of each row and then delete[]s the list, so the list must come
    // from new[] and is unusable afterwards. With count 0 and a null list, nothing is read and
    // delete[] does nothing.
    template <class Row>
    static std::vector<int> ids(Row* list, int count, int Row::*id) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) out.push_back(list[i].*id);
        delete[] list;
        return out;
    }

    MMMediaTypeDB types{logger};
    MMRecordingFormatsDB formats{logger};
};

TEST_F(TypesAndFormats, UsableTypesComeNonWormFirstHighestFirstEachOnce) {
    MMMediaType_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(types.getMediaTypesForLib(1, list, count, nullptr), 0);
    // Type 3 is reached through two drives and two formats but is listed once. The order is 7, 3,
    // then 5.
    EXPECT_EQ(ids(list, count, &MMMediaType_t::MediaTypeId), (std::vector<int>{7, 3, 5}));
    ASSERT_EQ(types.getMedTypesForDrvPool(50, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count, &MMMediaType_t::MediaTypeId), (std::vector<int>{7, 3, 5}));
    ASSERT_EQ(types.getMedTypesForDriveType(200, list, count, nullptr), 0);  // two formats lead to 3
    // Type 5 links only to drive type 100, so it is missing for 200.
    EXPECT_EQ(ids(list, count, &MMMediaType_t::MediaTypeId), (std::vector<int>{7, 3}));
    ASSERT_EQ(types.getCleaningTypesForLib(1, list, count, nullptr), 0);  // links without one name type 0
    EXPECT_EQ(ids(list, count, &MMMediaType_t::MediaTypeId), (std::vector<int>{9, 0}));
    ASSERT_EQ(types.getCleaningTypesForDrvPool(50, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count, &MMMediaType_t::MediaTypeId), (std::vector<int>{9, 0}));
    // Drive type 300 has no links, so the list is empty and there is nothing to free.
    ASSERT_EQ(types.getCleaningTypesForDrvType(300, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(types.getList(list, count, nullptr), 0);
    // The full list is in ascending id order and leaves out type 0, although it was added.
    EXPECT_EQ(ids(list, count, &MMMediaType_t::MediaTypeId), (std::vector<int>{3, 5, 7, 9}));
}

TEST_F(TypesAndFormats, TypeBySideMediaNameAndDefaults) {
    const int id = addMedia({.type = 7});
    const int side = addSide(id);
    MMMediaType_t type;
    ASSERT_EQ(types.getInfoBySideId(side, type, nullptr), 0);
    EXPECT_EQ(type.MediaTypeId, 7);
    ASSERT_EQ(types.getInfoByMediaId(id, type, nullptr), 0);
    EXPECT_EQ(type.MediaTypeId, 7);
    // An unknown side id fails with MM_STATUS_ROW_NOT_FOUND.
    EXPECT_EQ(types.getInfoBySideId(side + 10, type, nullptr), -1);
    EXPECT_EQ(types.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    ASSERT_EQ(types.getInfo("lto3", type, nullptr), 0);  // names compare without regard to case
    EXPECT_EQ(type.MediaTypeId, 3);
    // A null name is refused before any look-up.
    EXPECT_EQ(types.getInfo(static_cast<const char*>(nullptr), type, nullptr), -1);
    EXPECT_EQ(types.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    ASSERT_EQ(types.getDesiredMedTypeForDriveType(100, type, nullptr), 0);
    // The desired type is drive type 100's default, 7.
    EXPECT_EQ(type.MediaTypeId, 7);

    // Starting with true shows that the first call really writes false, and the second call then
    // writes true.
    bool magnetic = true;
    MMMediaTypeDB::isMedTypeMagnetic(10000, magnetic);
    EXPECT_FALSE(magnetic);
    MMMediaTypeDB::isMedTypeMagnetic(10001, magnetic);
    EXPECT_TRUE(magnetic);
}

TEST_F(TypesAndFormats, SetInfoWritesTheThresholdsOnlyWhenTheNameMatches) {
    MMMediaType_t type;
    ASSERT_EQ(types.getInfo(3, type, nullptr), 0);
    type.NumberOfReUsesThreshold = 40;
    type.MonthsInUseThreshold = 12;
    type.MaxConcurrentWriters = 99;  // not one of the five
    // Only the threshold fields are written, so MaxConcurrentWriters stays 0 in the stored row.
    ASSERT_EQ(types.setInfo(type, nullptr), 0);
    MMMediaType_t stored;
    ASSERT_EQ(types.getInfo(3, stored, nullptr), 0);
    EXPECT_EQ(stored.NumberOfReUsesThreshold, 40);
    EXPECT_EQ(stored.MonthsInUseThreshold, 12);
    EXPECT_EQ(stored.MaxConcurrentWriters, 0);

    // After renaming, setInfo still returns 0, yet type 3 keeps 40. The update matches by name,
    // and no type is named "O'Other"; the quote must not make the call fail.
    std::snprintf(type.MediaTypeName, sizeof type.MediaTypeName, "%s", "O'Other");
    type.NumberOfReUsesThreshold = 1;
    EXPECT_EQ(types.setInfo(type, nullptr), 0);
    ASSERT_EQ(types.getInfo(3, stored, nullptr), 0);
    EXPECT_EQ(stored.NumberOfReUsesThreshold, 40);
}

TEST_F(TypesAndFormats, FormatListsAndRules) {
    MMRecordingFormats_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(formats.getList(list, count, nullptr), 0);
    // Format 0 exists in MMRecordingFormats but is not listed.
    EXPECT_EQ(ids(list, count, &MMRecordingFormats_t::RecordingFormatId), (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(formats.getRecFmtsForLibrary(1, list, count, nullptr), 0);
    // Per library the formats come in descending id order.
    EXPECT_EQ(ids(list, count, &MMRecordingFormats_t::RecordingFormatId), (std::vector<int>{3, 2, 1}));
    ASSERT_EQ(formats.getRecFmtsForMedType(1, 9, list, count, nullptr), 0);  // as cleaning type
    // Type 9 matches as the cleaning type of the links for formats 1 and 2, which are listed 2
    // then 1.
    EXPECT_EQ(ids(list, count, &MMRecordingFormats_t::RecordingFormatId), (std::vector<int>{2, 1}));
    ASSERT_EQ(formats.getRecFmtsForMasterPool(10, list, count, nullptr), 0);
    EXPECT_EQ(count, 3);
    // Freed directly, since only the count is checked.
    delete[] list;

    MMRecordingFormats_t format;
    EXPECT_EQ(formats.getInfo("", format, nullptr), -1);  // looked up, not refused
    EXPECT_EQ(formats.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(formats.getInfo(static_cast<const char*>(nullptr), format, nullptr), -1);
    EXPECT_EQ(formats.getErrorCode(), MM_STATUS_NULL_ARGUMENT);

    struct Rule {
        int format;
        bool initialized;
        bool defaultVolume;
    };
    // Format 10001 gets neither initialization nor a default volume. Formats 20001, 20020 and
    // 20030 get an uninitialized default volume, and 20002 and 20031 get an initialized one.
    for (const Rule& r : {Rule{10001, false, false}, Rule{20001, false, true}, Rule{20020, false, true},
                          Rule{20030, false, true}, Rule{20002, true, true}, Rule{20031, true, true}}) {
        // Each output starts as the opposite of the expected value, so a rule that leaves its
        // variable untouched fails the check.
        bool initialized = !r.initialized;
        bool create = !r.defaultVolume;
        MMRecordingFormatsDB::setInitialized(r.format, initialized);
        MMRecordingFormatsDB::createDefaultVolume(r.format, create);
        EXPECT_EQ(initialized, r.initialized) << r.format;
        EXPECT_EQ(create, r.defaultVolume) << r.format;
    }
}

}  // namespace
}  // namespace mmdb::test
