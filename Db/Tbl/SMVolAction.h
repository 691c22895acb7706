#pragma once

// Operations that jobs run on snapshot volumes through a host: one row per operation, with its
// type, request, status, start and change times (64-bit), the process and thread that run it,
// a response code and a check count.

#include "Db/RowModel/RowDeclare.h"

#define SMVolAction_COLUMNS(C) \
    C(SMVolActionId, i, 0)     \
    C(SMVolumeId, i, 0)        \
    C(JobId, i, 0)             \
    C(TarrovinId, i, 0)        \
    C(HostId, i, 0)            \
    C(SnapOpType, i, 0)        \
    C(RequestId, i, 0)         \
    C(ActionStatus, i, 0)      \
    C(StartTime, x, 0)         \
    C(ZKMAProcessId, b, 0)     \
    C(ZKMAThreadId, b, 0)      \
    C(ResponseCode, i, 0)      \
    C(CheckCount, i, 0)        \
    C(ModifyTime, x, 0)
#define SMVolAction_KEYS(K) K(SMVolActionId)
#define SMVolAction_FOREIGN_KEYS(F) F(SMVolume, SMVolumeId, SMVolumeId)
#define SMVolAction_INDEXES(I) I(JobId) I(HostId) I(SMVolumeId)

MMDB_TABLE(SMVolAction, "SMVolAction", 0, "SMVolActionId", "1.5.74.1",
           "i|i|i|i|i|i|i|i|x|b|b|i|i|x|");
