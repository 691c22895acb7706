#pragma once

// A fresh database with helpers that add libraries, hosts' controllers, disk media and mount
// paths with plain SQL, and MMMountPathDB on a logger.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {

class MountPathTest : public TestDatabase {
protected:
    static constexpr int kOwnDomain = 2;         // installation domain of type 1
    static constexpr int kMagneticMedia = 10001;

    void SetUp() override {
        TestDatabase::SetUp();
        // Named locks (the mount-path counter's) live in the test's own directory.
        config::setOverride("Locks", "Directory", (dir / "locks").string());
        sql("INSERT INTO APP_Tarrovin (id, type) VALUES (2, 1), (3, 2)");
    }
    void TearDown() override {
        config::clearOverride("Locks", "Directory");
        TestDatabase::TearDown();
    }

    static void sql(const std::string& statement) { ASSERT_EQ(db::executeSql(statement), 0) << statement; }
    static std::string n(long long value) { return std::to_string(value); }

    // A magnetic library (type 3) with one master pool of the same id.
    void addLibrary(int libraryId, int libraryType = 3) {
        sql("INSERT INTO MMLibrary (LibraryId, LibraryTypeId) VALUES (" + n(libraryId) + ", " + n(libraryType) + ")");
        sql("INSERT INTO MMMasterPool (MasterPoolId, LibraryId) VALUES (" + n(libraryId) + ", " + n(libraryId) + ")");
    }
    void addLibraryController(int libraryId, int hostId) {
        sql("INSERT INTO MMLibraryController (LibraryId, ClientId) VALUES (" + n(libraryId) + ", " + n(hostId) + ")");
    }
    // A host's controller of a device; answers its id.
    int addDeviceController(int hostId, int deviceId, int accessType = 0, int scsiReserved = 0) {
        sql("INSERT INTO MMDeviceController (ClientId, DeviceId, DeviceAccessType, VolumeScsiReserved) VALUES (" +
            n(hostId) + ", " + n(deviceId) + ", " + n(accessType) + ", " + n(scsiReserved) + ")");
        return ++deviceControllers;
    }
    void addDevice(int deviceId) {
        sql("INSERT INTO MMDevice (DeviceId) SELECT " + n(deviceId) + " WHERE NOT EXISTS (SELECT 1 FROM MMDevice WHERE "
            "DeviceId = " + n(deviceId) + ")");
    }
    // A client whose active physical node is the host.
    void addVirtualHost(int clientId, int hostId) {
        sql("INSERT INTO APP_ClientProp (componentNameId, attrName, attrVal, modified) VALUES (" + n(clientId) +
            ", 'Active Physical Node', '" + n(hostId) + "', 0)");
    }

    // A mount path with a disk media and side of its own (media id = side id = 1000 + id), linked
    // to the device when one is given.
    void addMountPath(int id, int type, int libraryId, int deviceId = 0, int domain = kOwnDomain,
                      int mediaType = kMagneticMedia) {
        const int side = 1000 + id;
        sql("INSERT INTO MMMedia (MediaId, MediaTypeId, LibraryId) VALUES (" + n(side) + ", " + n(mediaType) + ", " +
            n(libraryId) + ")");
        sql("INSERT INTO MMMediaSide (MediaSideId, MediaId) VALUES (" + n(side) + ", " + n(side) + ")");
        sql("INSERT INTO MMMountPath (MountPathId, MountPathName, MediaSideId, MountPathTypeId, LibraryId, "
            "MasterPoolId, origTRtarrovinID, MaxConcurrentWriters, NumberOfWriters, IsEnabled, IsOffline, "
            "OfflineReason, Attribute) VALUES (" +
            n(id) + ", 'path" + n(id) + "', " + n(side) + ", " + n(type) + ", " + n(libraryId) + ", " +
            n(libraryId) + ", " + n(domain) + ", 4, 0, 1, 0, 0, 0)");
        if (deviceId != 0) {
            addDevice(deviceId);
            sql("INSERT INTO MMMountPathToStorageDevice (MountPathId, CenteraId, DeviceId) VALUES (" + n(id) +
                ", 0, " + n(deviceId) + ")");
        }
    }

    // A disk media and side of a library without a mount path (ids 1000 + id).
    void addDiskMedia(int id, int libraryId, int mediaType = kMagneticMedia) {
        const int side = 1000 + id;
        sql("INSERT INTO MMMedia (MediaId, MediaTypeId, LibraryId) VALUES (" + n(side) + ", " + n(mediaType) + ", " +
            n(libraryId) + ")");
        sql("INSERT INTO MMMediaSide (MediaSideId, MediaId) VALUES (" + n(side) + ", " + n(side) + ")");
    }

    // Rows of a table matching a WHERE text (-1 when the count fails).
    template <class Binding>
    static int rows(const char* where = "1 = 1") {
        Binding binding(nullptr);
        binding.setIsolationType(4);
        binding.setWhere(where);
        int returnCode = 0;
        const int count = binding.countRows(returnCode);
        return returnCode == 0 ? count : -1;
    }

    // Ids of a list, in list order; the list is freed.
    std::vector<int> ids(MMMountPath_t*& list, int count) {
        return listed(mountPaths, list, count, &MMMountPath_t::MountPathId);
    }

    MMMountPath_t stored(int id) {
        MMMountPath_t row;
        EXPECT_EQ(mountPaths.getInfo(id, row, nullptr), 0) << id;
        return row;
    }

    MMDebug logger;
    MMMountPathDB mountPaths{logger};
    int deviceControllers = 0;
};

}  // namespace mmdb::test
