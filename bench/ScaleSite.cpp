/*
 * Derives a site's row counts from its number of media and writes one set-based INSERT ... SELECT
 * per table for the embedded or the server back end. fill joins column names and value expressions
 * and wraps them in the back end's number series, so each row's values are computed from its row
 * number i. Key columns are integer formulas such as (i + 1) / 2 or 1 + i % count, which make
 * child rows point at parents by fixed fan-outs. The same formulas are relied on by the checks in
 * ScaleOperations. filledTables must name the same tables that fillStatements writes.
 */
#include "ScaleSite.h"

#include <algorithm>
#include <utility>

namespace bench::scale {
namespace {

// A column and the value each row gets: an expression of the row number i (1, 2, …) that reads
// the same on both back ends (integer arithmetic, || on texts), or a time stamp (timeAt).
using Column = std::pair<const char*, std::string>;

// Renders a count as decimal text for splicing into SQL.
std::string n(long value) { return std::to_string(value); }

// i spread over 1..count: the key of one of `count` parents, round robin.
std::string spread(long count) { return "1 + i % " + n(count); }

// The time stamp `seconds` (an expression, seconds since 1970) in the column's form.
std::string timeAt(const std::string& seconds, Backend backend) {
    // Both forms keep milliseconds: strftime's %f yields seconds with three decimals, and the
    // server casts to timestamp(3).
    return backend == Backend::Embedded ? "strftime('%Y-%m-%d %H:%M:%f', " + seconds + ", 'unixepoch')"
                                        : "to_timestamp(" + seconds + ")::timestamp(3)";
}

// Names and values are appended in the same order, so each expression lands in its own column. For
// columns {A: i, B: 'x' || i}, this yields INSERT INTO T (A, B) SELECT i, 'x' || i over the
// series.
TableFill fill(const char* table, long rows, const std::vector<Column>& columns, Backend backend) {
    std::string names, values;
    for (const auto& [name, value] : columns) {
        names += (names.empty() ? "" : ", ") + std::string(name);
        values += (values.empty() ? "" : ", ") + value;
    }
    // The SELECT list has no FROM yet; each back end's branch below appends the series that
    // supplies i.
    const std::string insert = "INSERT INTO " + std::string(table) + " (" + names + ") SELECT " + values;
    // The embedded database counts with a recursive sub-query; the server has a series function.
    const std::string sql =
        backend == Backend::Embedded
            ? "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n(rows) + ") " + insert +
                  " FROM n"
            : insert + " FROM generate_series(1, " + n(rows) + ") AS n(i)";
    // The recursive series always yields its seed row 1, while generate_series(1, 0) yields none,
    // so rows is expected to be at least 1. forMedia keeps every count at least 1.
    return {table, rows, sql};
}

}  // namespace

// For 100,000 media and depth 1,000, this gives 200,000 sides, 1,000,000 volumes, 10,000,000
// chunks, 1,000,000 deleted files, 10,000 mount paths and 10,000 drives with 10,000,000 state rows
// each, 100,000 jobs, 200,000 reservations, 1,000 stores, 100,000 snapshots and 1,000 hosts. The
// floors of 1 keep small sites from dividing or taking a modulus by zero.
SiteSize SiteSize::forMedia(long media, long stateHistoryDepth) {
    SiteSize site;
    site.media = std::max(1L, media);
    site.sides = 2 * site.media;
    site.volumes = 5 * site.sides;
    site.chunks = 10 * site.volumes;
    site.deletedFiles = site.volumes;
    site.mountPaths = std::max(1L, site.volumes / 100);
    site.stateHistoryDepth = std::max(2L, stateHistoryDepth);
    site.mountPathStates = site.stateHistoryDepth * site.mountPaths;
    site.drives = site.mountPaths;
    site.driveStates = site.stateHistoryDepth * site.drives;
    site.jobs = site.media;
    site.reservations = 2 * site.jobs;
    site.stores = std::max(1L, site.deletedFiles / 1000);
    site.snapshots = site.jobs;
    site.hosts = std::max(1L, site.snapshots / 100);
    site.alerts = site.jobs;
    return site;
}

// reservations counts twice, for MMResource and MMResourceToJob, and each store adds its own row
// plus kPartitionsPerStore sub-stores. With media 1 and depth 2, the total is
// 1+2+10+100+10+2+2+1+4+5+1+1 = 139.
long SiteSize::totalRows() const {
    return media + sides + volumes + chunks + deletedFiles + mountPathStates + driveStates + jobs + 2 * reservations +
           stores * (1 + kPartitionsPerStore) + snapshots + alerts;
}

// Lists the same fourteen tables, in the same order, as fillStatements writes, so a table added to
// one must be added to the other.
std::vector<std::string> filledTables() {
    return {"MMMedia",   "MMMediaSide", "MMVolume",        "archChunk",      "MMDeletedAF",
            "MMMountPathStateHistory",  "MMDriveStateHistory", "JMJobInfo", "MMResource",
            "MMResourceToJob",          "IdxSIDBStore",   "IdxSIDBSubStore", "SMSnapShot", "NTDetectedAlerts"};
}

std::vector<TableFill> fillStatements(const SiteSize& s, Backend backend) {
    // The tarrovin id as SQL text, stamped on chunks, deleted files, jobs, stores, sub-stores and
    // snapshots.
    const std::string own = n(kOwnTarrovin);
    // A base second count; numeric time columns add i to it, so each row's time differs.
    const std::string epoch = "1700000000";
    std::vector<TableFill> fills;
    // UniqueId 'MEDIA' || i is the key that the media lookup rebuilds from a picked id.
    fills.push_back(fill("MMMedia", s.media,
                         {{"MediaId", "i"},
                          {"UniqueId", "'MEDIA' || i"},
                          {"BarCode", "'BC' || i"},
                          {"MediaTypeId", "1"},
                          {"CreationTime", epoch + " + i"},
                          {"LibraryId", spread(10)},
                          {"MediaLocation", "1"},
                          {"MediaFlags", "0"},
                          {"Attributes", "0"},
                          {"IsAged", "0"},
                          {"IsInMediaGroup", "1"}},
                         backend));
    // (i + 1) / 2 pairs the sides: sides 1 and 2 name media 1, and sides 3 and 4 name media 2. Odd
    // sides are 'A' and even sides are 'B'.
    fills.push_back(fill("MMMediaSide", s.sides,
                         {{"MediaSideId", "i"},
                          {"MediaId", "(i + 1) / 2"},
                          {"SideName", "CASE WHEN i % 2 = 1 THEN 'A' ELSE 'B' END"},
                          {"MediaSideFlags", "0"},
                          {"TotalSpaceMB", "1000000"},
                          {"FreeBytesMB", "500000"},
                          {"IsOMLValid", "1"},
                          {"isErasable", "0"}},
                         backend));
    // (i + 4) / 5 puts volumes 1..5 on side 1 and 6..10 on side 2. Halving that side, rounded up,
    // gives the media, so volume 11 is on side 3 and media 2.
    fills.push_back(fill("MMVolume", s.volumes,
                         {{"VolumeId", "i"},
                          {"VolumeName", "'V' || i"},
                          {"CreationTime", epoch + " + i"},
                          {"VolumeFlags", "1"},
                          {"RecordingFormatId", "1"},
                          {"VolumeState", "0"},
                          {"MediaSideId", "(i + 4) / 5"},
                          {"MediaId", "((i + 4) / 5 + 1) / 2"},
                          {"Attributes", "0"},
                          {"MediaGroupId", "1 + (i - 1) / 1000"},
                          {"SIDBStoreId", spread(s.stores)},
                          {"CurrMountPathId", spread(s.mountPaths)}},
                         backend));
    // (i + 9) / 10 gives each volume ten chunks, numbered 1..10 by fileMarkerNo. i / 100 makes
    // every hundred chunks share a second, and sizes cycle through 1 to 64 MiB.
    fills.push_back(fill("archChunk", s.chunks,
                         {{"id", "i"},
                          {"tarrovinId", own},
                          {"volumeId", "(i + 9) / 10"},
                          {"fileMarkerNo", "1 + (i - 1) % 10"},
                          {"createTime", epoch + " + i / 100"},
                          {"version", "1"},
                          {"physicalSize", "1048576 * (1 + i % 64)"},
                          {"logicalSize", "1048576 * (1 + i % 64)"},
                          {"writeTime", epoch + " + i / 100"},
                          {"flags", "0"},
                          {"agedBy", "0"},
                          {"origTRId", "0"}},
                         backend));
    // With deletedFiles equal to volumes, as forMedia sets, row i names volume i and chunk 10 * i,
    // the last of that volume's chunks 10i - 9..10i.
    fills.push_back(fill("MMDeletedAF", s.deletedFiles,
                         {{"archFileId", "i"},
                          {"VolumeId", "1 + (i - 1) % " + n(s.volumes)},
                          {"Status", "0"},
                          {"Retry", "0"},
                          {"copyId", spread(100)},
                          {"ArchChunkId", "10 * i"},
                          {"MountPathId", spread(s.mountPaths)},
                          {"SIDBStoreId", spread(s.stores)},
                          {"TarrovinId", own},
                          {"DeletedTime", epoch + " + i"},
                          {"FailureErrorCode", "0"},
                          {"subStoreBitField", "0"},
                          {"sidbPruningFlag", "0"},
                          {"chunkTarrovinId", own}},
                         backend));
    // The state histories, one mount path (drive) after the other: its rows a minute apart, the
    // state of its row r (0, 1, …) r % 2, its last two rows in one second. (Written in time order
    // across the subjects, each row would land on another page of the index, a fill many times as
    // long at the full size for the same one-row reads.)
    const std::string depth = n(s.stateHistoryDepth);
    // Groups rows by history: with depth 4, rows 1-4 belong to subject 1 and rows 5-8 to subject
    // 2.
    const std::string subject = "1 + (i - 1) / " + depth;
    // The row's place, 0..depth - 1, in its subject's history; its parity is the stored state.
    const std::string round = "((i - 1) % " + depth + ")";
    // Depth is at least 2, so tied is never negative.
    const std::string tied = n(s.stateHistoryDepth - 2);
    // Each row sits 60 * min(round, tied) seconds after a fixed base. With depth 4, rounds 0-3 get
    // offsets 0, 60, 120 and 120, with states 0, 1, 0 and 1. The last row, state 1, equals
    // newestState() = (4 - 1) % 2.
    const std::string stateTime =
        timeAt("1600000000 + 60 * CASE WHEN " + round + " < " + tied + " THEN " + round + " ELSE " + tied + " END",
               backend);
    // Each mount path uses its own number as MediaId. Its ClientId cycles over hosts by subject,
    // which is the formula the mount-path lookup rebuilds.
    fills.push_back(fill("MMMountPathStateHistory", s.mountPathStates,
                         {{"MediaId", subject},
                          {"ClientId", "1 + ((i - 1) / " + depth + ") % " + n(s.hosts)},
                          {"MountPathId", subject},
                          {"State", round + " % 2"},
                          {"StateChangeTime", stateTime},
                          {"Reason", "0"}},
                         backend));
    // A drive's rows are for every host (ClientId 0), the history that its state updates read.
    fills.push_back(fill("MMDriveStateHistory", s.driveStates,
                         {{"DriveId", subject},
                          {"ClientId", "0"},
                          {"State", round + " % 2"},
                          {"StateChangeTime", stateTime},
                          {"Reason", "0"}},
                         backend));
    // One job per media, keyed 1..jobs; opType and state cycle over 20 and 6 values.
    fills.push_back(fill("JMJobInfo", s.jobs,
                         {{"jobId", "i"},
                          {"tarrovinId", own},
                          {"opType", spread(20)},
                          {"state", spread(6)},
                          {"jobStartTime", epoch + " + i"},
                          {"displayState", "0"}},
                         backend));
    // Every foreign key cycles round robin over its parent count, so each reservation names an
    // existing volume, media, drive and host.
    fills.push_back(fill("MMResource", s.reservations,
                         {{"ReservationId", "i"},
                          {"CopyId", spread(100)},
                          {"VolumeId", spread(s.volumes)},
                          {"MediaId", spread(s.media)},
                          {"DriveId", spread(s.drives)},
                          {"ClientId", spread(s.hosts)},
                          {"ReservationType", "1 + i % 2"},
                          {"ReservationTime", epoch + " + i"},
                          {"Priority", "5"},
                          {"PreEmptable", "1"},
                          {"HasJobInterrupted", "0"},
                          {"IntrJobId_h", "0"},
                          {"IntrJobId_l", "0"},
                          {"Released", "0"},
                          {"ReleaseTime", "0"}},
                         backend));
    // Job j holds reservations 2j - 1 and 2j.
    fills.push_back(fill("MMResourceToJob", s.reservations,
                         {{"ReservationId", "i"},
                          {"JobId_h", "0"},
                          {"JobId_l", "(i + 1) / 2"},
                          {"Priority", "5"},
                          {"PreEmptable", "1"},
                          {"InUse", "1"},
                          {"ReserveBitMask", "1"},
                          {"ReleaseTime", "0"},
                          {"ReservationType", "1 + i % 2"},
                          {"RCID", "i"},
                          {"PrimaryRCID", "i"},
                          {"ClientTokenId", "0"}},
                         backend));
    // SubStoreCount must stay equal to the number of sub-store rows that the next fill writes per
    // store.
    fills.push_back(fill("IdxSIDBStore", s.stores,
                         {{"SIDBStoreId", "i"},
                          {"SIDBStoreName", "'store ' || i"},
                          {"SIDBStoreAliasName", "''"},
                          {"TarrovinId", own},
                          {"ClientId", spread(s.hosts)},
                          {"flags", "0"},
                          {"Status", "0"},
                          {"Version", "1"},
                          {"CreatedTime", epoch},
                          {"SubStoreCount", n(kPartitionsPerStore)}},
                         backend));
    // Both formulas are built from kPartitionsPerStore. With 4, sub-stores 1..4 name store 1 with
    // GroupNumber 0..3, and sub-store 5 starts store 2.
    fills.push_back(fill("IdxSIDBSubStore", s.stores * kPartitionsPerStore,
                         {{"SIDBStoreId", "(i + " + n(kPartitionsPerStore - 1) + ") / " + n(kPartitionsPerStore)},
                          {"SubStoreId", "i"},
                          {"tarrovinId", own},
                          {"GroupNumber", "(i - 1) % " + n(kPartitionsPerStore)},
                          {"ClientId", spread(s.hosts)},
                          {"flags", "0"},
                          {"Status", "0"},
                          {"Version", "1"},
                          {"CreatedTime", epoch}},
                         backend));
    // SourceClientId cycles over hosts, and ArchFileId and JobId equal i, which the snapshot
    // lookups rely on.
    fills.push_back(fill("SMSnapShot", s.snapshots,
                         {{"SnapShotId", "i"},
                          {"ExternalSnapId", "'SNAP' || i"},
                          {"SnapShotEngineId", spread(10)},
                          {"SourceClientId", spread(s.hosts)},
                          {"MountHostId", "0"},
                          {"ControlHostId", spread(s.hosts)},
                          {"SnapShotType", spread(3)},
                          {"isActive", "1"},
                          {"ArchFileId", "i"},
                          {"TarrovinId", own},
                          {"JobId", "i"},
                          {"CopyId", spread(100)},
                          {"SnapShotFlags", "0"},
                          {"MountStatus", "0"}},
                         backend));
    // Alerts of 40 types other than the copy alerts (type 2) that the copy senders clear.
    fills.push_back(fill("NTDetectedAlerts", s.alerts,
                         {{"eventId", "i"},
                          {"criteria", "100 + i % 7"},
                          {"alertType", "3 + i % 40"},
                          {"category", "1"},
                          {"status", "0"},
                          {"processStat", "0"},
                          {"occurTime", timeAt(epoch + " + i", backend)},
                          {"entityId", "'Copy|' || (1 + i % 100)"}},
                         backend));
    // Returned in the same table order as filledTables.
    return fills;
}

}  // namespace bench::scale
