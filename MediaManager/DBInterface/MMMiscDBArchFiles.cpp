// MMMiscDB: archive files and their copies, the marks of archive files to be copied again, and the
// links of virtual-machine archive files to their parent index archive files.
#include <cstdio>
#include <string>

#include "Db/Tbl/ArchFile.h"
#include "Db/Tbl/ArchFileCopy.h"
#include "Db/Tbl/ArchFileMarkedForRecopy.h"
#include "Db/Tbl/ArchVMAAppAFLink.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/AppManager/App_ArchVmaAFLink.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"

// ---- Archive files ------------------------------------------------------------------------------

MmStatus MMMiscDB::getArchFileInfoByArchFileId(int archFileId, ArchFile_t& file, ArchFileCopy_t& copy,
                                               DBtran* tran) {
    static constexpr const char* kLabel = "MMMiscDB::getArchFileInfoByArchFileId";
    ArchFile files(tran);
    ArchFileCopy copies(tran);
    char where[4096];
    // Matches the archive file row on its id column; the same buffer is reformatted at 36 to match
    // copy rows on their ArchFileId column instead.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "id = %d", archFileId);
    int returnCode = 0;
    // Any failure is logged, but the error text is set only when the query found no row, so other
    // database failures leave the earlier error text in place.
    if (baseGetRowForQuery(file, files, returnCode, where) != 0) {
        if (returnCode == mmdb::db::kNoData) {
            char text[128];
            std::snprintf(text, sizeof text, "No ArchFile record found for ArchFileId [%d]", archFileId);
            setErrorText(text);
        }
        getLogger()->Debug(kLabel, "Failed to get archfile info for archfileId [%d]", archFileId);
        return -1;
    }
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ArchFileId = %d", archFileId);
    // setTop(1) is set before the copy query, so among the copy rows of this archive file only one
    // fills copy.
    copies.setTop(1);
    if (baseGetRowForQuery(copy, copies, returnCode, where) != 0) {
        if (returnCode == mmdb::db::kNoData) {
            char text[128];
            std::snprintf(text, sizeof text, "No ArchFileCopy record found for ArchFileId [%d]", archFileId);
            setErrorText(text);
        }
        getLogger()->Debug(kLabel, "Failed to get archfilecopy info for archfileId [%d]", archFileId);
        return -1;
    }
    return 0;
}

MmStatus MMMiscDB::updateArchFileQuery(char* where, char* query, int& dbReturnCode, DBtran* tran) {
    // The null pointer only carries the ArchFile type into baseExecuteUpdateQuery, which chooses
    // the table from it; where and query are passed through unchanged.
    ArchFile* selector = nullptr;
    return baseExecuteUpdateQuery(selector, where, query, dbReturnCode, tran);
}

// The statement names the columns fileId and ArchFileCClip, which the bound columns of archFile
// do not have: it succeeds only where the table carries both (289 otherwise).
MmStatus MMMiscDB::updateArchFileCClip(int fileId, const char* cclip, DBtran* tran) {
    // A null cclip is written as an empty string, so the column is set to '' and never to NULL.
    const std::string set = MMDBsprintfSized("%s = '%s'", "ArchFileCClip", cclip != nullptr ? cclip : "");
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "fileId", fileId);
    // This copy gives updateArchFileQuery the writable char* it takes, which the const set cannot
    // provide.
    std::string setText = set;
    int returnCode = 0;
    return updateArchFileQuery(where, setText.data(), returnCode, tran);
}

// ---- Archive files marked for recopy ------------------------------------------------------------

MmStatus MMMiscDB::getAFsToRecopyForCopy(int copyId, ArchFileMarkedForRecopy_t*& list, int& count, DBtran* tran) {
    char where[4096];
    // copyId is used twice: as the archCopyId of the mark rows and as the archGrpCopyId of the job
    // statistics. Only marks whose archive file has a statistics row with a status other than 100
    // or 1000 are kept.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "archCopyId = %d AND archFileId IN (SELECT AF.id FROM archFile AF WITH (NOLOCK)INNER JOIN "
                      "JMJobDataStats JM WITH (NOLOCK) ON JM.jobId = AF.jobId AND JM.tarrovinId = AF.tarrovinId AND "
                      "JM.dataType = AF.fileType AND JM.archGrpCopyId = %dWHERE JM.status NOT IN (100, 1000))",
                      copyId, copyId);
    // list and count are outputs of listForQuery, and list is released through DeleteList below,
    // which passes the caller's file and line on to BaseDeleteList.
    return listForQuery<ArchFileMarkedForRecopy>(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMMiscDB::clearAFsToRecopyInfoForCopy(int copyId, int markTime, DBtran* tran) {
    char where[4096];
    // Only marks at or before markTime are deleted: with markTime 500, marks at 480 and 500 go and
    // a mark at 510 stays, so marks added after that time survive.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "archCopyId = %d and markTime <= %d", copyId,
                      markTime);
    return deleteForQuery<ArchFileMarkedForRecopy>(where, tran);
}

void MMMiscDB::DeleteList(ArchFileMarkedForRecopy_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

// ---- Links of virtual-machine archive files -----------------------------------------------------

MmStatus MMMiscDB::getArchVMAAppAFLinkMountVMGUID(int childAFId, int& copyId, std::string& mountVMGUID, DBtran*) {
    // The transaction argument is unnamed and unused; the lookup gets nullptr in its place.
    App_ArchVmaAFLink links;
    int parentIndexAFId = 0;
    int flags = 0;
    // copyId is passed through by reference, so the lookup may change the caller's value. The
    // parent index archive file id and flags it returns are discarded.
    if (links.getParentIndexAfidForChildAFid(childAFId, copyId, mountVMGUID, 0, parentIndexAFId, flags, 2,
                                             nullptr) != 0) {
        char text[128];
        std::snprintf(text, sizeof text, "Cannot get info from archVMAAFLink table for Child AFId = %d", childAFId);
        setErrorText(text);
        getLogger()->Debug("MMMiscDB::getArchVMAAppAFLinkMountVMGUID", "%s", text);
        return -1;
    }
    getLogger()->Debug("MMMiscDB::getArchVMAAppAFLinkMountVMGUID", " childAFId [%d] MountVMGUID [%s]", childAFId,
                       mountVMGUID.c_str());
    return 0;
}

MmStatus MMMiscDB::findVMAAppAFLink(const char* label, int childAFId, int& copyId, DBtran* tran) {
    std::string found;
    // The GUID is fetched only to prove that the link exists; it is then thrown away. The error is
    // logged under the caller's label.
    if (getArchVMAAppAFLinkMountVMGUID(childAFId, copyId, found, tran) == 0) return 0;
    getLogger()->Error(label, "Failed to check if childAFID[%d], copyId[%d] exists. ", childAFId, copyId);
    return -1;
}

// No row matched is success; a failure sets 289 alone.
MmStatus MMMiscDB::updateVMAAppAFLink(int childAFId, int copyId, const char* set, DBtran* tran) {
    ArchVMAAppAFLink links(tran);
    // The row is found by both childAFId and copyId, the copyId that the existence check left in
    // place.
    links.setWhere("childAFId = %d AND copyId = %d", childAFId, copyId);
    const int rc = links.rowUpdate(set);
    if (rc == 0 || rc == mmdb::db::kNoData) return 0;
    setErrorCode(MM_STATUS_UPDATE_FAILED);
    return -1;
}

MmStatus MMMiscDB::updateArchVMAAppAFLinkMountVMGUID(int childAFId, int& copyId, const std::string& mountVMGUID,
                                                     DBtran* tran) {
    static constexpr const char* kLabel = "MMMiscDB::updateArchVMAAppAFLinkMountVMGUID";
    // The update runs only after findVMAAppAFLink succeeds, and it uses the copyId that check may
    // have rewritten.
    if (findVMAAppAFLink(kLabel, childAFId, copyId, tran) != 0) return -1;
    getLogger()->DebugLvl(kLabel, 3, "Updating mountVMGUID to [%s] for childAFID[%d], copyId[%d].",
                          mountVMGUID.c_str(), childAFId, copyId);
    // An empty GUID clears the column to NULL rather than storing ''. Otherwise the GUID is quoted
    // into the SET text as it stands.
    const std::string set = mountVMGUID.empty() ? std::string("mountVMGUID = NULL")
                                                : MMDBsprintfSized("mountVMGUID = '%s'", mountVMGUID.c_str());
    return updateVMAAppAFLink(childAFId, copyId, set.c_str(), tran);
}

MmStatus MMMiscDB::updateArchVMAAppAFLinkFlag(int childAFId, int& copyId, int flags, DBtran* tran) {
    static constexpr const char* kLabel = "MMMiscDB::updateArchVMAAppAFLinkFlag";
    if (findVMAAppAFLink(kLabel, childAFId, copyId, tran) != 0) return -1;
    getLogger()->DebugLvl(kLabel, 3, "Updating flags to [%d] for childAFID[%d], copyId[%d].", flags, childAFId,
                          copyId);
    char set[4096];
    // The flags value is written as a plain integer in the SET text, which updateVMAAppAFLink
    // applies to the matched link row.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "flags = %d", flags);
    return updateVMAAppAFLink(childAFId, copyId, set, tran);
}
