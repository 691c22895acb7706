/*
 * Builds the bench's list of timed operations. Each entry pairs a label with a lambda that calls
 * the data-access layer and checks the answer against the row layout that fillStatements writes.
 * The constructor makes one Access, which holds a logger and one object per data-access class.
 * Every lambda captures that Access by reference, so the lambdas can be used only while the owning
 * ScaleOperations is alive. Each lambda passes its run number to pick to choose a key among the
 * site's rows. List calls go through listed, which checks the row count and frees the list.
 */
#include "ScaleOperations.h"

#include <string>

#include "MediaManager/DBInterface/IDXSIDBSubStoreDB.h"
#include "MediaManager/DBInterface/MMAlertsDB.h"
#include "MediaManager/DBInterface/MMDeletedAFDB.h"
#include "MediaManager/DBInterface/MMDriveStateHistoryDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaSideDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMMountPathStateHistoryDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMResourceToJobDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "MediaManager/DBInterface/SMSnapShotDB.h"
#include "Platform/Log/MMDebug.h"

namespace bench::scale {

// Adds run * 7919 to a start in the middle of the range and wraps it into 1..count, so successive
// runs land on keys far apart. With count = 10, run 0 gives 1 + 5 % 10 = 6, and run 3 gives 1 +
// 23762 % 10 = 3. count must be at least 1, which forMedia guarantees for every count it sets.
long pick(long count, int run) { return 1 + (count / 2 + static_cast<long>(run) * 7919) % count; }

// Members are built in declaration order, so logger exists before any data-access object that is
// constructed with it.
struct ScaleOperations::Access {
    MMDebug logger;
    MMVolumeDB volumes{logger};
    MMMediaDB media{logger};
    MMMediaSideDB sides{logger};
    MMMiscDB misc{logger};
    MMDeletedAFDB deletedFiles{logger};
    MMMountPathStateHistoryDB mountPathStates{logger};
    MMDriveStateHistoryDB driveStates{logger};
    MMResourceDB reservations{logger};
    MMResourceToJobDB holders{logger};
    IDXSIDBSubStoreDB partitions{logger};
    SMSnapShotDB snapshots{logger};
    MMAlertsDB alerts{logger};
};

namespace {

// A list call answered 0 with `expected` rows; the list is freed.
template <class Access, class Record, class Call>
bool listed(Access& access, long expected, Call&& call) {
    // The list starts null, so the free below runs only when the call actually handed back a list.
    Record* list = nullptr;
    int count = 0;
    // Both conditions are evaluated before the free, so the verdict is settled even when the call
    // failed after allocating.
    const bool right = call(list, count) == 0 && count == expected;
    // Frees the list on success and on a wrong count alike. The first template parameter is the
    // data-access class whose DeleteList releases the list, and Record must be given explicitly
    // because nothing deduces it.
    if (list != nullptr) access.DeleteList(list, __FILE__, __LINE__);
    return right;
}

}  // namespace

// access_ lives on the heap, so the address that the lambdas capture as `a` stays fixed for the
// object's whole life. Copying is deleted, which keeps that address unshared.
ScaleOperations::ScaleOperations() : access_(std::make_unique<Access>()) {
    Access& a = *access_;
    operations_ = {
        {"volume by key (MMVolumeDB::getInfo)",
         [&a](const SiteSize& s, int run) {
             MMVolume_t row;
             // The fill gives volumes the ids 1..volumes, so every picked id exists, and the check
             // confirms the row read back is that volume.
             const long id = pick(s.volumes, run);
             return a.volumes.getInfo(static_cast<int>(id), row, nullptr) == 0 && row.VolumeId == id;
         }},
        {"volume of a side (getVolumeInfoBySide)",
         [&a](const SiteSize& s, int run) {
             MMVolume_t row;
             // Volume i belongs to side (i + 4) / 5, so each side 1..sides has five volumes, and
             // any one of them must carry the side asked for.
             const long side = pick(s.sides, run);
             return a.volumes.getVolumeInfoBySide(static_cast<int>(side), row, nullptr) == 0 && row.MediaSideId == side;
         }},
        {"volume flags of a media (setVolumeFlagsByMediaId)",
         [&a](const SiteSize& s, int run) {
             // Even runs write VOLUME_FLAG_ACTIVE and odd runs VOLUME_FLAG_FULL. This is a write,
             // and only its return code is checked.
             return a.volumes.setVolumeFlagsByMediaId(static_cast<int>(pick(s.media, run)),
                                                      run % 2 == 0 ? VOLUME_FLAG_ACTIVE : VOLUME_FLAG_FULL,
                                                      nullptr) == 0;
         }},
        {"media by unique id (MMMediaDB::getInfo)",
         [&a](const SiteSize& s, int run) {
             MMMedia_t row;
             const long id = pick(s.media, run);
             // The fill stores UniqueId as 'MEDIA' || i, so id 42 is looked up as "MEDIA42". The
             // temporary string lives until the end of the full expression, which covers the
             // getInfo call.
             return a.media.getInfo(("MEDIA" + std::to_string(id)).c_str(), row, nullptr) == 0 && row.MediaId == id;
         }},
        {"sides of a media (MMMediaSideDB::getSides)",
         [&a](const SiteSize& s, int run) {
             // Side i names media (i + 1) / 2, so media m has exactly sides 2m - 1 and 2m.
             return listed<MMMediaSideDB, MMMediaSide_t>(a.sides, 2, [&](MMMediaSide_t*& list, int& count) {
                 return a.sides.getSides(static_cast<int>(pick(s.media, run)), list, count, nullptr);
             });
         }},
        {"chunks of a volume (isVolumeReferencedInChunk)",
         [&a](const SiteSize& s, int run) {
             bool referenced = false;
             // Chunk i names volume (i + 9) / 10, so every volume has ten chunks and the answer
             // must be true.
             return a.misc.isVolumeReferencedInChunk(static_cast<int>(pick(s.volumes, run)), referenced, nullptr) == 0 &&
                    referenced;
         }},
        {"chunks of a media (isMediaReferencedInChunk)",
         [&a](const SiteSize& s, int run) {
             bool referenced = false;
             // Every media has ten volumes, each with ten chunks, so any picked media must be
             // referenced.
             return a.misc.isMediaReferencedInChunk(static_cast<int>(pick(s.media, run)), referenced, nullptr) == 0 &&
                    referenced;
         }},
        {"deleted files of a store (MMDeletedAFDB)",
         [&a](const SiteSize& s, int run) {
             int count = 0;
             // Deleted-file rows spread over stores round robin, and forMedia keeps stores at
             // deletedFiles / 1000 or 1. Every store therefore has rows, and a count of zero means
             // a wrong fill.
             return a.deletedFiles.GetRowsInTableForSIDBStore(static_cast<int>(pick(s.stores, run)), count) == 0 &&
                    count > 0;
         }},
        // The newest state is the last inserted of the two rows of the newest second.
        {"newest mount-path state (isRowPresent)",
         [&a](const SiteSize& s, int run) {
             MMMountPathStateHistory_t row;
             const long path = pick(s.mountPaths, run);
             row.MountPathId = static_cast<int>(path);
             row.MediaId = static_cast<int>(path);
             // Rebuilds the fill's ClientId for this path: subject - 1 equals (i - 1) / depth
             // there, so the fill's 1 + ((i - 1) / depth) % hosts equals 1 + (path - 1) % hosts.
             row.ClientId = static_cast<int>(1 + (path - 1) % s.hosts);
             // The row carries the newest state so that presence proves the last-inserted row of
             // the newest second was found.
             row.State = s.newestState();
             bool present = false;
             return a.mountPathStates.isRowPresent(row, present) == 0 && present;
         }},
        {"newest drive state (isRowPresent)",
         [&a](const SiteSize& s, int run) {
             MMDriveStateHistory_t row;
             row.DriveId = static_cast<int>(pick(s.drives, run));
             row.State = s.newestState();
             bool present = false;
             return a.driveStates.isRowPresent(row, present) == 0 && present;
         }},
        {"drive state recorded (MMDriveStateHistoryDB::updateState)",
         [&a](const SiteSize& s, int run) {
             // A write: the newest row of the drive's history is read, and a changed state added.
             MMDriveStateHistory_t row;
             // 1 - newestState() is the opposite of the stored newest state (0 or 1), so the row
             // handed to updateState differs from the history's newest row.
             a.driveStates.setValues(row, static_cast<int>(pick(s.drives, run)), 1 - s.newestState(),
                                     DRIVE_OFFLINE_REASON_NONE);
             return a.driveStates.updateState(row) == 0;
         }},
        {"reservations of a job (MMResourceDB)",
         [&a](const SiteSize& s, int run) {
             return listed<MMResourceDB, MMResource_t>(a.reservations, 2, [&](MMResource_t*& list, int& count) {
                 // MMResourceToJob maps job j to reservations 2j - 1 and 2j, hence the expected
                 // two rows.
                 return a.reservations.getListByJobId(pick(s.jobs, run), list, count, nullptr);
             });
         }},
        {"holders of a job (MMResourceToJobDB)",
         [&a](const SiteSize& s, int run) {
             return listed<MMResourceToJobDB, MMResourceToJob_t>(a.holders, 2,
                                                                 [&](MMResourceToJob_t*& list, int& count) {
                 // One holder row per reservation, with JobId_l = (i + 1) / 2, gives two holders
                 // per job.
                 return a.holders.getListByJobId(pick(s.jobs, run), list, count, nullptr);
             });
         }},
        {"state of a job (MMMiscDB::getJobStatus)",
         [&a](const SiteSize& s, int run) {
             bool running = false;
             // Only the return code is checked; the running flag is not compared with anything.
             return a.misc.getJobStatus(pick(s.jobs, run), running) == 0;
         }},
        {"partitions of a store (IDXSIDBSubStoreDB)",
         [&a](const SiteSize& s, int run) {
             return listed<IDXSIDBSubStoreDB, IdxSIDBSubStore_t>(
                 a.partitions, kPartitionsPerStore, [&](IdxSIDBSubStore_t*& list, int& count) {
                     // Sub-store i belongs to store (i + kPartitionsPerStore - 1) /
                     // kPartitionsPerStore, so each store has kPartitionsPerStore rows.
                     return a.partitions.getListBySIDBStoreId(static_cast<int>(pick(s.stores, run)), 0, list, count,
                                                               nullptr);
                 });
         }},
        {"snapshots of a host (SMSnapShotDB)",
         [&a](const SiteSize& s, int run) {
             // Snapshots spread over hosts round robin, so the expected count is snapshots /
             // hosts. With 100,000 media, that is 100,000 snapshots over 1,000 hosts, or 100 each.
             return listed<SMSnapShotDB, SMSnapShot_t>(a.snapshots, s.snapshots / s.hosts,
                                                       [&](SMSnapShot_t*& list, int& count) {
                 return a.snapshots.getListBySourceClientId(static_cast<int>(pick(s.hosts, run)), list, count,
                                                            nullptr);
             });
         }},
        {"snapshot of an archive file (SMSnapShotDB)",
         [&a](const SiteSize& s, int run) {
             SMSnapShot_t row;
             const long file = pick(s.snapshots, run);
             // The fill sets ArchFileId = i, so ids 1..snapshots each name one snapshot.
             return a.snapshots.getInfoByArchFileId(static_cast<int>(file), row, nullptr) == 0 && row.ArchFileId == file;
         }},
        {"copy alerts by type (MMAlertsDB)",
         [&a](const SiteSize&, int) { return a.alerts.SendBackupCopyFallenBehindAlerts() == 0; }},
    };
}

// Defined here, where Access is complete, because unique_ptr<Access> must see the full type to
// delete it.
ScaleOperations::~ScaleOperations() = default;

}  // namespace bench::scale
