// MMLibraryDB: installing a library with the defaults of its type, its final name and alias, and
// the spare pools its type needs, all in one transaction.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMLibraryTypeDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "MediaManager/DBInterface/StatementText.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SafeString.h"
#include "Platform/Util/TimeSource.h"

using namespace mmdb::library;

namespace {

// Installs one library row and everything its type needs. The library type supplies the timeouts
// and cache period. The record is then stamped with state, install time, thresholds and attribute
// bits for its type, and inserted. Once the new id is known, the row is renamed to its given
// prefix followed by that id, and an alias is filled in if none was given. The spare pools the
// type requires are then created against the new id. Every write uses the transaction from
// OwnTransaction, so any failing step ends in work.fail().
constexpr const char* kInstall = "MMLibraryDB::installLibrary";
constexpr int kInstallAttributes = 0xF0200;
constexpr int kInstallTapeAttributes = 0x1C0;
constexpr int kInstallMagneticExtended = 0x40001;
constexpr int kInstallTapeExtended = 0x2;
constexpr int kInstallLibraryServerCachePeriod = 300;

using CreatePool = MmStatus (MMSpareGroupDB::*)(MMSpareGroup_t&, int&, DBtran*);

}  // namespace

// Returns 0 once the transaction commits and nonzero with the error set otherwise. On entry
// rec.LibraryName holds only the prefix; addLibrary fills libraryId, and the final name is written
// back into rec.
MmStatus MMLibraryDB::installLibrary(MMLibrary_t& rec, const char* scratchPoolGUID, int& libraryId, DBtran* tran) {
    // The record is always handed back without a description.
    struct DropDescription {
        MMLibrary_t& rec;
        // Runs on every return path, including the null-GUID refusal, so the caller never gets
        // back the one-byte description allocated below.
        ~DropDescription() {
            delete[] rec.Descript;
            rec.Descript = nullptr;
        }
    } dropDescription{rec};

    // Checked before any transaction is begun, so a null GUID fails with nothing to roll back.
    if (scratchPoolGUID == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    MMDebug& log = *getLogger();
    // After a successful begin, every exit goes through work.fail() or work.commit(), and `use` is
    // the transaction all writes below share.
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    DBtran* use = work.get();

    MMLibraryTypeDB types(log);
    MMLibraryType_t type;
    // The type row is read with no transaction; a missing or failing type copies the type DB's
    // error into this object.
    if (types.getInfo(rec.LibraryTypeId, type, nullptr) != 0) {
        getErrCodeAndString(types);
        return work.fail();
    }
    rec.LibrarySoftState = 1;
    rec.LibraryEnabled = 1;
    rec.LibraryInstallTime = static_cast<long long>(mmdb::nowSeconds());
    rec.MountTimeoutSec = type.MountTimeoutSec;
    rec.UnmountTimeoutSec = type.UnmountTimeoutSec;
    rec.CacheMountPeriodInSec = type.CacheMountTimeSec;
    rec.LibraryAttribute |= kInstallAttributes;
    // A caller-supplied origTRId is kept; only zero is replaced.
    if (rec.origTRId == 0) rec.origTRId = kOwnInstallation;
    rec.origLibraryId = 0;
    if (rec.LibraryTypeId == kTypeMagnetic) {
        rec.ThresholdPercentage = 85;
        rec.ThresholdVariation = 15;
        rec.LowWaterMarkMB = 15;
        // The warning mark is derived from the low mark: 15 + 15 gives 30.
        rec.WarningWaterMark = rec.LowWaterMarkMB + 15;
        rec.ExtendedAttributes |= kInstallMagneticExtended;
    } else {
        rec.LibraryAttribute |= kInstallTapeAttributes;
        rec.ExtendedAttributes |= kInstallTapeExtended;
    }
    // The library-server subtype also gets the tape extended bit on a magnetic type, and its fixed
    // 300-second cache period overrides the type's CacheMountTimeSec set above.
    if (rec.LibrarySubType == kSubTypeLibraryServer) {
        rec.ExtendedAttributes |= kInstallTapeExtended;
        rec.CacheMountPeriodInSec = kInstallLibraryServerCachePeriod;
    }
    delete[] rec.Descript;
    // The description is replaced by an empty string before the insert; with nothrow a failed
    // allocation yields null instead of throwing.
    rec.Descript = new (std::nothrow) char[1]{};
    if (rec.Descript == nullptr) {
        setError(MM_STATUS_ALLOCATION_FAILED);
        return work.fail();
    }

    // The prefix is copied before addLibrary because the name is rebuilt from it once the id
    // exists.
    const std::string prefix = rec.LibraryName;
    if (addLibrary(rec, libraryId, use) != 0) return work.fail();
    // Prefix "Lib" and id 12 give "Lib12"; the result is checked against 128 before being copied
    // into the fixed-size name buffer.
    const std::string name = prefix + std::to_string(libraryId);
    if (checkString(name.c_str(), 128) != 0) return work.fail();
    zkstrcpy(rec.LibraryName, name.c_str(), sizeof rec.LibraryName);
    // An alias is built only when the caller left it empty. Magnetic libraries reuse the name;
    // others get vendor, model and id, prefixed with "LS " for the library-server subtype, e.g.
    // vendor V, model M, id 12 give "LS V M 12".
    if (rec.AliasName[0] == '\0') {
        std::string alias;
        if (rec.LibraryTypeId == kTypeMagnetic)
            alias = name;
        else
            alias = (rec.LibrarySubType == kSubTypeLibraryServer ? "LS " : "") + std::string(rec.LibraryVendor) + " " +
                    rec.LibraryModel + " " + std::to_string(libraryId);
        mmdb::utf8BoundedCopy(rec.AliasName, alias.c_str(), 513);
    }
    // The second write stores the final name and alias on the row addLibrary just inserted, keyed
    // by the new id.
    if (executeUpdateQuery(StatementText(*this, "%s = %d", "LibraryId", libraryId),
                           StatementText(*this, "%s = '%s', %s = N'%b'", "LibraryName", rec.LibraryName, "AliasName",
                                         rec.AliasName),
                           use) != 0)
        return work.fail();

    MMSpareGroupDB spares(log);
    // Builds a pool for the new library, copying the GUID only when one is given. On failure it
    // copies the spare DB's error into this object and returns false.
    auto createPool = [&](const char* poolName, CreatePool create, int lowWaterMark, const char* guid) {
        MMSpareGroup_t pool;
        mmdb::utf8BoundedCopy(pool.SpareGroupName, poolName, sizeof pool.SpareGroupName);
        pool.LibraryId = libraryId;
        pool.LowWaterMark = lowWaterMark;
        if (guid != nullptr) zkstrcpy(pool.ExternalGUID, guid, sizeof pool.ExternalGUID);
        int poolId = 0;
        if ((spares.*create)(pool, poolId, use) == 0) return true;
        getErrCodeAndString(spares);
        return false;
    };
    bool needed = false;
    // `needed` starts false and is set per library type; the five default pools are created only
    // when it is true.
    types.areDefaultGroupsNeeded(rec.LibraryTypeId, needed);
    if (needed) {
        MMConfigsDB configs(log);
        int lowWaterMark = mmdb::configkey::kLowWatermarkThresholdDefault;
        // A failed config read is not fatal: the default is restored, logged at level 3, and
        // installation goes on.
        if (configs.getConfigParamValue(mmdb::configkey::kLowWatermarkThreshold, lowWaterMark, nullptr) != 0) {
            lowWaterMark = mmdb::configkey::kLowWatermarkThresholdDefault;
            log.mmDebug(3, 0, kInstall,
                        "Failed to get default low watermark for new library [%s], due to error [%s]. Continue with "
                        "default as %d.",
                        rec.LibraryName, configs.getLastErrorText(), lowWaterMark);
        }
        // Pools are created in the order listed, and the first failure skips the rest and rolls
        // back everything. Only the scratch pool gets the configured low water mark and the
        // caller's GUID; the others get -1.
        if (!createPool("Default Scratch", &MMSpareGroupDB::createDefaultSpareGrp, lowWaterMark, scratchPoolGUID) ||
            !createPool("Retired Media", &MMSpareGroupDB::createDeprecatedGrp, -1, nullptr) ||
            !createPool("Foreign Media", &MMSpareGroupDB::createForeignGrp, -1, nullptr) ||
            !createPool("Overwrite Protect Media", &MMSpareGroupDB::createAgedGrp, -1, nullptr) ||
            !createPool("Catalog Media", &MMSpareGroupDB::createCatalogGrp, -1, nullptr))
            return work.fail();
    }
    // `needed` is reused for the cleaning pool, which is created only for libraries without an
    // ExternalGUID and with low water mark 1.
    types.isCleaningGrpNeeded(rec.LibraryTypeId, needed);
    if (rec.ExternalGUID[0] == '\0' && needed &&
        !createPool("Cleaning Media", &MMSpareGroupDB::createCleaningGrp, 1, nullptr))
        return work.fail();
    return work.commit();
}
