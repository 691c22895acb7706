#pragma once

// Volume-snap maps: one row per link of a snapshot volume, a snap of it and a metadata row,
// with a group number, flags and group type.

#include "Db/RowModel/RowDeclare.h"

#define SMVolSnapMap_COLUMNS(C) \
    C(SMVolSnapMapId, i, 0)     \
    C(SMVolumeId, i, 0)         \
    C(SMSnapId, i, 0)           \
    C(MetaDataId, i, 0)         \
    C(GroupId, i, 0)            \
    C(PruneFlags, i, 0)         \
    C(OrigTRId, i, 0)           \
    C(GUID, s, 65)              \
    C(ReserveField1, i, 0)      \
    C(ReserveField2, i, 0)      \
    C(ReserveFieldStr, u, 1021) \
    C(Flags, b, 0)              \
    C(GroupType, b, 0)
#define SMVolSnapMap_KEYS(K) K(SMVolSnapMapId)
#define SMVolSnapMap_FOREIGN_KEYS(F)      \
    F(SMVolume, SMVolumeId, SMVolumeId)   \
    F(SMSnap, SMSnapId, SMSnapId)         \
    F(SMMetaData, MetaDataId, MetaDataId)
#define SMVolSnapMap_INDEXES(I) I(SMVolumeId) I(SMSnapId) I(MetaDataId) I(GroupId)

MMDB_TABLE(SMVolSnapMap, "SMVolSnapMap", 0, "SMVolSnapMapId", "1.11.12.3",
           "i|i|i|i|i|i|i|s65|i|i|u1021|b|b|");
