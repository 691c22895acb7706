#pragma once

// Asks the database whether one more device controller may be added.

#include "Db/RowModel/RowDeclare.h"

#define MMCanAddDeviceController_COLUMNS(C) \
    C(r_retCode, i, 0)                      \
    C(r_allowAddDeviceController, i, 0)
#define MMCanAddDeviceController_INPUTS(A) A(arg1, i) A(arg2, i) A(arg3, i)

MMDB_PROCEDURE(MMCanAddDeviceController, "MMCanAddDeviceController", "00010001000400090000", "i|i|");
