#pragma once

// Off-site media tracking actions: one row per action of a tracking policy and job, with its
// source, in-transit and destination locations, container, spare pool, recall details, type,
// state and times. The job id is split into its high and low halves.

#include "Db/RowModel/RowDeclare.h"

#define KQAction_COLUMNS(C)      \
    C(ActionId, i, 0)            \
    C(PolicyId, i, 0)            \
    C(JobId_h, i, 0)             \
    C(JobId_l, i, 0)             \
    C(JobType, i, 0)             \
    C(UserId, i, 0)              \
    C(Flag, i, 0)                \
    C(InTransitId, i, 0)         \
    C(SourceId, i, 0)            \
    C(DestinationId, i, 0)       \
    C(StartTime, t, 0)           \
    C(ContainerId, i, 0)         \
    C(ActionType, i, 0)          \
    C(ActionState, i, 0)         \
    C(ActionQuitTime, i, 0)      \
    C(SpareGroupId, i, 0)        \
    C(RecallExpireTime, i, 0)    \
    C(RecallReason, u, 1025)     \
    C(ContainerPattern, u, 1025) \
    C(ContainerCapacity, i, 0)   \
    C(ActionStartTime, i, 0)
#define KQAction_KEYS(K) K(ActionId)
#define KQAction_FOREIGN_KEYS(F)             \
    F(KQLocation, InTransitId, LocationId)   \
    F(KQLocation, SourceId, LocationId)      \
    F(KQLocation, DestinationId, LocationId)
#define KQAction_INDEXES(I) I(PolicyId)

MMDB_TABLE(KQAction, "KQAction", 0, "ActionId", "1.12.290.2",
           "i|i|i|i|i|i|i|i|i|i|t|i|i|i|i|i|i|u1025|u1025|i|i|");
