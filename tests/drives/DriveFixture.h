#pragma once

// A fresh database with a small tape installation: two libraries whose element addresses start
// at different BaseAddress values, a master pool in each, two data-mover hosts, drive pools of
// both hosts on the first master pool and of the first host on the second, three drives (the
// first and third share a serial number, in different libraries) and their controllers:
//
//   library 1 (BaseAddress 256): master pool mp1, drive pools dpA1 (host A) and dpB1 (host B)
//       drive d1 "SN-1", number 1: controller active on host A (dpA1), standby on host B (dpB1)
//       drive d2 "SN-2", number 2: controller on host A (dpA1)
//   library 2 (BaseAddress 500): master pool mp2, drive pool dpA2 (host A)
//       drive d3 "SN-1", number 1: controller active on host A (dpA2)

#include <cstdio>
#include <functional>

#include "Db/Tbl/APP_Client.h"
#include "Db/Tbl/MMDrive.h"
#include "Db/Tbl/MMDriveController.h"
#include "Db/Tbl/MMDrivePool.h"
#include "Db/Tbl/MMHost.h"
#include "Db/Tbl/MMLibrary.h"
#include "Db/Tbl/MMMasterPool.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Config/Settings.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {

class DriveFixture : public TestDatabase {
protected:
    static constexpr std::time_t kNow = 1'700'000'000;  // 2023-11-14 22:13:20 UTC

    void SetUp() override {
        TestDatabase::SetUp();
        config::setOverride("Locks", "Directory", (dir / "locks").string());
        lib1 = addLibrary(256);
        lib2 = addLibrary(500);
        mp1 = addMasterPool(lib1);
        mp2 = addMasterPool(lib2);
        hostA = addHost("host-a");
        hostB = addHost("host-b");
        dpA1 = addDrivePool(mp1, hostA);
        dpB1 = addDrivePool(mp1, hostB);
        dpA2 = addDrivePool(mp2, hostA);
        d1 = addDrive(mp1, 1, "SN-1");
        d2 = addDrive(mp1, 2, "SN-2");
        d3 = addDrive(mp2, 1, "SN-1");
        c1A = addController(d1, hostA, dpA1, true);
        c1B = addController(d1, hostB, dpB1, false);
        c2A = addController(d2, hostA, dpA1, false);
        c3A = addController(d3, hostA, dpA2, true);
    }

    void TearDown() override {
        config::clearOverride("Locks", "Directory");
        TestDatabase::TearDown();
    }

    template <class Binding, class Record>
    void insert(Record& row) {
        MMBaseDB& db = helper;
        Binding* selector = nullptr;
        int rc = 0;
        ASSERT_EQ(db.baseRowInsert(selector, row, rc, nullptr), 0)
            << "insert into " << Binding(nullptr).getName() << " answered " << rc;
    }

    int addLibrary(int baseAddress) {
        MMLibrary_t row;
        std::snprintf(row.LibraryName, sizeof row.LibraryName, "lib-%d", baseAddress);
        row.BaseAddress = baseAddress;
        insert<MMLibrary>(row);
        return row.LibraryId;
    }

    int addMasterPool(int libraryId, int driveTypeId = 1) {
        MMMasterPool_t row;
        std::snprintf(row.MasterPoolName, sizeof row.MasterPoolName, "mp-%d", libraryId);
        row.LibraryId = libraryId;
        row.DriveTypeId = driveTypeId;
        insert<MMMasterPool>(row);
        return row.MasterPoolId;
    }

    // A client that is a data mover; answers its client id.
    int addHost(const char* name, int softState = 1, int enabled = 1) {
        APP_Client_t client;
        std::snprintf(client.name, sizeof client.name, "%s", name);
        std::snprintf(client.net_hostname, sizeof client.net_hostname, "%s.lab", name);
        insert<APP_Client>(client);
        MMHost_t host;
        host.ClientId = client.id;
        host.MmHostSoftState = softState;
        host.MmHostEnabled = enabled;
        insert<MMHost>(host);
        return client.id;
    }

    int addDrivePool(int masterPoolId, int clientId, int type = 1) {
        MMDrivePool_t row;
        std::snprintf(row.DrivePoolName, sizeof row.DrivePoolName, "dp-%d-%d", masterPoolId, clientId);
        row.MasterPoolId = masterPoolId;
        row.ClientId = clientId;
        row.DrivePoolType = type;
        insert<MMDrivePool>(row);
        return row.DrivePoolId;
    }

    int addDrive(int masterPoolId, int driveNumber, const char* serial,
                 const std::function<void(MMDrive_t&)>& adjust = {}) {
        MMDrive_t row;
        std::snprintf(row.DriveName, sizeof row.DriveName, "drive-%d-%d", masterPoolId, driveNumber);
        std::snprintf(row.AliasName, sizeof row.AliasName, "alias-%d-%d", masterPoolId, driveNumber);
        std::snprintf(row.SerialNumber, sizeof row.SerialNumber, "%s", serial);
        std::snprintf(row.DriveVendor, sizeof row.DriveVendor, "VENDOR");
        std::snprintf(row.DriveModel, sizeof row.DriveModel, "MODEL");
        row.MasterPoolId = masterPoolId;
        row.DriveNumber = driveNumber;
        row.DriveTypeId = 1;
        row.DriveSoftState = 1;
        row.DriveEnabled = 1;
        if (adjust) adjust(row);
        insert<MMDrive>(row);
        return row.DriveId;
    }

    int addController(int driveId, int clientId, int drivePoolId, bool active,
                      const std::function<void(MMDriveController_t&)>& adjust = {}) {
        MMDriveController_t row;
        std::snprintf(row.DriveControllerName, sizeof row.DriveControllerName, "ctl-%d-%d", driveId, clientId);
        row.DriveId = driveId;
        row.ClientId = clientId;
        row.DrivePoolId = drivePoolId;
        row.DriveControllerActive = active ? 1 : 0;
        row.DriveControllerSoftState = 1;
        row.DriveControllerEnabled = 1;
        row.DriveAccessible = 1;
        if (adjust) adjust(row);
        insert<MMDriveController>(row);
        return row.DriveControllerId;
    }

    // The stored row of a drive, read directly.
    MMDrive_t drive(int driveId) {
        MMDrive binding(nullptr);
        std::string where = "DriveId = " + std::to_string(driveId);
        binding.setWhere(where.c_str());
        MMDrive_t row;
        if (getOneRow(binding, false, -1, 0) == 0) row = *binding.getDataPtr();
        return row;
    }

    template <class Binding>
    int rowCount(const char* where = nullptr) {
        Binding binding(nullptr);
        int rc = 0;
        MMBaseDB& db = helper;
        int count = -1;
        db.baseGetRowsInTable(binding, const_cast<char*>(where), count, rc);
        return count;
    }

    FakeTimeSource clock{kNow};
    MMDebug logger;
    struct Helper : MMBaseDB {
        explicit Helper(MMDebug& log) { initBase(log, "DriveFixture"); }
    } helper{logger};

    int lib1 = 0, lib2 = 0, mp1 = 0, mp2 = 0, hostA = 0, hostB = 0, dpA1 = 0, dpB1 = 0, dpA2 = 0;
    int d1 = 0, d2 = 0, d3 = 0, c1A = 0, c1B = 0, c2A = 0, c3A = 0;
};

}  // namespace mmdb::test
