// The counter step of the ZTCounter binding.
#include "Db/Tbl/ZTCounter.h"

#include "Platform/DB/Counters.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/ReturnCodes.h"

long long mmdb::rowmodel::BindingExtras<ZTCounter>::nextCount(int* rc, const char* name) {
    // The draw is an update of the counter row, so the failure seam treats it as one.
    int code = mmdb::db::injectedFailure("ZTCounter", mmdb::db::Op::Update);
    long long value = -1;
    if (code == 0) code = mmdb::db::nextCounterValue(name, value);
    if (rc != nullptr) *rc = code;
    return code == 0 ? value : -1;
}

long long mmdb::rowmodel::BindingExtras<ZTCounter>::nextCountUnlessLocked(int* rc, const char* name,
                                                                        const char* lockName) {
    // The failure seam sees a draw only where it runs: on the embedded database the caller takes
    // the lock and draws with nextCount, one draw either way.
    int code = mmdb::db::drawsCheckNamedLocks() ? mmdb::db::injectedFailure("ZTCounter", mmdb::db::Op::Update)
                                                : mmdb::db::kNoData;
    long long value = -1;
    if (code == 0) code = mmdb::db::nextCounterValueUnlessLocked(name, lockName, value);
    if (rc != nullptr) *rc = code;
    return code == 0 ? value : -1;
}

long long mmdb::rowmodel::BindingExtras<ZTCounter>::restartCount(int* rc, const char* name, long long limit) {
    // The restart stands for a delete of the counter row (at isolation type 4, as a row delete
    // of the binding) and a draw: the failure seam sees the delete and can fail either.
    mmdb::db::noteStatement("ZTCounter", mmdb::db::Op::Delete, 4);
    int code = mmdb::db::injectedFailure("ZTCounter", mmdb::db::Op::Delete);
    if (code == 0) code = mmdb::db::injectedFailure("ZTCounter", mmdb::db::Op::Update);
    long long value = -1;
    if (code == 0) code = mmdb::db::restartCounterValue(name, limit, value);
    if (rc != nullptr) *rc = code;
    return code == 0 ? value : -1;
}
