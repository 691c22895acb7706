#pragma once

// Procedure that lists the pending actions of off-site media tracking, one row per action and
// media, with the initiator, the locations and the tracking policy.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetKQAlerts_COLUMNS(C)    \
    C(o_AlertAction, i, 0)            \
    C(o_Initiator, s, 256)            \
    C(o_ActionId, i, 0)               \
    C(o_MediaId, i, 0)                \
    C(o_SourceLoc, u, 1021)           \
    C(o_IntransitLoc, u, 1021)        \
    C(o_DestinationLoc, u, 1021)      \
    C(o_CurrentLoc, u, 1021)          \
    C(o_ContainerId, i, 0)            \
    C(o_PolicyId, i, 0)               \
    C(o_PolicyName, u, 1021)
#define MMS2GetKQAlerts_INPUTS(A) A(value, i)

MMDB_PROCEDURE(MMS2GetKQAlerts, "MMS2GetKQAlerts", "00010005027800020000",
               "i|s256|i|i|u1021|u1021|u1021|u1021|i|i|u1021|");
