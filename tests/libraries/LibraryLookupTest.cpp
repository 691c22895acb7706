// Libraries: the one-row look-ups by what the caller holds, the lists that background work walks,
// and the type tests.
#include <functional>
#include <string>

#include "Db/Tbl/MMHost.h"
#include "Db/Tbl/MMMedia.h"
#include "Db/Tbl/MMMediaGroup.h"
#include "Db/Tbl/MMMountPath.h"
#include "Db/Tbl/MMMountPathToStorageDevice.h"
#include "Db/Tbl/MMResource.h"
#include "Db/Tbl/MMSpareGroup.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "tests/libraries/LibraryFixture.h"

namespace mmdb::test {
namespace {

// The other library is created first so that a lookup using the wrong key finds the wrong row. The
// target library has a quote and a percent sign in its name and alias, a quote in its serial
// number and a 33-character GUID, and it owns one object for each lookup key.
class LibraryLookup : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        other = library("other");  // a first library, so that a wrong key answers a wrong row
        MMLibrary_t rec = libraryRecord("it's 100%");
        std::snprintf(rec.SerialNumber, sizeof rec.SerialNumber, "%s", "SN'1");
        std::snprintf(rec.ExternalGUID, sizeof rec.ExternalGUID, "%s", std::string(33, 'G').c_str());
        id = put<MMLibrary>(rec, &MMLibrary_t::LibraryId);
        libraryController = controller(id, 5);
        master = masterPool(id);
        pool = drivePool(master);
        driveId = drive(master);
        MMSpareGroup_t spare;
        spare.LibraryId = id;
        spareGroup = put<MMSpareGroup>(spare, &MMSpareGroup_t::SpareGroupId);
        MMResource_t reservation;
        reservation.LibraryId = id;
        reservationId = put<MMResource>(reservation, &MMResource_t::ReservationId);
        MMMountPath_t path;
        path.MountPathId = 31;  // the table has no serial column
        path.LibraryId = id;
        mountPath = put<MMMountPath>(path, &MMMountPath_t::MountPathId);
        MMMountPathToStorageDevice_t device;
        device.MountPathId = mountPath;
        // Device 77 is the key of the storage-device lookup.
        device.DeviceId = 77;
        put<MMMountPathToStorageDevice>(device);
        slotId = slot(bay(id), {.name = "1"});
        MMMediaGroup_t group;
        group.DrivePoolId = pool;
        mediaGroup = put<MMMediaGroup>(group, &MMMediaGroup_t::MediaGroupId);
        MMMediaGroup_t loose;
        // A media group with no drive pool is refused with 923 before the library is read.
        groupWithoutPool = put<MMMediaGroup>(loose, &MMMediaGroup_t::MediaGroupId);
        MMMedia_t media;
        media.LibraryId = id;
        mediaId = put<MMMedia>(media, &MMMedia_t::MediaId);
    }

    MMLibraryDB libraries{logger};
    int other = 0, id = 0, libraryController = 0, master = 0, pool = 0, driveId = 0, spareGroup = 0,
        reservationId = 0, mountPath = 0, slotId = 0, mediaGroup = 0, groupWithoutPool = 0, mediaId = 0;
};

TEST_F(LibraryLookup, EachKeyFindsItsLibraryAndAMissingKeyAnswers261) {
    using Lookup = std::function<int(MMLibraryDB&, MMLibrary_t&, bool missing)>;
    struct Case {
        const char* what;
        Lookup run;
    };
    const std::string guid(33, 'G');
    const Case cases[] = {
        {"id", [&](auto& l, auto& r, bool m) { return l.getInfo(m ? 999 : id, r, nullptr); }},
        {"name with quote and %", [&](auto& l, auto& r, bool m) { return l.getInfo(m ? "it''s" : "it's 100%", r, nullptr); }},
        {"alias", [&](auto& l, auto& r, bool m) { return l.getInfoByAliasName(m ? "its 100%" : "it's 100%", r, nullptr); }},
        {"serial number", [&](auto& l, auto& r, bool m) { return l.getInfoBySerialNumber(m ? "SN1" : "SN'1", r, nullptr); }},
        {"controller", [&](auto& l, auto& r, bool m) { return l.getInfoByLibCtrlId(m ? 999 : libraryController, r, nullptr); }},
        {"GUID of 33", [&](auto& l, auto& r, bool m) { return l.getInfoByGUID(m ? "G" : guid.c_str(), r, nullptr); }},
        {"drive pool", [&](auto& l, auto& r, bool m) { return l.getInfoByDrvPoolId(m ? 999 : pool, r, nullptr); }},
        {"spare pool", [&](auto& l, auto& r, bool m) { return l.getInfoBySpareGrpId(m ? 999 : spareGroup, r, nullptr); }},
        {"reservation", [&](auto& l, auto& r, bool m) { return l.getInfoByReservationId(m ? 999 : reservationId, r, nullptr); }},
        {"mount path", [&](auto& l, auto& r, bool m) { return l.getInfoByMountPathId(m ? 999 : mountPath, r, nullptr); }},
        {"master pool", [&](auto& l, auto& r, bool m) { return l.getInfoByMasterPoolId(m ? 999 : master, r, nullptr); }},
        {"drive", [&](auto& l, auto& r, bool m) { return l.getInfoByDriveId(m ? 999 : driveId, r, nullptr); }},
        {"slot", [&](auto& l, auto& r, bool m) { return l.getInfoBySlot(m ? 999 : slotId, r, nullptr); }},
        {"storage device", [&](auto& l, auto& r, bool m) { return l.getInfoByDeviceId(m ? 999 : 77, r, nullptr); }},
        {"media group", [&](auto& l, auto& r, bool m) { return l.getInfoByMedGrpId(m ? 999 : mediaGroup, r, nullptr); }},
        {"media", [&](auto& l, auto& r, bool m) { return l.getInfoByMediaId(m ? 999 : mediaId, r, nullptr); }},
    };
    for (const Case& c : cases) {
        MMLibrary_t rec;
        ASSERT_EQ(c.run(libraries, rec, false), 0) << c.what << ": " << libraries.getLastErrorText();
        EXPECT_EQ(rec.LibraryId, id) << c.what;
        EXPECT_STREQ(rec.LibraryName, "it's 100%") << c.what;

        MMLibrary_t untouched;
        untouched.LibraryId = -3;
        // A miss answers -1 with 261 and leaves the caller's record as it was.
        EXPECT_EQ(c.run(libraries, untouched, true), -1) << c.what;
        EXPECT_EQ(untouched.LibraryId, -3) << c.what;
        EXPECT_EQ(libraries.getErrorCode(), 261) << c.what;
    }
}

TEST_F(LibraryLookup, KeysRefusedBeforeTheRead) {
    // Every MMLibrary statement fails, so each status other than 261 below shows a refusal made
    // before the read. The record's LibraryId stays 0.
    db::injectFailure("MMLibrary", 1105, {});  // any statement would answer 261
    const std::string guid34(34, 'G');
    struct Case {
        const char* what;
        std::function<int(MMLibrary_t&)> run;
        int status;
    };
    const Case cases[] = {
        {"null name", [&](auto& r) { return libraries.getInfo(static_cast<const char*>(nullptr), r, nullptr); }, 109},
        {"null alias", [&](auto& r) { return libraries.getInfoByAliasName(nullptr, r, nullptr); }, 109},
        {"null serial", [&](auto& r) { return libraries.getInfoBySerialNumber(nullptr, r, nullptr); }, 109},
        {"null GUID", [&](auto& r) { return libraries.getInfoByGUID(nullptr, r, nullptr); }, 109},
        {"GUID of 34", [&](auto& r) { return libraries.getInfoByGUID(guid34.c_str(), r, nullptr); }, 112},
        {"controller 0", [&](auto& r) { return libraries.getInfoByLibCtrlId(0, r, nullptr); }, 103},
        {"group without drive pool", [&](auto& r) { return libraries.getInfoByMedGrpId(groupWithoutPool, r, nullptr); }, 923},
    };
    for (const Case& c : cases) {
        MMLibrary_t rec;
        EXPECT_EQ(c.run(rec), -1) << c.what;
        EXPECT_EQ(libraries.getErrorCode(), c.status) << c.what;
        EXPECT_EQ(rec.LibraryId, 0) << c.what;
    }
}

TEST_F(LibraryLookup, AMissingMediaGroupPassesOnTheGroupReadsStatus) {
    MMLibrary_t rec;
    // For a missing group, the group read's own status 261 is passed on.
    EXPECT_EQ(libraries.getInfoByMedGrpId(999, rec, nullptr), -1);
    EXPECT_EQ(libraries.getErrorCode(), 261);
}

// The library has three slots, SetUp's slot and two in bay B2, of which two are occupied. It has
// two drives, since the drive in the other library's master pool is not counted.
TEST_F(LibraryLookup, ExtendedInformationCountsSlotsDrivesAndMedia) {
    const int b = bay(id, "B2");
    slot(b, {.name = "2", .occupied = 1, .zorvak = 1});
    slot(b, {.name = "3", .occupied = 1});
    drive(master, 0, 1);
    drive(masterPool(other), 0, 1);
    ExtendedLibraryInfo info;
    ASSERT_EQ(libraries.getExtenedInfo(id, info, nullptr), 0);
    EXPECT_EQ(info.TotalSlots, 3);
    EXPECT_EQ(info.OccupiedSlots, 2);
    EXPECT_EQ(info.TotalDrives, 2);
    EXPECT_EQ(info.OccupiedDrives, 1);
    EXPECT_EQ(info.MediaInLibrary, 3);
    EXPECT_EQ(info.ZorvakMediaInSlots, 1);
    EXPECT_EQ(info.DiscoveredMedia, 1);

    // The first failing count stops the rest; the counts already made stay.
    db::injectFailure("MMDrive", 1105, {.passFirst = 1});
    ASSERT_EQ(libraries.getExtenedInfo(id, info, nullptr), -1);
    EXPECT_EQ(libraries.getErrorCode(), MM_STATUS_GET_ROWS_FAILED);
    EXPECT_EQ(info.TotalDrives, 2);
    EXPECT_EQ(info.OccupiedDrives, 0);
    EXPECT_EQ(info.DiscoveredMedia, 0);
}

TEST_F(LibraryLookup, IdZeroIsReadNotRefused) {
    MMLibrary_t rec;
    // Id 0 is not refused beforehand: the read runs and reports database error 100.
    EXPECT_EQ(libraries.getInfo(0, rec, nullptr), -1);
    EXPECT_EQ(libraries.getDBError(), 100);
}

class LibraryLists : public LibraryTest {
protected:
    // The list is always freed through DeleteList, which must set the pointer to null.
    std::vector<int> ids(int answer) {
        std::vector<int> out;
        EXPECT_EQ(answer, 0) << libraries.getLastErrorText();
        for (int i = 0; i < count; ++i) out.push_back(list[i].LibraryId);
        libraries.DeleteList(list, __FILE__, __LINE__);
        EXPECT_EQ(list, nullptr);
        return out;
    }
    // A library ready for the stuck-media clean-up unless the change says otherwise.
    int usable(const char* name, void (*change)(MMLibrary_t&) = nullptr) {
        MMLibrary_t rec = libraryRecord(name);
        rec.LibraryEnabled = 1;
        rec.LibrarySoftState = 1;
        rec.BarCodeReaderPresent = 1;
        // Attribute 0x40 and media type 100 meet the stuck-media list's tests. The excluded cases
        // each change one of these fields.
        rec.LibraryAttribute = 0x40;
        rec.DefaultMediaTypeId = 100;
        if (change) change(rec);
        return put<MMLibrary>(rec, &MMLibrary_t::LibraryId);
    }

    MMLibraryDB libraries{logger};
    MMLibrary_t* list = nullptr;
    int count = 0;
};

TEST_F(LibraryLists, OfflineLibrariesAreTheDueEnabledTapeLibrariesWithOnlyInactiveControllers) {
    // Each library gets a single inactive controller unless more are added.
    auto offline = [&](const char* name, int type, long long nextCheck, int enabled = 1) {
        MMLibrary_t rec = libraryRecord(name, type);
        rec.LibraryEnabled = enabled;
        rec.StdAlnNextChkTime = nextCheck;
        const int lib = put<MMLibrary>(rec, &MMLibrary_t::LibraryId);
        controller(lib, 1, 0);
        return lib;
    };
    const int never = offline("never checked", 1, 0);
    const int due = offline("due", 2, kNow - 601);
    // A library is due when its next check time is 0 or more than 600 seconds in the past: 601
    // seconds is due and 599 is not.
    offline("not yet due", 1, kNow - 599);
    offline("disabled", 1, 0, 0);
    offline("type 4", 4, 0);
    const int seen = offline("one active controller", 1, 0);
    controller(seen, 2, 1);
    MMLibrary_t rec = libraryRecord("no controller");
    put<MMLibrary>(rec);

    EXPECT_EQ(ids(libraries.getListOfOfflineLibrary(list, count, 10, nullptr)),
              (std::vector<int>{never, due}));
    // After two more seconds the 599-second library is 601 seconds past and becomes due, which
    // gives three.
    clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(ids(libraries.getListOfOfflineLibrary(list, count, 10, nullptr)).size(), 3u);
}

// Host 0 lists the libraries of every host. A library with an inactive controller on host 5 and an
// active one on host 6 is listed for both hosts, while one with only an inactive controller is
// not. Without a barcode reader a library is listed while InventoryInProgress is 0 but not while
// it is 2.
TEST_F(LibraryLists, StuckMediaLibrariesForEveryHostOrOne) {
    const int onHost5 = usable("on host 5");
    controller(onHost5, 5);
    const int onHost6 = usable("on host 6");
    controller(onHost6, 6);
    const int inventory = usable("no reader, inventory 0", [](MMLibrary_t& r) { r.BarCodeReaderPresent = 0; });
    controller(inventory, 5);
    const int inactive = usable("inactive controller");
    controller(inactive, 5, 0);
    const int activeElsewhere = usable("host 5 passive, active on 6");
    controller(activeElsewhere, 5, 0);
    controller(activeElsewhere, 6, 1);
    struct Excluded {
        const char* name;
        void (*change)(MMLibrary_t&);
    };
    for (const Excluded& e : {
             Excluded{"magnetic", [](MMLibrary_t& r) { r.LibraryTypeId = 3; }},
             Excluded{"disabled", [](MMLibrary_t& r) { r.LibraryEnabled = 0; }},
             Excluded{"soft state 0", [](MMLibrary_t& r) { r.LibrarySoftState = 0; }},
             Excluded{"broken", [](MMLibrary_t& r) { r.LibraryBroken = 1; }},
             Excluded{"inventory running", [](MMLibrary_t& r) { r.BarCodeReaderPresent = 0; r.InventoryInProgress = 2; }},
             Excluded{"without 0x40", [](MMLibrary_t& r) { r.LibraryAttribute = 0x80; }},
             Excluded{"extended 0x1000", [](MMLibrary_t& r) { r.ExtendedAttributes = 0x1000; }},
             Excluded{"media type 11001", [](MMLibrary_t& r) { r.DefaultMediaTypeId = 11001; }},
             Excluded{"media type 11999", [](MMLibrary_t& r) { r.DefaultMediaTypeId = 11999; }},
         }) {
        controller(usable(e.name, e.change), 5);
    }
    const int type12000 = usable("media type 12000", [](MMLibrary_t& r) { r.DefaultMediaTypeId = 12000; });
    controller(type12000, 5);

    EXPECT_EQ(ids(libraries.getListOfLibForRemoveStuckMedia(0, list, count, nullptr)),
              (std::vector<int>{onHost5, onHost6, inventory, activeElsewhere, type12000}));
    EXPECT_EQ(ids(libraries.getListOfLibForRemoveStuckMedia(5, list, count, nullptr)),
              (std::vector<int>{onHost5, inventory, activeElsewhere, type12000}));
    EXPECT_EQ(ids(libraries.getListOfLibForRemoveStuckMedia(6, list, count, nullptr)),
              (std::vector<int>{onHost6, activeElsewhere}));
}

TEST_F(LibraryLists, HostTypeAndSubTypeLists) {
    const int tape = library("tape", 1);
    const int disk = library("disk", 3);
    const int optical = library("optical", 7);
    MMLibrary_t server = libraryRecord("server", 1);
    server.LibrarySubType = 3;
    const int libraryServer = put<MMLibrary>(server, &MMLibrary_t::LibraryId);
    controller(tape, 5, 1, 1, 2);
    controller(disk, 5);
    controller(optical, 5);
    controller(libraryServer, 6, 1, 1, 2);
    // The controller list of the second library-agent list joins MMHost unconstrained: it lists
    // only while the host table has a row.
    MMHost_t host;
    host.ClientId = 5;
    put<MMHost>(host);

    // Only libraries with a controller on host 5 are listed, so the library server on host 6 is
    // absent.
    EXPECT_EQ(ids(libraries.getListOnLibAgent(5, list, count, nullptr)),
              (std::vector<int>{tape, disk, optical}));
    EXPECT_EQ(ids(libraries.getListOfRsmLibraryOnLibAgent(5, list, count, nullptr)),
              (std::vector<int>{tape}));
    EXPECT_EQ(ids(libraries.getListOnAllLibAgents(list, count, nullptr)),
              (std::vector<int>{tape, disk, optical, libraryServer}));
    // The disk library of type 3 is the only one left out as magnetic.
    EXPECT_EQ(ids(libraries.getListOfNonMagneticLibrary(list, count, nullptr)),
              (std::vector<int>{tape, optical, libraryServer}));
    EXPECT_EQ(ids(libraries.getListOfOpticalLibraryForHost(5, list, count, nullptr)),
              (std::vector<int>{optical}));
    // The library server is listed as the one with subtype 3.
    EXPECT_EQ(ids(libraries.getListOfLSLibrary(list, count, nullptr)),
              (std::vector<int>{libraryServer}));
    EXPECT_EQ(ids(libraries.getListOnLibAgent(9, list, count, nullptr)), std::vector<int>{});
}

TEST_F(LibraryLists, AFailedListLeavesNoList) {
    library("tape");
    db::injectFailure("MMLibrary", 1105, {.operations = db::Op::Fetch});
    // count starts at 7 so that the call's reset to 0 is visible.
    count = 7;
    EXPECT_EQ(libraries.getListOnAllLibAgents(list, count, nullptr), -1);
    EXPECT_EQ(libraries.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

TEST(LibraryTypes, StandAloneIsFourOrFiveAndMagneticOnlyThree) {
    MMDebug logger;
    MMLibraryDB libraries(logger);
    for (int type = -1; type <= 9; ++type) {
        // Each flag starts at the opposite of the expected answer, so every expectation shows that
        // the call wrote the flag for types -1 to 9.
        bool standAlone = !(type == 4 || type == 5), magnetic = type != 3;
        libraries.isLibraryStandAlone(type, standAlone);
        libraries.isLibraryMagnetic(type, magnetic);
        EXPECT_EQ(standAlone, type == 4 || type == 5) << type;
        EXPECT_EQ(magnetic, type == 3) << type;
    }
}

}  // namespace
}  // namespace mmdb::test
