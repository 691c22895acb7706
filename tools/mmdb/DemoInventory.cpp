// Demo step: the array inventory, replication pairs of a mount path, store properties and
// replica groups (MMMiscDB). The rows that other programs own are written through their bindings.
#include <cstdio>
#include <string>

#include "Db/Tbl/BlrPair.h"
#include "Db/Tbl/MMRPStoreConfig.h"
#include "Db/Tbl/SMArray.h"
#include "Db/Tbl/SMArrayVolume.h"
#include "Db/Tbl/SMLUN.h"
#include "Db/Tbl/SMReplicaGroupMap.h"
#include "Db/Tbl/SMStoragePool.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Inserts one row through the table binding named by Binding. The selector is a null pointer of
// that type, so it only chooses the template instance of baseRowInsert. The local return code is
// discarded, and the call's result goes to demoStep under the label what. The row is taken by
// reference because callers read its Id fields after the call, such as pool.Id and volume.Id, to
// link the next row.
template <class Binding, class Record>
void write(MMMiscDB& misc, Record& row, const char* what) {
    Binding* selector = nullptr;
    int returnCode = 0;
    demoStep(what, misc.baseRowInsert(selector, row, returnCode, nullptr), misc);
}

int inventoryStep() {
    MMDebug logger;
    MMMiscDB misc(logger);

    // Three arrays are written; only the third gets a DeleteTime below, so the listing labelled
    // "live arrays only" has one deleted row among its inputs.
    const char* arrays[3] = {"array-east", "array-west", "array-retired"};
    for (int i = 0; i < 3; ++i) {
        SMArray_t array;
        std::snprintf(array.ArrayName, sizeof array.ArrayName, "%s", arrays[i]);
        // Sizes grow with the index: 1,000,000 MB, 2,000,000 MB and 3,000,000 MB. The LL suffix
        // keeps the product in long long.
        array.TotalSpaceMB = 1'000'000LL * (i + 1);
        if (i == 2) array.DeleteTime = tagTIMESTAMP_STRUCT{2025, 6, 1, 12, 0, 0, 0};
        // The label is a temporary string. Its c_str pointer stays valid to the end of this full
        // expression, which covers the whole write call.
        write<SMArray>(misc, array, ("record array " + std::string(arrays[i])).c_str());
    }
    SMStoragePool_t pool;
    std::snprintf(pool.Name, sizeof pool.Name, "gold pool");
    write<SMStoragePool>(misc, pool, "record storage pool \"gold pool\"");
    SMArrayVolume_t volume;
    // Pool, volume and LUN form a chain in which each child copies its parent's Id after the
    // parent has been written. The three writes must therefore keep this order.
    volume.StoragePoolId = pool.Id;
    std::snprintf(volume.Name, sizeof volume.Name, "vol01");
    write<SMArrayVolume>(misc, volume, "record array volume vol01 in the pool");
    SMLUN_t lun;
    lun.ArrayVolumeId = volume.Id;
    std::snprintf(lun.Name, sizeof lun.Name, "lun0");
    // 1 << 40 = 1,099,511,627,776 bytes. Shifting 1LL rather than 1 keeps the shift out of int
    // range limits.
    lun.TotalSpaceBytes = 1LL << 40;
    write<SMLUN>(misc, lun, "record LUN lun0 on the volume");

    // The store records this as its current mount path, and getBLRPairsForMountPath below is asked
    // for the same id. The pairs themselves carry only the store's id in rpStoreId.
    const int mountPathId = 7;
    MMRPStoreConfig_t store;
    std::snprintf(store.RPStoreName, sizeof store.RPStoreName, "rp store");
    store.currMountPathId = mountPathId;
    write<MMRPStoreConfig>(misc, store, "record a recovery-point store on mount path 7");
    // Each source gets a pair named after it, for example "db-server" -> "db-server-replica",
    // under the store written just above.
    for (const char* source : {"db-server", "file-server"}) {
        BlrPair_t pair;
        pair.rpStoreId = store.RPStoreId;
        std::snprintf(pair.srcName, sizeof pair.srcName, "%s", source);
        std::snprintf(pair.dstName, sizeof pair.dstName, "%s-replica", source);
        write<BlrPair>(misc, pair, ("record replication pair of " + std::string(source)).c_str());
    }
    // Copy 10 with application 20 is the only mapping written. The two reservation checks at the
    // end ask for application 20 and then 21.
    SMReplicaGroupMap_t map;
    map.ReplicaGroupId = 1;
    map.CopyId = 10;
    map.AppId = 20;
    write<SMReplicaGroupMap>(misc, map, "record replica group 1 held by copy 10 for application 20");

    // The listing call allocates the array and sets count. The code frees it with delete[] after
    // printing, and count is reused by the pair listing.
    SMArray_t* list = nullptr;
    int count = 0;
    demoStep("getSMArrayList (live arrays only)", misc.getSMArrayList(list, count, nullptr), misc);
    for (int i = 0; i < count; ++i)
        std::printf("      %d  %s  %lld MB\n", list[i].Id, list[i].ArrayName, list[i].TotalSpaceMB);
    delete[] list;

    SMArrayVolume_t readVolume;
    demoStep("getArrayVolumeInfo of vol01", misc.getArrayVolumeInfo(volume.Id, readVolume, nullptr), misc);
    std::printf("      name \"%s\", storage pool %d\n", readVolume.Name, readVolume.StoragePoolId);
    SMLUN_t readLun;
    demoStep("getLunInfo of lun0", misc.getLunInfo(lun.Id, readLun, nullptr), misc);
    std::printf("      name \"%s\", %lld bytes, on array volume %d\n", readLun.Name, readLun.TotalSpaceBytes,
                readLun.ArrayVolumeId);

    BlrPair_t* pairs = nullptr;
    demoStep("getBLRPairsForMountPath 7", misc.getBLRPairsForMountPath(mountPathId, pairs, count, nullptr), misc);
    for (int i = 0; i < count; ++i) std::printf("      pair %d  %s -> %s\n", pairs[i].id, pairs[i].srcName, pairs[i].dstName);
    // Unlike the array list above, this list is released through the binding's DeleteList.
    misc.DeleteList(pairs, __FILE__, __LINE__);

    // The first write has no row under the key "retention" yet, and the second uses the same store
    // and key. The second value holds a quote and a percent sign, and the read-back prints what
    // was stored.
    std::string value = "7 days";
    demoStep("setRPStoreProp retention = \"7 days\" (inserts)",
             misc.setRPStoreProp(store.RPStoreId, "retention", value, nullptr), misc);
    value = "it's 30%";
    demoStep("setRPStoreProp retention = \"it's 30%\" (updates)",
             misc.setRPStoreProp(store.RPStoreId, "retention", value, nullptr), misc);
    std::string read;
    demoStep("getRPStoreProp retention", misc.getRPStoreProp(store.RPStoreId, "retention", read, nullptr), misc);
    std::printf("      \"%s\"\n", read.c_str());

    // Both checks write into the same flag. Each print shows the flag as its own call left it.
    bool reserved = false;
    demoStep("isReplicaGroupReserved copy 10, application 20", misc.isReplicaGroupReserved(10, 20, reserved, nullptr),
             misc);
    std::printf("      %s\n", reserved ? "reserved" : "not reserved");
    demoStep("isReplicaGroupReserved copy 10, application 21", misc.isReplicaGroupReserved(10, 21, reserved, nullptr),
             misc);
    std::printf("      %s\n", reserved ? "reserved" : "not reserved");
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(70, "Array inventory, replication pairs and store properties (MMMiscDB)", mmdb::tool::inventoryStep);
