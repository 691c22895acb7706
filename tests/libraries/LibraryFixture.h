/*
 * Gives each library test a fresh database whose clock stands at a fixed instant, plus a logger
 * and one-call builders for the rows library operations read. Each builder fills a record, inserts
 * it through put with the shared TestBase helper, and returns the serial id the insert assigned.
 * The ids chain: library feeds controller, masterPool and bay; masterPool feeds drivePool and
 * drive; bay feeds slot. countOf then counts a table's rows, optionally filtered, so a test can
 * check what an operation wrote. The members are declared in the order clock, logger, rows, so
 * logger is built before rows, which is constructed from it.
 */
#pragma once

// A fresh database with a standing clock, a logger, and helpers that put the rows the library
// operations read in place (libraries, controllers, pools, drives, bays, slots, media).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Db/Tbl/MMBay.h"
#include "Db/Tbl/MMDrive.h"
#include "Db/Tbl/MMDrivePool.h"
#include "Db/Tbl/MMLibrary.h"
#include "Db/Tbl/MMLibraryController.h"
#include "Db/Tbl/MMMasterPool.h"
#include "Db/Tbl/MMSlot.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/DBtran.h"
#include "Platform/Log/MMDebug.h"
#include "tests/dbinterface/TestBase.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {

class LibraryTest : public TestDatabase {
protected:
    // The instant the fake clock starts at; tests add milliseconds to it to check that stored
    // times keep only whole seconds.
    static constexpr std::time_t kNow = 1'700'000'000;

    // Inserts a row of any table and answers the value of its serial column (or 0 without one).
    template <class Binding, class Record>
    int put(Record row, int Record::*serial = nullptr) {
        // A failing insert only records a non-fatal test failure, with the helper's last error
        // text, and execution still reaches the return.
        EXPECT_EQ(rows.insertRow<Binding>(row, nullptr), 0) << rows.getLastErrorText();
        // The serial is read from row after the insert, so the insert must have filled it in; a
        // null serial, the default, gives 0, as for the MMHost row whose id no test needs.
        return serial ? row.*serial : 0;
    }

    // A valid library record of the type (vendor, model and name filled).
    static MMLibrary_t libraryRecord(const char* name, int type = 1) {
        MMLibrary_t rec;
        // snprintf is given the field's own size, so a long name is cut to fit and the field is
        // always terminated.
        std::snprintf(rec.LibraryName, sizeof rec.LibraryName, "%s", name);
        std::snprintf(rec.AliasName, sizeof rec.AliasName, "%s", name);
        std::snprintf(rec.LibraryVendor, sizeof rec.LibraryVendor, "%s", "VEND");
        std::snprintf(rec.LibraryModel, sizeof rec.LibraryModel, "%s", "MODEL");
        rec.LibraryTypeId = type;
        return rec;
    }
    // Returns the assigned LibraryId, which tests pass on to controller, masterPool and bay.
    int library(const char* name, int type = 1) { return put<MMLibrary>(libraryRecord(name, type), &MMLibrary_t::LibraryId); }

    // The defaults make an active controller with soft state 1; clientId is stored as the
    // controller's ClientId, which the state-history tests look up as a host.
    int controller(int libraryId, int clientId, int active = 1, int softState = 1, int type = 1) {
        MMLibraryController_t c;
        c.LibraryId = libraryId;
        c.ClientId = clientId;
        c.LibraryControllerActive = active;
        c.LibraryControllerSoftState = softState;
        c.LibraryControllerType = type;
        return put<MMLibraryController>(c, &MMLibraryController_t::LibraryControllerId);
    }
    int masterPool(int libraryId) {
        MMMasterPool_t m;
        m.LibraryId = libraryId;
        return put<MMMasterPool>(m, &MMMasterPool_t::MasterPoolId);
    }
    int drivePool(int masterPoolId) {
        MMDrivePool_t d;
        d.MasterPoolId = masterPoolId;
        return put<MMDrivePool>(d, &MMDrivePool_t::DrivePoolId);
    }
    int drive(int masterPoolId, int slotElementAddress = 0, int occupied = 0) {
        MMDrive_t d;
        d.MasterPoolId = masterPoolId;
        d.SlotElementAddress = slotElementAddress;
        d.DriveOccupied = occupied;
        return put<MMDrive>(d, &MMDrive_t::DriveId);
    }
    int bay(int libraryId, const char* name = "B") {
        MMBay_t b;
        b.LibraryId = libraryId;
        std::snprintf(b.BayName, sizeof b.BayName, "%s", name);
        return put<MMBay>(b, &MMBay_t::BayId);
    }
    // Default column values for a slot row, so a caller sets only the fields a test needs, for
    // example Slot{.address = 5, .occupied = 1}.
    struct Slot {
        const char* name = "S";
        int address = 0;
        int type = 1;
        int occupied = 0;
        int mediaId = 0;
        int zorvak = 0;
        int status = 0;
        const char* barcode = "";
        int accessible = 0;
        int confidence = 0;
        int inventoryTime = 0;
    };
    // Copies each Slot field into the matching MMSlot_t column; with no barcode given, BarCode is
    // the empty string.
    int slot(int bayId, Slot s) {
        MMSlot_t row;
        std::snprintf(row.SlotName, sizeof row.SlotName, "%s", s.name);
        std::snprintf(row.BarCode, sizeof row.BarCode, "%s", s.barcode);
        row.BayId = bayId;
        row.ElementAddress = s.address;
        row.SlotType = s.type;
        row.IsOccupied = s.occupied;
        row.MediaId = s.mediaId;
        row.IsZorvakMedia = s.zorvak;
        row.MediaStatus = s.status;
        row.IsAccessible = s.accessible;
        row.ConfidenceLevel = s.confidence;
        row.InventoryTimeStamp = s.inventoryTime;
        return put<MMSlot>(row, &MMSlot_t::SlotId);
    }

    // Rows of a table matching a WHERE text (null: all).
    template <class Binding>
    int countOf(const char* where = nullptr) {
        Binding binding(nullptr);
        // With a null WHERE the binding stays unfiltered and every row of the table is counted.
        if (where) binding.setWhere(where);
        int rc = 0;
        return binding.countRows(rc);
    }

    // Starts at kNow; tests move it with set before a write to see how the stored time is rounded.
    FakeTimeSource clock{kNow};
    MMDebug logger;
    TestBase rows{logger};

};

}  // namespace mmdb::test
