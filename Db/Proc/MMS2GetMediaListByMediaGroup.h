/*
 * Declares the columns and inputs of the media-group media listing as macro lists, from which
 * MMDB_PROCEDURE builds the binding class. A caller sets the four integer inputs with setValues()
 * and then fetches the rows, each read into the record that the column list lays out. The column
 * list and the declaration's last string describe the same row, so they must change together.
 */
#pragma once

// Procedure that lists the media a media group uses, one row per media, with the names of its
// library, spare pool and location and its use by the group.

#include "Db/RowModel/RowDeclare.h"

// Each entry gives a column's name, type letter and text width. Integer columns carry width 0, and
// the s and u texts carry their buffer widths.
#define MMS2GetMediaListByMediaGroup_COLUMNS(C) \
    C(o_MediaId, i, 0)                          \
    C(o_UniqueId, s, 256)                       \
    C(o_Barcode, s, 256)                        \
    C(o_MediaTypeId, i, 0)                      \
    C(o_CreationTime, i, 0)                     \
    C(o_NumberofReuses, i, 0)                   \
    C(o_LastRestoreTime, i, 0)                  \
    C(o_lastBackupTime, i, 0)                   \
    C(o_LibraryId, i, 0)                        \
    C(o_libraryName, u, 1021)                   \
    C(o_SpareGroupId, i, 0)                     \
    C(o_spareGroupName, u, 1021)                \
    C(o_LastExportTime, i, 0)                   \
    C(o_MediaLocation, i, 0)                    \
    C(o_locationName, u, 1021)                  \
    C(o_ExternalGUID, s, 256)                   \
    C(o_MediaFlags, i, 0)                       \
    C(o_IsOMLWritten, i, 0)                     \
    C(o_MediaStatusReason, i, 0)                \
    C(o_ExportLocationID, i, 0)                 \
    C(o_SlotID, i, 0)                           \
    C(o_DriveID, i, 0)                          \
    C(o_LastWriteLibraryId, i, 0)               \
    C(o_lastWriteLibraryName, u, 1021)          \
    C(o_Attributes, i, 0)                       \
    C(o_guiAttributes, i, 0)                    \
    C(o_ContainerId, i, 0)                      \
    C(o_OverWriteJobId, i, 0)                   \
    C(o_OrigTRTarrovinId, i, 0)                 \
    C(o_origTRMediaId, i, 0)                    \
    C(o_usageCounter, i, 0)                     \
    C(o_mediaGroupId, i, 0)                     \
    C(o_streamNumber, i, 0)                     \
    C(o_isAged, i, 0)                           \
    C(o_isInMediaGroup, i, 0)
// Binding::setValues() asserts one argument per entry, so callers pass exactly four values, and
// each is bound as an int.
#define MMS2GetMediaListByMediaGroup_INPUTS(A) \
    A(mediaGroupId, i)                         \
    A(reserveParam1, i)                        \
    A(reserveParam2, i)                        \
    A(reserveParam3, i)

// The last string has one entry per column, in the same order: 35 in all. For example, the tenth
// entry, u1021, matches o_libraryName.
MMDB_PROCEDURE(MMS2GetMediaListByMediaGroup, "MMS2GetMediaListByMediaGroup", "00010009000200030000",
               "i|s256|s256|i|i|i|i|i|i|u1021|i|u1021|i|i|u1021|s256|i|i|i|i|i|i|i|u1021|i|i|i|i|i|i|i|i|i|i|i|");
