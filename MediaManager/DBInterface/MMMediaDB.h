#pragma once

// Media: one row of table MMMedia per tape, optical or disk media the service knows.
//
//   MMMediaDB media(log);
//   MMMedia_t row;
//   if (media.getInfo(mediaId, row, tran) == 0) use(row.LibraryId);
//
// One object serves one caller at a time; it keeps nothing but the error state of the last
// failure.

#include "Db/Tbl/MMMedia.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMMediaDB : public MMBaseDB {
public:
    explicit MMMediaDB(MMDebug& logger);
    ~MMMediaDB() override;

    // The media with this id: 0 with the row; -1 with 261 (database code 100 when none) and the
    // row untouched.
    MmStatus getInfo(int mediaId, MMMedia_t& row, DBtran* tran);
    // The number of media of the library: 0 with the count, or -1 with 262.
    MmStatus getDiscoveredMedia(int libraryId, int& count, DBtran* tran);

    // The first row matching the WHERE text (trusted SQL); 261 when none matches or the read
    // fails. Without a transaction the read runs at isolation type 4.
    MmStatus getRowForQuery(char* where, MMMedia_t& row, DBtran* tran);
};
