// MMMiscDB: the chunk references of volumes and media.
#include "Db/Tbl/ArchChunk.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"

namespace {

constexpr int kChunkNotAReference = 0x100;

// Counts the ArchChunk rows matching where and sets referenced when there is at least one.
// referenced is cleared first, so it stays false when the count fails and -1 comes back. Without a
// caller transaction, the binding's isolation type is set before reading.
MmStatus countReferences(MMMiscDB& misc, char* where, bool& referenced, DBtran* tran) {
    ArchChunk binding(tran);
    referenced = false;
    if (tran == nullptr) binding.setIsolationType(4);
    int count = 0;
    int returnCode = 0;
    if (misc.baseGetRowsInTable(binding, where, count, returnCode) != 0) return -1;
    referenced = count > 0;
    return 0;
}

}  // namespace

MmStatus MMMiscDB::isVolumeReferencedInChunk(int volumeId, bool& referenced, DBtran* tran) {
    char where[4096];
    // Only chunks with a nonzero physical or logical size and without the kChunkNotAReference bit
    // count; a chunk whose sizes are both 0 is ignored whatever its flags.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "volumeId = %d AND not (physicalSize = 0 AND logicalSize = 0) and (flags & %d) = 0", volumeId,
                      kChunkNotAReference);
    return countReferences(*this, where, referenced, tran);
}

MmStatus MMMiscDB::isMediaReferencedInChunk(int mediaId, bool& referenced, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "volumeId  in (select VolumeId from MMVolume where MediaId = %d) AND not (physicalSize = 0 AND "
                      "logicalSize = 0) and (flags & %d) = 0",
                      mediaId, kChunkNotAReference);
    return countReferences(*this, where, referenced, tran);
}
