/*
 * Sets up the tables of a media-group test by plain SQL and through MMMediaGroupDB, then reads
 * them back by counts and single values. The SQL helpers build on each other through derived ids:
 * addLibrary makes master pool 10 * id and drive pool 100 * id, and equipPool, addDataPath and
 * addGroup take those pool ids as arguments. Helpers that add a row by SQL read its id back as the
 * table's MAX id, so they count on the newest row holding the largest id. rows() counts through a
 * table binding, while value() queries on this thread's main connection.
 */
#pragma once

// A fresh database with a clock at kNow, a logger, an MMMediaGroupDB and helpers that put
// libraries, pools, media, volumes, streams and reservations in place with plain SQL, the way
// the services leave them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Db/Tbl/MMVolume.h"
#include "MediaManager/DBInterface/MMMediaGroupDB.h"
#include "Platform/DB/Connection.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/SqlValue.h"
#include "Platform/DB/StandIns.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {

// The members are declared in the order clock, logger, groups and are built in that order, so
// groups is bound to an existing logger. Fixtures that derive from this one can likewise bind
// their own DB objects to the logger.
class MediaGroupFixture : public TestDatabase {
protected:
    // The fixed start of the fake clock, in seconds. Tests compare stored times against it plus
    // whatever they advanced, for example kNow + 30 after a 30-second advance.
    static constexpr std::time_t kNow = 1'700'000'000;

    // ASSERT_EQ in a void helper ends only this helper, not the calling test, and the failure
    // message shows the SQL text.
    void sql(const std::string& text) { ASSERT_EQ(db::executeSql(text), 0) << text; }

    static std::string str(int value) { return std::to_string(value); }

    // Rows of a binding's table matching the WHERE text.
    template <class Binding>
    int rows(const std::string& where = "") {
        // The binding is built without a logger. The WHERE is set only when the text is non-empty,
        // so the default empty text counts every row of the table.
        Binding binding(nullptr);
        if (!where.empty()) binding.setWhere(where.c_str());
        int rc = 0;
        // countRows reports its status through rc. A non-zero rc is recorded as a failure together
        // with the WHERE text, and the count is still returned.
        const int n = binding.countRows(rc);
        EXPECT_EQ(rc, 0) << where;
        return n;
    }

    // One integer read by a SELECT text (on this thread's connection, so it sees an open
    // transaction's rows); -999 when it yields no row.
    long long value(const std::string& select) {
        int rc = 0;
        // The query runs on this thread's Main connection, not a separate one, and a null
        // connection fails the test and yields -999.
        db::Connection* connection = db::Connection::forThread(db::Connection::Target::Main, rc);
        EXPECT_NE(connection, nullptr);
        if (connection == nullptr) return -999;
        db::ProcedureCall call("fixture", {}, *connection, nullptr);
        std::vector<db::ResultRow> found;
        EXPECT_EQ(call.query(select, {}, found), 0) << select << ": " << connection->lastError();
        // Both no row and a row with no columns give -999, and only the first column of the first
        // row is read.
        if (found.empty() || found[0].empty()) return -999;
        return db::asInt(found[0][0]);
    }
    // Narrows value() to int for ids and flags.
    int ivalue(const std::string& select) { return static_cast<int>(value(select)); }

    // Library id with a master pool (id 10 * library) and a drive pool (id 100 * library).
    void addLibrary(int id, int type = 3) {
        // Ids are derived from the library id: library 2 gets master pool 20 named M2 and drive
        // pool 200 named D2, and the drive pool points at master pool 20.
        sql("INSERT INTO MMLibrary (LibraryId, LibraryName, AliasName, LibraryTypeId) VALUES (" + str(id) + ", 'L" +
            str(id) + "', 'Lib" + str(id) + "', " + str(type) + ")");
        sql("INSERT INTO MMMasterPool (MasterPoolId, MasterPoolName, LibraryId) VALUES (" + str(10 * id) + ", 'M" +
            str(id) + "', " + str(id) + ")");
        sql("INSERT INTO MMDrivePool (DrivePoolId, DrivePoolName, MasterPoolId) VALUES (" + str(100 * id) + ", 'D" +
            str(id) + "', " + str(10 * id) + ")");
    }

    // Drives of a type in the library's master pool: the drive pool (100 * library) then writes
    // the formats (none when empty) and desires the media type.
    void equipPool(int library, int driveType, int mediaType, const std::vector<int>& formats) {
        // The media type is inserted only when it is missing, so several pools can share one. The
        // drive type and drive inserts below have no such guard.
        sql("INSERT INTO MMMediaType (MediaTypeId, MediaTypeName) SELECT " + str(mediaType) + ", 'T" + str(mediaType) +
            "' WHERE NOT EXISTS (SELECT 1 FROM MMMediaType WHERE MediaTypeId = " + str(mediaType) + ")");
        sql("INSERT INTO MMDriveType (DriveTypeId, DriveTypeName, DefaultMediaTypeId) VALUES (" + str(driveType) +
            ", 'DT" + str(driveType) + "', " + str(mediaType) + ")");
        // The drive is named D<driveType> and placed in the library's master pool (10 * library).
        sql("INSERT INTO MMDrive (DriveName, MasterPoolId, DriveTypeId) VALUES ('D" + str(driveType) + "', " +
            str(10 * library) + ", " + str(driveType) + ")");
        for (int format : formats) {
            // Formats are guarded like media types. Each format also gets an MMRecFmtMedTyp row
            // that ties it to this media type and drive type.
            sql("INSERT INTO MMRecordingFormats (RecordingFormatId, RecordingFormatName) SELECT " + str(format) +
                ", 'F" + str(format) + "' WHERE NOT EXISTS (SELECT 1 FROM MMRecordingFormats WHERE "
                "RecordingFormatId = " + str(format) + ")");
            sql("INSERT INTO MMRecFmtMedTyp (RecordingFormatId, MediaTypeId, DriveTypeId) VALUES (" + str(format) +
                ", " + str(mediaType) + ", " + str(driveType) + ")");
        }
    }

    // A storage policy with a copy (flags as given); answers the copy id.
    int addCopy(int copyId, int policyId, int dedupeFlags = 0, long long extendedFlags = 0) {
        // The policy row is added only if that id is missing, so several copies can hang off one
        // policy.
        sql("INSERT INTO archGroup (id, name) SELECT " + str(policyId) + ", 'SP" + str(policyId) +
            "' WHERE NOT EXISTS (SELECT 1 FROM archGroup WHERE id = " + str(policyId) + ")");
        sql("INSERT INTO archGroupCopy (id, archGroupId, name, dedupeFlags, extendedFlags) VALUES (" + str(copyId) +
            ", " + str(policyId) + ", 'C" + str(copyId) + "', " + str(dedupeFlags) + ", " +
            std::to_string(extendedFlags) + ")");
        return copyId;
    }

    int addDataPath(int copyId, int drivePool, int sparePool, int flag = 0) {
        sql("INSERT INTO MMDataPath (CopyId, DrivePoolId, SpareGroupId, Flag) VALUES (" + str(copyId) + ", " +
            str(drivePool) + ", " + str(sparePool) + ", " + str(flag) + ")");
        // The new path's id is read back as the largest DataPathId.
        return ivalue("SELECT MAX(DataPathId) FROM MMDataPath");
    }

    void addSparePool(int id, int library, int type, int mediaType = 0) {
        // The pool is named Pool<id>, and its media type defaults to 0.
        sql("INSERT INTO MMSpareGroup (SpareGroupId, SpareGroupName, LibraryId, SpareGroupType, MediaTypeId) VALUES (" +
            str(id) + ", 'Pool" + str(id) + "', " + str(library) + ", " + str(type) + ", " + str(mediaType) + ")");
    }

    // Unlike the other helpers, this one goes through MMMediaGroupDB. snprintf cuts the name to
    // the size of MediaGroupName, and on failure the message shows groups' error code and 0 is
    // returned.
    int addGroup(const std::string& name, int drivePool, int sparePool = 0, int mediaType = 3, int format = 1) {
        MMMediaGroup_t row;
        std::snprintf(row.MediaGroupName, sizeof row.MediaGroupName, "%s", name.c_str());
        row.DrivePoolId = drivePool;
        row.SpareGroupId = sparePool;
        row.DesiredMediaTypeId = mediaType;
        row.RecordingFormatId = format;
        int id = 0;
        EXPECT_EQ(groups.addMediaGroup(row, id, nullptr), 0) << groups.getErrorCode();
        return id;
    }

    int addMedia(const std::string& barCode, int library, int mediaType = 3, int inGroup = 0, int sparePool = 0) {
        // Every media gets MediaFlags 1 and origTRtarrovinID 2, and its id is read back as the
        // largest MediaId.
        sql("INSERT INTO MMMedia (BarCode, LibraryId, MediaTypeId, IsInMediaGroup, SpareGroupId, MediaFlags, "
            "origTRtarrovinID) VALUES ('" +
            barCode + "', " + str(library) + ", " + str(mediaType) + ", " + str(inGroup) + ", " + str(sparePool) +
            ", 1, 2)");
        return ivalue("SELECT MAX(MediaId) FROM MMMedia");
    }

    // A volume of the media on a side of its own.
    int addVolume(int mediaId, int mediaGroup, int flags = 1) {
        // A new side is inserted for each volume, and the subquery links the volume to the largest
        // MediaSideId, the side just added.
        sql("INSERT INTO MMMediaSide (MediaId, MediaSideFlags) VALUES (" + str(mediaId) + ", 1)");
        sql("INSERT INTO MMVolume (MediaId, MediaSideId, VolumeFlags, MediaGroupId, RecordingFormatId) VALUES (" +
            str(mediaId) + ", (SELECT MAX(MediaSideId) FROM MMMediaSide), " + str(flags) + ", " + str(mediaGroup) +
            ", 1)");
        return ivalue("SELECT MAX(VolumeId) FROM MMVolume");
    }

    void addStream(int copyId, int stream, int mediaGroup) {
        // Streams are always written under archGroupId 1, active, with flags 0.
        sql("INSERT INTO archStream (archGroupId, archGroupCopyId, stream, mediaGroupId, isActive, flags) VALUES (1, " +
            str(copyId) + ", " + str(stream) + ", " + str(mediaGroup) + ", 1, 0)");
    }

    void reserveGroup(int mediaGroup) {
        // The reservation row always names copy 1.
        sql("INSERT INTO MMResource (MediaGroupId, CopyId) VALUES (" + str(mediaGroup) + ", 1)");
    }

    // Answers -999 when the volume id has no row.
    int volumeGroup(int volumeId) { return ivalue("SELECT MediaGroupId FROM MMVolume WHERE VolumeId = " + str(volumeId)); }
    int volumeFlags(int volumeId) { return ivalue("SELECT VolumeFlags FROM MMVolume WHERE VolumeId = " + str(volumeId)); }

    MMMediaGroup_t group(int id) {
        MMMediaGroup_t row;
        // A failed getInfo records the group id and still returns the unfilled row.
        EXPECT_EQ(groups.getInfo(id, row, nullptr), 0) << "group " << id;
        return row;
    }

    static std::vector<int> ids(const MMMediaGroup_t* list, int count) {
        // The MediaGroupId of each entry, in list order, for comparing lists as plain vectors.
        return fieldValues(list, count, &MMMediaGroup_t::MediaGroupId);
    }

    // Stored times come from this clock, which starts at kNow and moves only when a test advances
    // it.
    FakeTimeSource clock{kNow};
    MMDebug logger;
    MMMediaGroupDB groups{logger};
};

}  // namespace mmdb::test
