#pragma once

// The end points: one row of SMEndPoint per address at which a client can be reached, with its
// address type, state values, times and a property text of any length.
//
//   SMEndPointDB endPoints(log);
//   SMEndPoint_t point;  point.ClientId = 3;  std::strcpy(point.Address, "10.0.0.7");
//   int id = 0;
//   endPoints.addEndPoint(point, id, tran);
//   endPoints.lookupByAddress("10.0.0.7", point, tran);
//
// Answers 0 or -1 with the status in the error state (SMRecordDB.h). No operation opens a
// transaction of its own; lists come by Id.

#include "Db/Tbl/SMEndPoint.h"
#include "MediaManager/DBInterface/SMRecordDB.h"

class SMEndPointDB : public SMRecordDB<SMEndPoint> {
public:
    explicit SMEndPointDB(MMDebug& logger);
    ~SMEndPointDB() override;

    // Accepts every end point: 0, the error state untouched.
    MmStatus checkValues(const SMEndPoint_t& row);
    // The insert (264, 288); the record gets the stored row with its new Id.
    MmStatus addEndPointRow(SMEndPoint_t& row, DBtran* tran);

    // The end point of the lowest Id at that address: 261 when none, 109 for a null address.
    MmStatus lookupByAddress(const char* address, SMEndPoint_t& row, DBtran* tran);
    // On success id receives the new Id; on failure it is untouched.
    MmStatus addEndPoint(SMEndPoint_t& row, int& id, DBtran* tran);
    void DeleteList(SMEndPoint_t*& list, const char* source, int line);
};
