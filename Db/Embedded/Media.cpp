// The media procedures of the embedded database.
//
// MMS2GetMediaListByMediaGroup(group, 0, 0, 0): one row per media with a volume in the media
// group (MMVolume.MediaGroupId), in MediaId order, with the names of its library, spare pool,
// export location and last-written library ("" when none), its slot and drive (0 when none),
// its number of volumes in the group as the usage counter, the group, stream 0, and its aged
// and in-group marks. The second to fourth inputs are not used.
// MMS2GetContainerDetails(container): the container's Capacity, the number of media naming it,
// its Flag and MediaType; no row for an unknown container.

#include <string>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::embedded {
namespace {

db::ProcedureResult mediaListByMediaGroup(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const db::SqlValue group = call.input(0);
    result.rc = call.query(
        "SELECT M.MediaId, M.UniqueId, M.BarCode, M.MediaTypeId, M.CreationTime, M.NumberOfReUses, "
        "M.LastRestoreTime, M.LastBackupTime, M.LibraryId, COALESCE(L.AliasName, ''), M.SpareGroupId, "
        "COALESCE(SG.SpareGroupName, ''), M.LastExportTime, M.MediaLocation, COALESCE(EL.ExportLocation, ''), "
        "M.ExternalGUID, M.MediaFlags, M.IsOMLWritten, M.MediaStatusReason, M.ExportLocationId, "
        "COALESCE((SELECT S.SlotId FROM MMSlot S WHERE S.MediaId = M.MediaId LIMIT 1), 0), "
        "COALESCE((SELECT D.DriveId FROM MMDrive D WHERE D.MediaId = M.MediaId LIMIT 1), 0), "
        "M.LastWriteLibraryId, COALESCE(LW.AliasName, ''), M.Attributes, M.Attributes, M.ContainerId, "
        "M.OverWriteJobId, M.origTRtarrovinID, M.origTRmediaID, "
        "(SELECT COUNT(*) FROM MMVolume V WHERE V.MediaId = M.MediaId AND V.MediaGroupId = ?), ?, 0, M.IsAged, "
        "M.IsInMediaGroup "
        "FROM MMMedia M LEFT JOIN MMLibrary L ON L.LibraryId = M.LibraryId "
        "LEFT JOIN MMSpareGroup SG ON SG.SpareGroupId = M.SpareGroupId "
        "LEFT JOIN MMExportLocation EL ON EL.ExportLocationId = M.ExportLocationId "
        "LEFT JOIN MMLibrary LW ON LW.LibraryId = M.LastWriteLibraryId "
        "WHERE M.MediaId IN (SELECT MediaId FROM MMVolume WHERE MediaGroupId = ?) ORDER BY M.MediaId",
        {group, group, group}, result.rows);
    return result;
}

db::ProcedureResult containerDetails(db::ProcedureCall& call) {
    db::ProcedureResult result;
    result.rc = call.query(
        "SELECT C.Capacity, (SELECT COUNT(*) FROM MMMedia M WHERE M.ContainerId = C.ContainerId), C.Flag, "
        "C.MediaType FROM MMContainer C WHERE C.ContainerId = ?",
        {call.input(0)}, result.rows);
    return result;
}

void install() {
    db::registerProcedure("MMS2GetMediaListByMediaGroup", mediaListByMediaGroup);
    db::registerProcedure("MMS2GetContainerDetails", containerDetails);
}

}  // namespace
}  // namespace mmdb::embedded

MMDB_EMBEDDED_PROCEDURES(mmdb::embedded::install)
