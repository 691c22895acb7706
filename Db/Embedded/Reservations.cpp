// The reservation procedures.
//
// MMGetReservationInfoList(job, a2, volume, a4, …, a8): the MMResource rows, all 33 columns in
//   table order, by ReservationId. The third input, when not -1, selects the reservations of that
//   volume; the job (the low half of a job id), when not -1, the reservations of which that job
//   holds a holder row (JobId_l). The other inputs are accepted and select nothing here.
// MMGetReservationJobInfoByRCId(job, rcid): one row joining the holder row of that RCID whose
//   JobId_l is the job with its reservation: the holder's columns after ReservationId (the job as
//   its low half), the reservation's after ReservationId (the interrupting job as its low half),
//   then the client's name and host name (APP_Client of the reservation's ClientId) and the
//   media's barcode (empty texts when absent). No row when the RCID is not the job's.
// ArchCopyGetActiveStreamOnDataSize(copy, n): the copy's active archStream rows (archGroupId,
//   archGroupCopyId, stream, mediaGroupId, isActive, lastUsedTime), smallest physicalDataSizeInGB
//   first, then by stream. The second input is accepted and selects nothing here.

#include <string>

#include "Db/Embedded/BuiltIn.h"
#include "Db/Tbl/MMResource.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::embedded {
namespace {

std::string reservationColumns(const char* prefix) {
    std::string columns;
#define MMRESOURCE_COLUMN_NAME(name, letter, width, ...) \
    columns += (columns.empty() ? "" : ", ") + std::string(prefix) + #name;
    MMResource_COLUMNS(MMRESOURCE_COLUMN_NAME)
#undef MMRESOURCE_COLUMN_NAME
    return columns;
}

db::ProcedureResult reservationInfoList(db::ProcedureCall& call) {
    db::ProcedureResult result;
    std::string sql = "SELECT " + reservationColumns("") + " FROM MMResource WHERE 1 = 1";
    std::vector<db::SqlValue> parameters;
    if (db::asInt(call.input(2)) != -1) {
        sql += " AND VolumeId = ?";
        parameters.push_back(call.input(2));
    }
    if (db::asInt(call.input(0)) != -1) {
        sql += " AND ReservationId IN (SELECT ReservationId FROM MMResourceToJob WHERE JobId_l = ?)";
        parameters.push_back(call.input(0));
    }
    result.rc = call.query(sql + " ORDER BY ReservationId", parameters, result.rows);
    return result;
}

constexpr const char* kReservationJobInfoSql =
    "SELECT J.ReservationId, J.JobId_l, J.Priority, J.PreEmptable, J.InUse, J.ReserveBitMask, J.ReleaseTime, "
    "J.ReservationType, J.RCID, J.PrimaryRCID, J.ClientTokenId, J.DestMediaGroupId, J.LogicalReleased, J.Flag, "
    "J.CIEngineCoreId, J.AppClientId, R.CopyId, R.StreamId, R.VolumeId, R.MediaId, R.DriveId, R.ClientId, "
    "R.DrivePoolId, R.MasterPoolId, R.MediaGroupId, R.IntrJobId_l, R.HasJobInterrupted, R.ReservationType, "
    "R.ReservationTime, R.Priority, R.PreEmptable, R.IsResDummy, R.Released, R.ResourceFlag, R.PrimaryResId, "
    "R.IntrResId, R.LogicalRelease, R.DoNotInterrupt, R.LibraryId, R.LibraryTypeId, R.SpareGroupId, R.MountPathId, "
    "R.DriveInUseByDM, R.ScheduleRunId, R.NoOtherSchedule, R.ReleaseTime, R.Flag, "
    "COALESCE((SELECT C.name FROM APP_Client C WHERE C.id = R.ClientId), ''), "
    "COALESCE((SELECT C.net_hostname FROM APP_Client C WHERE C.id = R.ClientId), ''), "
    "COALESCE((SELECT M.BarCode FROM MMMedia M WHERE M.MediaId = R.MediaId), '') "
    "FROM MMResourceToJob J JOIN MMResource R ON R.ReservationId = J.ReservationId "
    "WHERE J.JobId_l = ?1 AND J.RCID = ?2";

constexpr const char* kActiveStreamsOnDataSizeSql =
    "SELECT archGroupId, archGroupCopyId, stream, mediaGroupId, isActive, lastUsedTime FROM archStream "
    "WHERE archGroupCopyId = ?1 AND isActive = 1 ORDER BY physicalDataSizeInGB, stream";

void install() {
    db::registerProcedure("MMGetReservationInfoList", reservationInfoList);
    db::registerProcedureSql("ArchCopyGetActiveStreamOnDataSize", kActiveStreamsOnDataSizeSql);
    db::registerProcedureSql("MMGetReservationJobInfoByRCId", kReservationJobInfoSql);
}

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
