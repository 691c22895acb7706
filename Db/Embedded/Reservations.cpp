// The reservation procedures.
//
// MMGetReservationInfoList(job, a2, volume, a4, …, a8): the MMResource rows, all 33 columns in
//   table order, of the volume given as the third input (every row when it is -1), by
//   ReservationId. The other inputs select nothing here.

#include <string>

#include "Db/Embedded/BuiltIn.h"
#include "Db/Tbl/MMResource.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::embedded {
namespace {

std::string resourceColumns() {
    std::string columns;
#define MMRESOURCE_COLUMN_NAME(name, letter, width, ...) columns += (columns.empty() ? "" : ", ") + std::string(#name);
    MMResource_COLUMNS(MMRESOURCE_COLUMN_NAME)
#undef MMRESOURCE_COLUMN_NAME
    return columns;
}

db::ProcedureResult reservationInfoList(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const std::string select = "SELECT " + resourceColumns() + " FROM MMResource";
    if (db::asInt(call.input(2)) != -1)
        result.rc = call.query(select + " WHERE VolumeId = ? ORDER BY ReservationId", {call.input(2)}, result.rows);
    else
        result.rc = call.query(select + " ORDER BY ReservationId", {}, result.rows);
    return result;
}

void install() { db::registerProcedure("MMGetReservationInfoList", reservationInfoList); }

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
