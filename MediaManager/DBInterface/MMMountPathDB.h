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

#include "MediaManager/DBInterface/MMBaseDB.h"

class MMMountPathDB : public MMBaseDB {
public:
    explicit MMMountPathDB(MMDebug& logger);
    ~MMMountPathDB() override;

    // The display name of a mount path, as procedure MMS2getMountPathNameGUI gives it, on the
    // caller's transaction. name is emptied first. Id 0 answers false without a database call;
    // no row or a failed call answers false with an error line. The error state is not changed.
    bool getMountPathName(int mountPathId, std::string& name, DBtran* tran);
};
