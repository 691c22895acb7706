// Demo step: a storage policy with a copy linked to a deduplication store, the copy found by its
// media group and by the store, a volume's chunk references and a chunk's key, a partition move's
// transfer and stream created and taken up again, a mount-path move batch recorded and cleaned
// up, and a tape-to-tape copy with one progress report.
#include <cstdio>
#include <string>

#include "Db/Tbl/ArchGroupCopy.h"
#include "Db/Tbl/MMDataTransferRequest.h"
#include "Db/Tbl/MMDataTransferStreams.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// A policy 8801 with its copy 8811 writing to media group 8821 and linked to store 8831; a volume
// 8841 of media 8851 holding one encrypted chunk; a mount-path move 8861.
int addPolicySurroundings() {
    // The ids match the description above. The chunk's volumeId 8841 and fileMarkerNo 3 are what
    // the key lookup asks for later. The archCopySIDBStore row links copy 8811 to store 8831 for
    // the store lookup. The archStream row links the copy to media group 8821 for the media-group
    // lookup.
    const char* statements[] = {
        "INSERT INTO archGroup (id, name, flags, defaultCopy) VALUES (8801, 'demo-policy', 256, 8811)",
        "INSERT INTO archGroupCopy (id, archGroupId, copy, name, flags, dedupeFlags, extendedFlags, isSnapCopy, "
        "isMirrorCopy) VALUES (8811, 8801, 1, 'primary', 0, 0, 0, 0, 0)",
        "INSERT INTO archStream (archGroupId, archGroupCopyId, stream, mediaGroupId, flags) VALUES (8801, 8811, 1, "
        "8821, 0)",
        "INSERT INTO archCopySIDBStore (CopyId, SIDBStoreId, TarrovinId, flags) VALUES (8811, 8831, 2, 4)",
        "INSERT INTO MMMedia (MediaId, HwEncKey) VALUES (8851, 'demo-media-key')",
        "INSERT INTO MMVolume (VolumeId, MediaId) VALUES (8841, 8851)",
        "INSERT INTO archChunk (id, tarrovinId, volumeId, fileMarkerNo, physicalSize, logicalSize, flags, hwEncKey) "
        "VALUES (8871, 2, 8841, 3, 4096, 8192, 1048608, '')",
        "INSERT INTO archChunkMapping (archChunkId, archFileId) VALUES (8871, 1)",
        "INSERT INTO MMMountPathMove (MoveId, JobId, PhaseId, Status, CurrBatchId) VALUES (8861, 8862, 0, 0, 0)",
    };
    // Stops at the first statement that fails and leaves the rows already inserted in place; the
    // caller turns the -1 into the step's 1.
    for (const char* statement : statements)
        if (db::executeSql(statement) != 0) return -1;
    return 0;
}

int storagePoliciesStep() {
    // Without the seeded rows the lookups below would find nothing, so the step returns 1 ("could
    // not run at all") before printing any call.
    if (addPolicySurroundings() != 0) return 1;
    MMDebug logger;
    MMMiscDB misc(logger);

    ArchGroupCopy_t copy;
    // The copy's fields are printed whatever the answer, so after a failure they show whatever
    // copy held before the call.
    demoStep("find the copy that writes to media group 8821", misc.getSPCopyInfoByMediaGroupId(8821, copy, nullptr),
             misc);
    std::printf("      copy %d \"%s\" of policy %d\n", copy.id, copy.name, copy.archGroupId);
    bool global = false;
    int policyId = 0;
    int copyId = 0;
    // policyId and copyId start at 0, so a lookup that sets nothing prints zeros; with the seeded
    // link the expected pair is 8801 and 8811.
    demoStep("find the policy and copy of store 8831",
             misc.getArchGroupAndCopyFromStoreId(8831, global, policyId, copyId, nullptr), misc);
    std::printf("      policy %d, copy %d\n", policyId, copyId);

    bool referenced = false;
    // referenced starts false, so a call that does not set it prints "it does not".
    demoStep("ask whether volume 8841 still holds chunk data", misc.isVolumeReferencedInChunk(8841, referenced, nullptr),
             misc);
    std::printf("      %s\n", referenced ? "it does: the volume must not be deleted" : "it does not");
    // key starts as an empty C string, so std::string(key) is well-formed even if the call writes
    // nothing; only its length is ever printed.
    char key[115] = "";
    // Only the sign is kept: demoStep receives -1 for any negative answer and 0 for every other
    // one, so all non-negative answers show as success.
    const int keyAnswer = misc.getHwEncKeyFromArchChunk(8841, 3, 0, key, nullptr);
    demoStep("read the encryption key of the chunk at file marker 3", keyAnswer < 0 ? -1 : 0, misc);
    std::printf("      a key of %zu characters (the media's), never printed\n", std::string(key).size());

    MMDataTransferRequest_t request;
    bool created = false;
    // created tells whether this call made the transfer row; the word printed after it follows
    // that flag.
    demoStep("get or create the transfer of partition-move job 8890",
             misc.checkAndCreateNewTransferID(8890, request, created), misc);
    std::printf("      transfer %d (%s)\n", request.TransferId, created ? "created" : "found");
    MMDataTransferStreams_t stream;
    // The stream is keyed by request.TransferId, so this call depends on the transfer call having
    // filled request.
    demoStep("get or create its stream from host 1 to host 2",
             misc.checkAndCreateNewTransferStreamID(request.TransferId, 1, 2, stream, created), misc);
    // The answer is not checked. The stream is put in state 4 so that the identical call below
    // meets an existing stream in that state; the demo's text then reports it back in state 1.
    misc.updateStreamStatusByStreamId(stream.TransferStreamId, 4);
    demoStep("take the failed stream up again",
             misc.checkAndCreateNewTransferStreamID(request.TransferId, 1, 2, stream, created), misc);
    std::printf("      stream %d (%s), back in state 1\n", stream.TransferStreamId, created ? "created" : "found");

    // The batch records stream.TransferStreamId, so it must come after the stream calls. The
    // cleanup is shown only once both the batch and the volume records exist.
    demoStep("record batch 1 of mount-path move 8861",
             misc.checkAndInsertIntoMMMountPathMoveBatches(8861, 1, stream.TransferStreamId, 1), misc);
    demoStep("record its volumes 8841 and 8842", misc.populateMMMountPathToVolumeTable(8861, {8841, 8842}, 1), misc);
    demoStep("clean the move up", misc.cleanupMountPathMoveTables(8861), misc);

    // Only the job, the source and target media and RevevEzuzeId are set before the insert. The
    // sizes and speed are set before the progress report on the same record. TapeCopyId is printed
    // from whatever the two calls left in tape.
    Tape2TapeCopyDS tape;
    tape.JobId = 8895;
    tape.SourceMediaId = 8851;
    tape.TargetMediaId = 8852;
    tape.RevevEzuzeId = 1;
    demoStep("create the record of tape-to-tape copy job 8895", misc.checkAndInsertIntoTapeToTapeCopyTbl(tape), misc);
    // Printed with %.2f, these show as 2048.50 and 512.25.
    tape.DataToCopyMB = 2048.5f;
    tape.DataCopiedMB = 512.25f;
    tape.CurrentTransferSpeed = 120.0f;
    demoStep("report its progress", misc.updateTape2TapeCopyProgress(tape), misc);
    std::printf("      record %d: %.2f of %.2f MB copied\n", tape.TapeCopyId, tape.DataCopiedMB, tape.DataToCopyMB);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

// Rank 115 puts this step after every lower-ranked one, for example the stores step at 10 and the
// volumes step at 60.
MMDB_DEMO_STEP(115, "Storage policies, chunks and data movement", mmdb::tool::storagePoliciesStep);
