// The SQL functions of the embedded database that the system's SQL texts call (the dialect drops
// "dbo."). GetUTCDate() and NEWID() are the table layer's own.
//
// GetUnixTime(time): seconds since 1970 of a time text (UTC), NULL for NULL or a text that is no
// time, and a whole number as it is (already seconds); used as GetUnixTime(GetUTCDate()) for
// "now" on the database's clock.
// GetJobOption(jobId, option): the value of a job's option in JMJobOptions, NULL when the job has
// no such option. Values that are whole numbers come back as numbers, so "= 42" compares.
// MMS2Func_GetLANFreeDataPaths(copy, host, third, flag, fourth): the data paths of the copy whose
// data mover is the host and that are enabled (flag bit 4 of MMDataPath), column DataPathId.
// The embedded database has no LAN-free sessions of its own, so the third and fourth arguments
// and the flag do not narrow the choice further.

#include <chrono>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/TimeText.h"

namespace mmdb::embedded {
namespace {

db::SqlValue unixTime(const std::vector<db::SqlValue>& arguments) {
    if (arguments.empty() || db::isNull(arguments[0])) return std::monostate{};
    if (std::holds_alternative<std::int64_t>(arguments[0])) return arguments[0];
    tagTIMESTAMP_STRUCT stamp;
    if (!db::parseTimeText(db::asText(arguments[0]), stamp)) return std::monostate{};
    using namespace std::chrono;
    const sys_days day{year{stamp.year} / month{stamp.month} / std::chrono::day{stamp.day}};
    const auto seconds = day.time_since_epoch() + hours{stamp.hour} + minutes{stamp.minute} + std::chrono::seconds{stamp.second};
    return static_cast<std::int64_t>(duration_cast<std::chrono::seconds>(seconds).count());
}

void install() {
    db::registerFunction("GetUnixTime", 1, unixTime);
    db::registerFunctionSql("GetJobOption", 2, "SELECT value FROM JMJobOptions WHERE jobId = ?1 AND optionId = ?2");
    db::registerTableFunctionSql("MMS2Func_GetLANFreeDataPaths", {"DataPathId"}, 5,
                                 "SELECT DataPathId FROM MMDataPath WHERE CopyId = ?1 AND HostClientId = ?2 "
                                 "AND (Flag & 4) = 4 ORDER BY Priority");
}

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
