// Demo step: a library with a bay and slots, the look-ups that find it, its counts, a barcode
// pattern linked to a spare pool, and the state history that records a change once.
#include <cstdio>
#include <string>

#include "Db/Tbl/MMLibraryStateHistory.h"
#include "Db/Tbl/MMSpareGroup.h"
#include "Db/Tbl/MMSpareGroupToPatterns.h"
#include "MediaManager/DBInterface/MMBarCodePatternConditionsDB.h"
#include "MediaManager/DBInterface/MMBarCodePatternsDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMBayDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMLibraryStateHistoryDB.h"
#include "MediaManager/DBInterface/MMSlotDB.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

int librariesStep() {
    MMDebug logger;

    MMLibraryDB libraries(logger);
    MMLibrary_t library;
    // The name holds an apostrophe, and the same text is later used for the look-up by name.
    std::snprintf(library.LibraryName, sizeof library.LibraryName, "%s", "O'Brien's tape library");
    std::snprintf(library.AliasName, sizeof library.AliasName, "%s", "Tape library 1");
    std::snprintf(library.LibraryVendor, sizeof library.LibraryVendor, "%s", "VENDOR");
    std::snprintf(library.LibraryModel, sizeof library.LibraryModel, "%s", "MODEL-9");
    std::snprintf(library.SerialNumber, sizeof library.SerialNumber, "%s", "SN-0042");
    library.LibraryTypeId = 1;
    // addLibrary fills this id. The bay, the spare pool, the state reports and the final count are
    // all keyed on it.
    int libraryId = 0;
    demoStep("add the library \"O'Brien's tape library\"", libraries.addLibrary(library, libraryId, nullptr),
             libraries);

    MMBayDB bays(logger);
    // updateBay is used here to add the bay. getInfo then reads the bay back only to learn its
    // BayId for the slots; its result is not checked.
    demoStep("add bay \"Bay 1\"", bays.updateBay(libraryId, "Bay 1", 1, nullptr), bays);
    MMBay_t bay;
    bays.getInfo(libraryId, "Bay 1", bay, nullptr);

    MMSlotDB slots(logger);
    int firstSlot = 0;
    // Addresses 1000 to 1002 become "Slot 1" to "Slot 3" with barcodes BC1000 to BC1002. Address
    // 1002 is written as unoccupied, so two of the three slots are occupied.
    for (int address = 1000; address < 1003; ++address) {
        MMSlot_t slot;
        std::snprintf(slot.SlotName, sizeof slot.SlotName, "Slot %d", address - 999);
        std::snprintf(slot.BarCode, sizeof slot.BarCode, "BC%04d", address);
        slot.BayId = bay.BayId;
        slot.ElementAddress = address;
        slot.SlotType = 1;
        slot.IsOccupied = address != 1002 ? 1 : 0;
        slot.IsZorvakMedia = 1;
        demoStep(("add slot at element address " + std::to_string(address)).c_str(), slots.updateSlot(slot, nullptr),
                 slots);
        // firstSlot takes the first SlotId that is non-zero after updateSlot; until then it stays
        // 0.
        if (firstSlot == 0) firstSlot = slot.SlotId;
    }

    MMLibrary_t found;
    // found is reused by all three look-ups, and each overwrites it. Only the first and the last
    // are printed.
    demoStep("find the library by its first slot", libraries.getInfoBySlot(firstSlot, found, nullptr), libraries);
    std::printf("      library %d: %s\n", found.LibraryId, found.LibraryName);
    demoStep("find it by its name (with quotes)", libraries.getInfo("O'Brien's tape library", found, nullptr),
             libraries);
    demoStep("find it by its serial number", libraries.getInfoBySerialNumber("SN-0042", found, nullptr), libraries);
    std::printf("      library %d, serial %s\n", found.LibraryId, found.SerialNumber);

    ExtendedLibraryInfo info;
    // The member name getExtenedInfo is used as the binding declares it. Every count is read from
    // the one filled struct.
    demoStep("count its slots, drives and media", libraries.getExtenedInfo(libraryId, info, nullptr), libraries);
    std::printf("      slots %d (occupied %d), drives %d (occupied %d), media in library %d, own media in slots %d, "
                "discovered %d\n",
                info.TotalSlots, info.OccupiedSlots, info.TotalDrives, info.OccupiedDrives, info.MediaInLibrary,
                info.ZorvakMediaInSlots, info.DiscoveredMedia);

    // A barcode pattern with one condition, linked to a spare pool of the library.
    MMSpareGroup_t pool;
    // The spare pool is inserted through the generic insertRow of the patterns binding. Its
    // SpareGroupId is read afterwards for the link row and the condition listing.
    pool.LibraryId = libraryId;
    pool.SpareGroupType = 1;
    MMBarCodePatternsDB patterns(logger);
    patterns.insertRow<MMSpareGroup>(pool, nullptr);
    MMBarCodePatterns_t pattern;
    std::snprintf(pattern.Name, sizeof pattern.Name, "%s", "Cleaning tapes");
    int patternId = 0;
    demoStep("add barcode pattern \"Cleaning tapes\"", patterns.addBarCodePatterns(pattern, patternId, nullptr),
             patterns);
    MMBarCodePatternConditionsDB conditions(logger);
    MMBarCodePatternConditions_t condition;
    // patternId comes from addBarCodePatterns just above, so the condition must be added after the
    // pattern.
    condition.PatternId = patternId;
    std::snprintf(condition.Pattern, sizeof condition.Pattern, "%s", "CLN*");
    demoStep("add its condition \"CLN*\"", conditions.addBarCodePatternConditions(condition, nullptr), conditions);
    MMSpareGroupToPatterns_t link;
    link.SpareGroupId = pool.SpareGroupId;
    link.PatternId = patternId;
    // The link row ties the pool to the pattern. getPatterns then starts from the pool id,
    // reaching the condition only through this link.
    patterns.insertRow<MMSpareGroupToPatterns>(link, nullptr);
    MMBarCodePatternConditions_t* list = nullptr;
    int count = 0;
    demoStep("list the conditions of the spare pool's patterns",
             conditions.getPatterns(pool.SpareGroupId, list, count, nullptr), conditions);
    for (int i = 0; i < count; ++i) std::printf("      pattern %d: %s\n", list[i].PatternId, list[i].Pattern);
    // The condition list is allocated by getPatterns and released through the binding's
    // DeleteList.
    conditions.DeleteList(list, __FILE__, __LINE__);

    // Two equal state reports of one library and host: one history row.
    MMLibraryStateHistoryDB history(logger);
    // Both reports are built from the same values by setValues: the library id, 1 and 46001. The
    // second report therefore repeats the first exactly.
    for (int report = 1; report <= 2; ++report) {
        MMLibraryStateHistory_t row;
        history.setValues(row, libraryId, 1, 46001);
        demoStep(("report the library online (" + std::to_string(report) + ")").c_str(), history.updateState(row),
                 history);
    }
    // "LibraryId = " plus any int fits easily in 64 bytes.
    char where[64];
    std::snprintf(where, sizeof where, "LibraryId = %d", libraryId);
    int rowsWritten = 0;
    // The row count is printed without checking this call's result, and rowsWritten stays 0 if
    // nothing is written to it.
    history.countForQuery<MMLibraryStateHistory>(where, rowsWritten, nullptr);
    std::printf("      state history rows of the library: %d\n", rowsWritten);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(50, "Libraries, bays, slots, barcode patterns and state history", mmdb::tool::librariesStep);
