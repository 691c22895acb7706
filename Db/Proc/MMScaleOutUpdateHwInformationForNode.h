#pragma once

// Gives the hardware description of one scale-out storage node as an XML text.

#include "Db/RowModel/RowDeclare.h"

#define MMScaleOutUpdateHwInformationForNode_COLUMNS(C) \
    C(o_retCode, i, 0)                                  \
    C(o_outXML, s, 0)
#define MMScaleOutUpdateHwInformationForNode_INPUTS(A) A(mode, i) A(hostId, i) A(xml, s)

MMDB_PROCEDURE(MMScaleOutUpdateHwInformationForNode, "MMScaleOutUpdateHwInformationForNode", "00d:0000000000000000",
               "i|s|");
