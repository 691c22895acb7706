#pragma once

// Mount maps: one row per mount of a volume-snap map, tying the map and its volume, snap and
// metadata to the volume's mount, the snap's mount and the mount's metadata.

#include "Db/RowModel/RowDeclare.h"

#define SMMountMap_COLUMNS(C)   \
    C(SMMountMapId, i, 0)       \
    C(SMVolSnapMapId, i, 0)     \
    C(SMVolumeId, i, 0)         \
    C(SMMountVolumeId, i, 0)    \
    C(SMSnapId, i, 0)           \
    C(SMMountSnapId, i, 0)      \
    C(MetaDataId, i, 0)         \
    C(MountMetaDataId, i, 0)    \
    C(GroupId, i, 0)            \
    C(PruneFlags, i, 0)         \
    C(OrigTRId, i, 0)           \
    C(GUID, s, 65)              \
    C(ReserveField1, i, 0)      \
    C(ReserveField2, i, 0)      \
    C(ReserveFieldStr, u, 1021) \
    C(Flags, b, 0)
#define SMMountMap_KEYS(K) K(SMMountMapId)
// The map's and the mount's metadata are both held under SMMetaData in the foreign-key map.
#define SMMountMap_FOREIGN_KEYS(F)                            \
    F(SMVolSnapMap, SMVolSnapMapId, SMVolSnapMapId)           \
    F(SMVolume, SMVolumeId, SMVolumeId)                       \
    F(SMSnap, SMSnapId, SMSnapId)                             \
    F(SMMetaData, MetaDataId, MetaDataId)                     \
    F(SMMetaData, MountMetaDataId, MetaDataId, with_previous) \
    F(SMMountVolume, SMMountVolumeId, Id)                     \
    F(SMMountSnap, SMMountSnapId, Id)
#define SMMountMap_INDEXES(I) I(SMMountVolumeId) I(ReserveField1)

MMDB_TABLE(SMMountMap, "SMMountMap", 0, "SMMountMapId", "1.3.12.2",
           "i|i|i|i|i|i|i|i|i|i|i|s65|i|i|u1021|b|");
