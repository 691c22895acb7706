// How the demo prints each call, and which failures end it.
#include <cstdio>
#include <string>

#include "MediaManager/DBInterface/MMBaseDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/ReturnCodes.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

std::string& environmentFailure() {
    static std::string first;
    return first;
}

// Whether a failed call failed on the database or the machine. The walk's expected answers
// carry no database code, or 100, 101, a refused value (1207, 1208) or one of the object's own
// statuses; a lock time-out or conflict cannot happen in a walk of one thread unless another
// process holds the database.
bool failedOnEnvironment(const MMBaseDB& object) {
    if (object.getErrorCode() == MM_STATUS_LOCK_FAILED) return true;
    const int code = object.getDBError();
    return code == db::kLockTimeout || code == db::kDeadlock || code == db::kNotOpen || code == db::kMisuse ||
           code == db::kConnectionFailed || code == db::kServerError ||
           (code > db::kDatabaseErrorBase && code < db::kTextCut);
}

}  // namespace

void demoStep(const char* what, int answer, const MMBaseDB& object) {
    std::printf("  %-60s -> %2d", what, answer);
    if (answer != 0) std::printf("  status %d, database code %d", object.getErrorCode(), object.getDBError());
    std::printf("\n");
    if (answer == 0 || !failedOnEnvironment(object)) return;
    const char* text = object.getLastErrorText();
    std::printf("      %s\n", text != nullptr && *text != '\0' ? text : "(no error text)");
    if (environmentFailure().empty())
        environmentFailure() = std::string(what) + ": status " + std::to_string(object.getErrorCode()) +
                               ", database code " + std::to_string(object.getDBError()) + ": " +
                               (text != nullptr ? text : "");
}

std::string takeEnvironmentFailure() {
    std::string failure;
    failure.swap(environmentFailure());
    return failure;
}

}  // namespace mmdb::tool
