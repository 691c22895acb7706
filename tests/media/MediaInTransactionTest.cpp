// A refused write inside a caller's transaction undoes only itself: the transaction's other
// writes are committed by a commit that answers 0, wherever the refused one stands.
#include <string>

#include "Db/Tbl/MMMedia.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "Platform/DB/DBtran.h"
#include "tests/media/MediaFixture.h"

namespace mmdb::test {
namespace {

class MediaInTransaction : public MediaFixture {};

TEST_F(MediaInTransaction, ARefusedBarcodeUndoesOnlyItself) {
    const std::string tooLong(300, 'B');
    for (const int refusedAt : {0, 1, 2}) {
        SCOPED_TRACE("refused as write " + std::to_string(refusedAt));
        const int mediaId = addMedia({.barCode = "BC" + std::to_string(refusedAt)});
        const int volumeId = addVolume(mediaId, 0);
        MMVolumeDB volumes(logger);

        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        int reason = 50;
        for (int k = 0; k < 3; ++k) {
            if (k == refusedAt) {
                EXPECT_EQ(media.updateBarcode(mediaId, tooLong.c_str(), &tran), -1);
                EXPECT_EQ(media.getErrorCode(), MM_STATUS_UPDATE_FAILED);
                continue;
            }
            EXPECT_EQ(volumes.updateVolumeFullReasonForVolId(volumeId, ++reason, &tran), 0);
        }
        ASSERT_EQ(tran.commitTran(false), 0);
        MMVolume_t volume;
        ASSERT_EQ(volumes.getInfo(volumeId, volume, nullptr), 0);
        EXPECT_EQ(volume.VolumeFullReason, reason);
        EXPECT_EQ(read(mediaId).BarCode, "BC" + std::to_string(refusedAt));
    }
}

}  // namespace
}  // namespace mmdb::test
