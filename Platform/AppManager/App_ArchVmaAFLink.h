#pragma once

// The application manager's adapter of the links between the child archive files of
// application-aware virtual-machine backups and their parent index archive files (table
// archVMAAppAFLink, one row per child archive file, installation domain and copy).
//
//   App_ArchVmaAFLink links;
//   int copyId = 0, a = 0, b = 0;
//   std::string mountGuid;
//   if (links.getParentIndexAfidForChildAFid(childId, copyId, mountGuid, 0, a, b, 2, nullptr) == 0) use(copyId);
//
// One object belongs to one thread at a time.

#include <string>

#include "Platform/AppManager/AdaptersBase.h"

class App_ArchVmaAFLink : public AdaptersBase {
public:
    App_ArchVmaAFLink() = default;
    ~App_ArchVmaAFLink() override = default;

    // Reads the link of the child archive file, outside any transaction: the link on copyId when
    // it is above 0, else the first link in key order (installation domain, then copy). 0 with the
    // link's mount GUID in mountVMGUID ("" when it has none) and its copy in copyId; otherwise the
    // table layer's code (100: no such link) with both untouched and the reason in
    // getErrorString(). parentIndexAFId receives the parent index archive file and flags the
    // link's flags. The fourth and seventh arguments and the last are not read.
    int getParentIndexAfidForChildAFid(int childAFId, int& copyId, std::string& mountVMGUID, int unused,
                                       int& parentIndexAFId, int& flags, int mode, void* tran);
};
