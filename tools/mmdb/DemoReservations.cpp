// Demo step: two jobs reserve a drive and a volume (holder numbers drawn, the DM bit inherited,
// priority settled), the pre-emption candidates of the drive pool are listed, the first job
// releases its bits one by one, the time-out sweep cleans up, and Dump writes both tables.
#include <cstdio>

#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMResourceToJobDB.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// A tape in a drive of drive pool 8841 (master pool 8851): the rows other subsystems' writers keep.
int addReservationSurroundings() {
    const char* statements[] = {
        "INSERT INTO MMMedia (MediaId, MediaTypeId, BarCode) VALUES (8801, 7, 'RSV001')",
        "INSERT INTO MMDrivePool (DrivePoolId, MasterPoolId, CopyManagerCtrlId) VALUES (8841, 8851, 0)",
        "INSERT INTO MMDrive (DriveId, AliasName) VALUES (8831, 'demo-drive')",
    };
    // Stops at the first failing insert; the step then ends with 1 before any reservation call.
    for (const char* statement : statements)
        if (db::executeSql(statement) != 0) return -1;
    return 0;
}

void printHolders(MMResourceToJobDB& holders, int reservationId) {
    MMResourceToJob_t* list = nullptr;
    int count = 0;
    // Prints nothing when the holders cannot be read.
    if (holders.getListByResId(reservationId, list, count, nullptr) != 0) return;
    for (int i = 0; i < count; ++i)
        std::printf("      holder RCID %d: job %d, bits %d, priority %d\n", list[i].RCID, list[i].JobId_l,
                    list[i].ReserveBitMask, list[i].Priority);
    holders.DeleteList(list, __FILE__, __LINE__);
}

int reservationsStep() {
    if (addReservationSurroundings() != 0) return 1;
    MMDebug logger;
    MMResourceDB reservations(logger);
    MMResourceToJobDB holders(logger);

    MMResource_t reservation;
    reservation.VolumeId = 8811;
    reservation.MediaId = 8801;
    reservation.DriveId = 8831;
    // Drive pool 8841 and master pool 8851 match the MMDrivePool row inserted above, and the
    // pre-emption listing below searches that pool.
    reservation.DrivePoolId = 8841;
    reservation.MasterPoolId = 8851;
    MMResourceToJob_t first;
    first.JobId_l = 8801;
    first.Priority = 6;
    first.PreEmptable = 1;
    // The first job holds two bits, the drive and DM; the second job below holds the drive bit
    // alone.
    first.ReserveBitMask = RSV_BIT_DRIVE | RSV_BIT_DM;
    first.ReservationType = RESERVATION_TYPE_WRITE;
    bool copyManager = true;
    int reservationId = 0;
    int firstRcid = 0;
    // This overload creates the reservation from its record and answers both the reservation id
    // and the holder's RCID. The second job joins by that id through the other overload.
    demoStep("job 8801 reserves the drive and the volume",
             holders.reserveForJob(reservation, first, false, copyManager, reservationId, firstRcid, nullptr), holders);

    MMResourceToJob_t second;
    second.JobId_l = 8802;
    second.Priority = 3;
    second.PreEmptable = 1;
    second.ReserveBitMask = RSV_BIT_DRIVE;
    second.ReservationType = RESERVATION_TYPE_WRITE;
    int secondRcid = 0;
    demoStep("job 8802 joins the reservation", holders.reserveForJob(reservationId, second, false, secondRcid, nullptr),
             holders);
    printHolders(holders, reservationId);
    // getInfo overwrites reservation, so the priority printed is the one stored after both jobs,
    // with priorities 6 and 3, have joined.
    reservations.getInfo(reservationId, reservation, nullptr);
    std::printf("      reservation %d now has priority %d\n", reservationId, reservation.Priority);

    MMResource_t* candidates = nullptr;
    int count = 0;
    // count starts at 0 and candidates starts as null, so nothing is printed if the call leaves
    // them untouched.
    demoStep("list what a priority-1 job may pre-empt in drive pool 8841",
             reservations.getInterruptibleListByDrivePool(8841, 1, candidates, count, nullptr), reservations);
    for (int i = 0; i < count; ++i)
        std::printf("      candidate reservation %d (priority %d)\n", candidates[i].ReservationId, candidates[i].Priority);
    reservations.DeleteList(candidates, __FILE__, __LINE__);

    // The DM bit goes first and the drive bit next. Printing the holders after each release shows
    // the first job's mask shrink one bit at a time.
    demoStep("job 8801 gives up its DM bit", holders.releaseByRCID(firstRcid, 8801, true, RSV_BIT_DM, false, nullptr),
             holders);
    printHolders(holders, reservationId);
    demoStep("job 8801 gives up its drive bit",
             holders.releaseByRCID(firstRcid, 8801, true, RSV_BIT_DRIVE, false, nullptr), holders);
    printHolders(holders, reservationId);

    // Dump writes the reservation and holder tables to the debug log, not to standard output.
    reservations.Dump();
    std::printf("      both tables written to the debug log\n");
    // Job 8802 has ended (it has no job row): the sweep releases its holding and the reservation.
    MMResourceToJob_t* swept = nullptr;
    // count is reused here and now receives the number of swept holdings.
    demoStep("sweep timed-out holdings (time-out 600 s)", holders.releaseAllTimedOut(600, swept, count, nullptr),
             holders);
    std::printf("      %d holding(s) released\n", count);
    holders.DeleteList(swept, __FILE__, __LINE__);
    // present starts true, so a check that fails without writing it reports the reservation as
    // still there.
    bool present = true;
    reservations.isReservationPresent(reservationId, present, nullptr);
    std::printf("      reservation %d %s\n", reservationId, present ? "is still there" : "is gone");
    // Answers 0 whatever the calls answered.
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(115, "Reservations, job holders and their release", mmdb::tool::reservationsStep);
