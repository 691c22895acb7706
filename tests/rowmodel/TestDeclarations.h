#pragma once

// Small declarations used only by the row-model tests: a link table with three keys and
// foreign keys, a table with neither key nor serial but with every field kind, a procedure,
// a cursor, and a table whose first objects are built only by the race test.

#include "Db/RowModel/RowDeclare.h"

#define TestLink_COLUMNS(C) C(CopyId, i, 0) C(SIDBStoreId, i, 0) C(TarrovinId, i, 0) C(Note, s, 33)
#define TestLink_KEYS(K) K(CopyId) K(SIDBStoreId) K(TarrovinId)
#define TestLink_FOREIGN_KEYS(F) \
    F(archGroupCopy, CopyId, id) F(IdxSIDBStore, SIDBStoreId, SIDBStoreId) F(IdxSIDBStore, TarrovinId, TarrovinId)
#define TestLink_INDEXES(I)
MMDB_TABLE(TestLink, "testLink", 0, "", "1.1", "i|i|i|s33|");

#define TestLoose_COLUMNS(C)                                                              \
    C(When, t, 0) C(Count, i, 0, 7) C(Big, b, 0) C(Stamp, x, 0) C(Ratio, f, 0)           \
    C(Path, s, 0) C(Name, u, 0) C(Label, u, 8) C(Code, s, 5, "ab")
#define TestLoose_KEYS(K)
#define TestLoose_FOREIGN_KEYS(F)
#define TestLoose_INDEXES(I)
MMDB_TABLE(TestLoose, "TestLoose", 5, "", "1.1.2.2", "t|i|b|x|f|s|u|u8|s5|");

#define TestSerialOnly_COLUMNS(C) C(Name, s, 9) C(RowId, b, 0)
#define TestSerialOnly_KEYS(K)
#define TestSerialOnly_FOREIGN_KEYS(F)
#define TestSerialOnly_INDEXES(I)
MMDB_TABLE(TestSerialOnly, "TestSerialOnly", 0, "RowId", "1.0", "s9|b|");

#define TestProc_COLUMNS(C) C(o_Id, i, 0) C(o_Name, u, 0)
#define TestProc_INPUTS(A) A(storeId, i) A(jobId, b) A(name, u) A(path, s)
MMDB_PROCEDURE(TestProc, "TestProc", "00010022000200110000", "i|u|");

#define TestCur_COLUMNS(C) C(isValid, i, 0)
#define TestCur_INPUTS(A) A(code, s)
MMDB_CURSOR(TestCur, "TestCur", "i|", "SELECT 1 AS isValid WHERE '%s' <> ''");

#define TestRace_COLUMNS(C) C(A, i, 0) C(B, x, 0) C(Label, u, 17)
#define TestRace_KEYS(K) K(A)
#define TestRace_FOREIGN_KEYS(F) F(Other, B, BId)
#define TestRace_INDEXES(I)
MMDB_TABLE(TestRace, "TestRace", 0, "A", "1.0", "i|x|u17|");
