#pragma once

// Procedure that records the collection figures of a search-server core on a data mover
// (collection size, free and occupied space and further figures); its result row carries an
// error code (0 on success) and an error text.

#include "Db/RowModel/RowDeclare.h"

#define JZ5UpdateSearchServerCoreInfo_COLUMNS(C) \
    C(o_errorCode, i, 0)                         \
    C(o_errorString, s, 0)
// Arguments 3-8 and 12-19 are passed through for the procedure; their names say only their place.
#define JZ5UpdateSearchServerCoreInfo_INPUTS(A) \
    A(clientId, i)                              \
    A(coreId, i)                                \
    A(text3, n)                                 \
    A(text4, n)                                 \
    A(value5, i)                                \
    A(value6, i)                                \
    A(value7, i)                                \
    A(value8, i)                                \
    A(collectionSize, b)                        \
    A(freeSpace, b)                             \
    A(occupiedSpace, b)                         \
    A(text12, n)                                \
    A(value13, b)                               \
    A(value14, b)                               \
    A(value15, b)                               \
    A(value16, b)                               \
    A(value17, i)                               \
    A(value18, b)                               \
    A(value19, i)

MMDB_PROCEDURE(JZ5UpdateSearchServerCoreInfo, "JZ5UpdateSearchServerCoreInfo", "00010012003200080000", "i|s|");
