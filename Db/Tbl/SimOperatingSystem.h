#pragma once

// The catalogue of operating systems a client can run; Type tells the family (Windows, Unix,
// Netware or Any).

#include "Db/RowModel/RowDeclare.h"

#define SimOperatingSystem_COLUMNS(C) \
    C(id, i, 0)                       \
    C(Name, s, 65)                    \
    C(Type, s, 65)                    \
    C(SubType, s, 65)                 \
    C(Version, s, 65)                 \
    C(PlatformType, s, 65)
#define SimOperatingSystem_KEYS(K) K(id)
#define SimOperatingSystem_FOREIGN_KEYS(F)
// No secondary index: a catalogue of operating systems, whatever the site's size.
#define SimOperatingSystem_INDEXES(I)

MMDB_TABLE(SimOperatingSystem, "simOperatingSystem", 0, "", "1.5.278.2", "i|s65|s65|s65|s65|s65|");
