#pragma once

// The reservation holder table: one row per job holding a reservation, numbered by its RCID
// (drawn from the holder counter, not by the database), with the bits of the reservation the
// holding still keeps and its release time.

#include "Db/RowModel/RowDeclare.h"

#define MMResourceToJob_COLUMNS(C) \
    C(ReservationId, i, 0)         \
    C(JobId_h, i, 0)               \
    C(JobId_l, i, 0)               \
    C(Priority, i, 0)              \
    C(PreEmptable, i, 0)           \
    C(InUse, i, 0)                 \
    C(ReserveBitMask, i, 0)        \
    C(ReleaseTime, i, 0)           \
    C(ReservationType, i, 0)       \
    C(RCID, i, 0)                  \
    C(PrimaryRCID, i, 0)           \
    C(ClientTokenId, i, 0)         \
    C(DestMediaGroupId, i, 0)      \
    C(LogicalReleased, i, 0)       \
    C(Flag, i, 0)                  \
    C(CIEngineCoreId, i, 0)        \
    C(AppClientId, i, 0)
#define MMResourceToJob_KEYS(K) K(RCID)
#define MMResourceToJob_FOREIGN_KEYS(F)         \
    F(MMResource, ReservationId, ReservationId) \
    F(MMMediaGroup, DestMediaGroupId, MediaGroupId)
#define MMResourceToJob_INDEXES(I) I(ReservationId) I(JobId_l) I(PrimaryRCID) I(ReleaseTime) I(ReserveBitMask) \
    I(Priority) I(InUse) I(PreEmptable)

MMDB_TABLE(MMResourceToJob, "MMResourceToJob", 0, "", "1.19.14.1", "i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|");
