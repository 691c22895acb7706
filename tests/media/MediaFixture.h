/*
 * A test fixture built on TestDatabase that puts media, sides, volumes, media types, libraries and
 * spare pools in place, then reads media and sides back. Media and sides go through the MMMediaDB
 * and MMMediaSideDB members. The other rows are inserted as raw SQL through sql(), which fails the
 * test with the statement text on any nonzero result. The clock member is a FakeTimeSource fixed
 * at kNow, and the logger member is passed to every database object the fixture creates.
 */
#pragma once

// A fresh database with helpers that put media, sides, types, pools, libraries and volumes in
// place the way the services would, and a clock standing at kNow.
//
//   class MediaLookups : public MediaFixture {};
//   TEST_F(MediaLookups, X) { int id = addMedia({.barCode = "A1", .library = 1, .pool = 3}); ... }

#include <string>

#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaSideDB.h"
#include "Db/Tbl/MMVolume.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {

// Values for addMedia. A designated initializer overrides only the fields it names, and the rest
// keep these defaults, so addMedia({}) makes barcode "BC" in library 1, pool 1, type 3.
struct NewMedia {
    std::string barCode = "BC";
    int library = 1;
    int pool = 1;
    int type = 3;
    int location = 1;
    int flags = 1;
    int inGroup = 0;
    int reuses = 0;
    int attributes = 0;
    int lastWriteLibrary = 0;
    long long lastBackup = 0;
    long long creation = 0;
};

class MediaFixture : public TestDatabase {
protected:
    // Fixed epoch seconds that the fake clock reports; tests build creation times by subtracting
    // ages from it.
    static constexpr std::time_t kNow = 1'700'000'000;  // 2023-11-14 22:13:20 UTC

    // ASSERT_EQ inside a void helper returns only from this helper, so a failed statement is
    // recorded but the calling test keeps running.
    void sql(const std::string& text) { ASSERT_EQ(db::executeSql(text), 0) << text; }

    // Rows of a binding's table matching the WHERE text.
    template <class Binding>
    int rows(const std::string& where = "") {
        // Counts through a binding built with a null argument; an empty where leaves the binding
        // unfiltered, and the count is returned even when rc reports an error.
        Binding binding(nullptr);
        if (!where.empty()) binding.setWhere(where.c_str());
        int rc = 0;
        const int n = binding.countRows(rc);
        EXPECT_EQ(rc, 0) << where;
        return n;
    }

    // Fills an MMMedia_t from the values and creates it through the media member; snprintf cuts a
    // barcode longer than the BarCode buffer. The id starts at 0 and is returned as createMedia
    // leaves it.
    int addMedia(const NewMedia& values) {
        MMMedia_t row;
        snprintf(row.BarCode, sizeof row.BarCode, "%s", values.barCode.c_str());
        row.LibraryId = values.library;
        row.SpareGroupId = values.pool;
        row.MediaTypeId = values.type;
        row.MediaLocation = values.location;
        row.MediaFlags = values.flags;
        row.IsInMediaGroup = values.inGroup;
        row.NumberOfReUses = values.reuses;
        row.Attributes = values.attributes;
        row.LastWriteLibraryId = values.lastWriteLibrary;
        row.LastBackupTime = values.lastBackup;
        row.CreationTime = values.creation;
        // Every media row gets origTRtarrovinID 2; no NewMedia field sets it.
        row.origTRtarrovinID = 2;
        int id = 0;
        EXPECT_EQ(media.createMedia(row, id, nullptr), 0);
        return id;
    }

    // Every side gets MediaSideFlags 1; restores and backups seed the usage counters that the
    // threshold tests build on.
    int addSide(int mediaId, int restores = 0, int backups = 0) {
        MMMediaSide_t side;
        side.MediaId = mediaId;
        side.MediaSideFlags = 1;
        side.NumberOfRestores = restores;
        side.NumberOfBackups = backups;
        int id = 0;
        EXPECT_EQ(sides.addSide(side, id, nullptr), 0);
        return id;
    }

    // A volume row; answers its id.
    int addVolume(int mediaId, int sideId, int flags = 1, int mediaGroup = 0) {
        // RecordingFormatId is always 1; only the media, side, flags and media group vary.
        sql("INSERT INTO MMVolume (MediaId, MediaSideId, VolumeFlags, MediaGroupId, RecordingFormatId) VALUES (" +
            std::to_string(mediaId) + ", " + std::to_string(sideId) + ", " + std::to_string(flags) + ", " +
            std::to_string(mediaGroup) + ", 1)");
        // Takes the highest VolumeId as the new row, which holds only while nothing else inserts
        // volumes between these two steps.
        MMVolume newest(nullptr);
        newest.setOrderBy("VolumeId DESC");
        EXPECT_EQ(getOneRow(newest, false, -1, 0), 0);
        return newest.getDataPtr()->VolumeId;
    }

    void addType(int id, const std::string& name, int sides = 1, int worm = 0) {
        sql("INSERT INTO MMMediaType (MediaTypeId, MediaTypeName, NumberOfSides, IsWormMedia) VALUES (" +
            std::to_string(id) + ", '" + name + "', " + std::to_string(sides) + ", " + std::to_string(worm) + ")");
    }

    // Sets all five thresholds of one media type in a single update; the tests pass 0 for the
    // checks they want off.
    void setThresholds(int type, int durability, int soft, int hard, int reuses, int months) {
        sql("UPDATE MMMediaType SET ShortLengthDurabilityThreshold = " + std::to_string(durability) +
            ", NumberOfSoftErrorsThreshold = " + std::to_string(soft) + ", NumberOfHardErrorsThreshold = " +
            std::to_string(hard) + ", NumberOfReUsesThreshold = " + std::to_string(reuses) +
            ", MonthsInUseThreshold = " + std::to_string(months) + " WHERE MediaTypeId = " + std::to_string(type));
    }

    // LibraryName is always "L" followed by the id; only the alias is chosen by the caller.
    void addLibrary(int id, const std::string& alias = "Lib", int type = 3, int vtl = 0) {
        sql("INSERT INTO MMLibrary (LibraryId, LibraryName, AliasName, LibraryTypeId, VTLType) VALUES (" +
            std::to_string(id) + ", 'L" + std::to_string(id) + "', '" + alias + "', " + std::to_string(type) + ", " +
            std::to_string(vtl) + ")");
    }

    // An empty name becomes "Pool" followed by the id, e.g. "Pool8".
    void addPool(int id, int library, int type, int mediaType = 0, int attributes = 0, const std::string& name = "") {
        sql("INSERT INTO MMSpareGroup (SpareGroupId, SpareGroupName, LibraryId, SpareGroupType, MediaTypeId, "
            "Attributes) VALUES (" +
            std::to_string(id) + ", '" + (name.empty() ? "Pool" + std::to_string(id) : name) + "', " +
            std::to_string(library) + ", " + std::to_string(type) + ", " + std::to_string(mediaType) + ", " +
            std::to_string(attributes) + ")");
    }

    // Uses a fresh MMMediaDB, so reading back leaves the error code of the media member as the
    // tested call set it.
    MMMedia_t read(int mediaId) {
        MMMedia_t row;
        MMMediaDB reader(logger);
        EXPECT_EQ(reader.getInfo(mediaId, row, nullptr), 0) << mediaId;
        return row;
    }

    MMMediaSide_t readSide(int sideId) {
        MMMediaSide_t row;
        MMMediaSideDB reader(logger);
        EXPECT_EQ(reader.getInfo(sideId, row, nullptr), 0) << sideId;
        return row;
    }

    FakeTimeSource clock{kNow};
    // Declared before media and sides, which take it in their initializers, so it is constructed
    // first.
    MMDebug logger;
    MMMediaDB media{logger};
    MMMediaSideDB sides{logger};
};

}  // namespace mmdb::test
