#pragma once

// Procedure that lists the media of a master pool that writers hold, with each media's writer
// count and last backup time.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetMediaRsvdByWriters_COLUMNS(C) C(o_MediaId, i, 0) C(o_NumberOfWriters, i, 0) C(o_LastBackupTime, i, 0)
#define MMS2GetMediaRsvdByWriters_INPUTS(A) A(masterPoolId, i)

MMDB_PROCEDURE(MMS2GetMediaRsvdByWriters, "MMS2GetMediaRsvdByWriters", "00010002008600010000", "i|i|i|");
