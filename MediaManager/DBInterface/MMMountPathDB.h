#pragma once

// Mount paths: the folders of disk and cloud libraries that hold media (table MMMountPath).
//
//   MMMountPathDB mountPaths(log);
//   std::string name;
//   if (mountPaths.getMountPathName(mountPathId, name, nullptr)) show(name);
//
// One object serves one caller at a time; it keeps nothing but the error state of the last
// failure.

#include <string>

#include "Db/Tbl/MMMountPath.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMMountPathDB : public MMBaseDB {
public:
    explicit MMMountPathDB(MMDebug& logger);
    ~MMMountPathDB() override;

    // The display name of a mount path, as procedure MMS2getMountPathNameGUI gives it, on the
    // caller's transaction. name is emptied first. Id 0 answers false without a database call;
    // no row or a failed call answers false with an error line. The error state is not changed.
    bool getMountPathName(int mountPathId, std::string& name, DBtran* tran);

    // The mount path of the media's side: 0 with the row; -1 with 261 when none or the read
    // fails, the row untouched.
    MmStatus getInfoByMediaId(int mediaId, MMMountPath_t& row, DBtran* tran);

    // The first row matching the WHERE text, on a binding of the caller's transaction; 261 when
    // none matches or the read fails.
    MmStatus getRowForQuery(char* where, MMMountPath_t& row, DBtran* tran);
};
