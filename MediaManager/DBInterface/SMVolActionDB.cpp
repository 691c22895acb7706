/*
 * Binds the volume-action table to the SMCatalogueDB frame through SMVolActionDBTraits, which
 * supplies the key, the keyed where text and the set-value check. Each method here only builds a
 * where clause from job, volume or host ids and hands it to a frame helper.
 */
#include "MediaManager/DBInterface/SMVolActionDB.h"

#include "MediaManager/DBInterface/SMCatalogueDBOps.h"

// Explicit instantiation placed where SMCatalogueDBOps.h makes the frame's member bodies visible,
// so they exist for this pair.
template class SMCatalogueDB<SMVolActionDB, SMVolActionDBTraits>;

SMVolActionDB::SMVolActionDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SMVolActionDB::~SMVolActionDB() = default;

MmStatus SMVolActionDB::getListByVolJob(int smVolumeId, int jobId, SMVolAction_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "SMVolumeId = %d and JobId = %d", smVolumeId, jobId);
}

MmStatus SMVolActionDB::getListByJobId(int jobId, SMVolAction_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "JobId = %d", jobId);
}

MmStatus SMVolActionDB::getListByHostId(int hostId, SMVolAction_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "HostId = %d", hostId);
}

MmStatus SMVolActionDB::addRow(SMVolAction_t& row, DBtran* tran) { return insertChecked(row, tran); }

MmStatus SMVolActionDB::addVolAction(SMVolAction_t& row, int& newId, DBtran* tran) {
    // Hands the new key back through newId; addRow gives no id out.
    return insertHandingBackKey(row, newId, tran);
}

MmStatus SMVolActionDB::deleteBySMVolumeId(int smVolumeId, DBtran* tran) {
    // By the volume, as the name says: the action id is another number.
    return deleteWhere(tran, "SMVolumeId = %d", smVolumeId);
}

MmStatus SMVolActionDB::deleteVolAction(int jobId, int smVolumeId, DBtran* tran) {
    // Both the template and the arguments put the job first, the reverse of getListByVolJob.
    return deleteWhere(tran, "JobId = %d AND SMVolumeId = %d", jobId, smVolumeId);
}

MmStatus SMVolActionDB::deleteByJobId(int jobId, DBtran* tran) { return deleteWhere(tran, "JobId = %d", jobId); }

MmStatus SMVolActionDB::updateActionStatus(int jobId, int smVolumeId, int status, DBtran* tran) {
    // The SET text is formatted first; the where arguments then go volume first, matching their
    // template.
    return updateAnsweringCode(sql("ActionStatus = %d", status), tran, "SMVolumeId = %d and JobId = %d", smVolumeId,
                               jobId);
}

MmStatus SMVolActionDB::updateVolAction(SMVolAction_t& row, DBtran* tran) {
    // The context strings and line go to the frame, which uses them in the log line it writes for
    // a failed update.
    return wholeRowUpdate<SMVolAction>(row, tran, "SMVolActionDB::updateVolAction", "SMVolActionDB", __LINE__);
}
