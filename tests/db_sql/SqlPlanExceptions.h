/*
 * Gives two fixed lists of name-and-reason pairs and the lookups over them. A table counts as
 * growing with the site when sameName finds it in neither kBoundedTables nor anywhere except the
 * schema: the row-model catalogue's tables or the embedded unowned-table list. A where-clause text
 * is excused only when it equals a kExcusedTexts entry character for character. No code here reads
 * the reasons; they only travel with each name. Nothing holds state, and every call scans its
 * lists from the start, so results depend only on the arguments and the catalogues.
 */
#pragma once

// What the plan test (SqlPlansTest.cpp) does not hold to an index, each with why: the tables
// whose size the configuration bounds, and the texts that no index can serve.

#include <cctype>
#include <string>
#include <string_view>

#include "Db/Embedded/UnownedTables.h"
#include "Db/RowModel/Catalogue.h"

namespace mmdb::test {

// One exemption, made of a name and the reason it holds. Both fields point at string literals in
// the constexpr arrays below, so entries need no ownership or lifetime handling and the arrays are
// built at compile time. Because the arrays are inline constexpr, every file that includes this
// header sees the same single definition.
struct Reasoned {
    // Either a table name, matched by sameName in any case, or a whole where-clause text, matched
    // exactly by isExcused, tabs, doubled spaces and trailing spaces included.
    const char* name;
    // Why the name is exempt. For an excused piece of a longer text, the reason refers back to
    // that longer entry instead of repeating its explanation.
    const char* why;
};

// Tables of a few hundred rows at most, whatever the site's size: a full read of one costs what
// an index read would.
inline constexpr Reasoned kBoundedTables[] = {
    {"APP_ClientGroup", "one row per client group an administrator made"},
    {"APP_Tarrovin", "one row per installation domain the central server knows"},
    {"archGroup", "one row per storage policy an administrator made"},
    {"archGroupCopy", "one row per copy of a storage policy"},
    {"IdxCache", "one row per configured index cache"},
    {"MMBarCodePatternConditions", "the conditions of the configured barcode patterns"},
    {"MMBarCodePatterns", "one row per configured barcode pattern"},
    {"MMBay", "one row per bay of a library"},
    {"MMCenteraAccessNode", "one row per access node of a configured storage cluster"},
    {"MMCenteraInfo", "one row per configured storage cluster"},
    {"MMConfigs", "one row per setting of the service"},
    {"MMCopyManager", "one row per configured copy manager"},
    {"MMCopyManagerCtrl", "one row per host that reaches a copy manager"},
    {"MMCopyMgrVendorInfo", "a catalogue of copy-manager models"},
    {"MMDiskArrayVendorInfo", "a catalogue of disk-array models"},
    {"MMDriveType", "a catalogue of drive kinds"},
    {"MMDriveVendorInfo", "a catalogue of drive models"},
    {"MMDRUInfo", "one row per configured DRU"},
    {"MMExportLocation", "one row per configured export location"},
    {"MMHybridCloudMapping", "one row per hybrid cloud library"},
    {"MMLibrary", "one row per library"},
    {"MMLibraryType", "a catalogue of library kinds"},
    {"MMLibraryVendorInfo", "a catalogue of library models"},
    {"MMMasterPool", "one row per drive type of a library"},
    {"MMMediaType", "a catalogue of media types"},
    {"MMRecFmtMedTyp", "a catalogue of recording formats per media and drive type"},
    {"MMRecordingFormats", "a catalogue of recording formats"},
    {"MMSanSwitchProxy", "one row per configured SAN switch"},
    {"MMSDSStoragePool", "one row per configured distributed-storage pool"},
    {"MMSpareGroup", "one row per spare pool of a library"},
    {"MMSpareGroupToPatterns", "one row per spare pool and barcode pattern"},
    {"MMStoragePoolClientGroupAssociation", "one row per storage pool and client group"},
    {"ntnotificationrule", "one row per configured notification rule"},
    {"ntselcriteria", "the criteria of the configured notification rules"},
    {"simOperatingSystem", "a catalogue of operating systems"},
    {"SMSnapShotEngine", "a catalogue of snapshot engines"},
    {"SProvCriteria", "a catalogue of provisioning criteria"},
    {"SProvProtocol", "a catalogue of provisioning protocols"},
    {"ZTCounter", "one row per named counter"},
    {"ZTGlobalParam", "one row per global parameter"},
};

// Texts that read a growing table whole whatever is declared.
inline constexpr Reasoned kExcusedTexts[] = {
    {" (\t(\t(\t3 > 0 and\tRCId in (\tselect restojob.RCID from JMBkpStats job with (readuncommitted), MMResourceToJob restojob with (readuncommitted)\twhere\tjob.TarrovinId = 2\tand\tjob.appId = 4\tand\tjob.jobId = restojob.jobId_l)\t)\tOR\t(\t5 = 0 AND 6 > 0 AND\tReservationId in (\tselect res.ReservationId from MMResource res with (readuncommitted), ArchGroupCopy copy with (readuncommitted)\twhere\tres.copyId = copy.Id\tand\tcopy.archGroupId = 7)\t)\t)\tAND reservationtype = 2 \tAND releasetime != 0 AND (inuse = 0 OR ReserveBitMask = 0)  ) OR (\treservationtype = 1\tAND NOT EXISTS (SELECT DISTINCT JobId FROM JMJobInfo with (readuncommitted) where JobId = JobId_l) )",
     "an OR with a branch that tests a constant or a bit: every holder is read"},
    {"(ReleaseTime < (dbo.GetUnixTime(GetUTCDate()) - 3) AND ReleaseTime <> 4 AND (ReserveBitMask & (5 | 6)) > 0) OR  (  NOT EXISTS(SELECT 1 FROM JMJobInfo J WHERE J.JobId = MMResourceToJob.JobId_l)  AND  (  (ReserveBitMask & 7) > 0  OR  ( (ReserveBitMask & (8 | 9)) > 0 and  NOT EXISTS(SELECT 1 FROM MMDrive D, MMResource R WHERE D.DriveId = R.DriveId AND R.ReservationId = MMResourceToJob.ReservationId AND (D.DriveOccupied = 1 OR D.MountStatus <> 0))  )  )  )",
     "an OR of bit tests and of holders whose job is gone: every holder is read"},
    {"ClientId = (SELECT top 1 CP.attrVal FROM APP_ClientProp AS CP WHERE CP.componentNameId = 3 AND CP.attrName='Active Physical Node' AND CP.modified = 0)",
     "the key is compared with a text the sub-query reads: the server converts every row"},
    {"ClientId IN (SELECT DISTINCT ClientId FROM MMDeviceController WHERE DeviceControllerId > 0)",
     "DeviceControllerId > 0 is every controller"},
    {"DriveId = 3 AND ReservationId IN (Select ReservationId from MMResourceToJob RMJOB WITH (NOLOCK) INNER JOIN JMJobInfo JM WITH (NOLOCK) ON (JM.jobId = RMJob.JobId_h OR JM.jobId = RMJob.JobId_l) AND (RMJOB.ReserveBitMask & (4) > 0)) ",
     "the IN list is a bit test over every holder (ReserveBitMask &)"},
    {"DriveId = 3 AND ReservationId IN (Select ReservationId from MMResourceToJob WHERE (ReserveBitMask & (4) > 0)) ",
     "the IN list is a bit test over every holder (ReserveBitMask &)"},
    {"DriveId NOT IN (Select DriveId from MMResource) AND MasterPoolId in (select MP.MasterPoolId from MMMasterPool as MP, MMLibrary as L where DriveEnabled = 3 AND DriveSoftState = 4 AND ((5 - LastServiceTime) > 6)  AND L.LibraryTypeId = 7 AND L.LibraryId = MP.LibraryId AND (L.DriveCleanIntervalInSec < (8 - LastCleantime) AND  CleaningRequired = 1) AND 0 <> (L.LibraryAttribute & 9))",
     "NOT IN the drives of every reservation"},
    {"DriveId NOT IN (select DriveId from MMResource)",
     "NOT IN the drives of every reservation"},
    {"DriveId not in (select DriveId from MMResource where DriveId != 0) AND DriveId in (select DC.DriveId from MMDriveController as DC where DC.DrivePoolId = 3 AND DC.DriveControllerSoftState = 4 AND DC.DriveControllerEnabled = 5 AND DC.DriveAccessible = 6) AND MasterPoolId = 7 AND DriveSoftState = 8 AND DriveEnabled = 9 AND DriveBroken = 10",
     "NOT IN the drives of every reservation"},
    {"DriveId not in (select DriveId from MMResource where DriveId != 0) AND DriveId in (select DC.DriveId from MMDriveController as DC where DC.DrivePoolId = 3 AND DC.DriveControllerSoftState = 4 AND dc.drivecontrollerenabled = 5 and DC.DriveAccessible = 6)AND MasterPoolId = 7 AND DriveSoftState = 8 AND DriveEnabled = 9 AND DriveBroken = 10",
     "NOT IN the drives of every reservation"},
    {"DriveId not in (select DriveId from MMResource where DriveId != 0) AND DriveId in (select DC.DriveId from MMDriveController as DC where DC.DrivePoolId = 3 AND DC.DriveControllerSoftState = 4 AND dc.drivecontrollerenabled = 5 and DC.DriveAccessible = 6)AND MasterPoolId = 7 AND DriveSoftState = 8 AND DriveEnabled = 9 AND DriveBroken = 10 AND CleaningRequired = 11 ",
     "NOT IN the drives of every reservation"},
    {"DriveId not in (select DriveId from MMResource where DriveId != 0) AND DriveId in (select DC.DriveId from MMDriveController as DC where DC.HasScsiReserved = 1) ",
     "NOT IN the drives of every reservation"},
    {"DriveId not in (select DriveId from MMResource where DriveId != 0) AND DriveId in (select DriveId from MMDriveController where DrivePoolId = 3 AND DriveControllerSoftState = 4 AND DriveAccessible = 5) AND MasterPoolId = 6 AND DriveSoftState = 7 AND DriveEnabled = 8 AND DriveBroken = 9 AND CleaningRequired = 10 AND DriveOccupied = 11 ",
     "NOT IN the drives of every reservation"},
    {"DriveId not in (select DriveId from MMResource where DriveId != 0) AND DriveId in (select DriveId from MMDriveController where DrivePoolId = 3 AND DriveControllerSoftState = 4 AND DriveAccessible = 5)AND MasterPoolId = 6 AND DriveSoftState = 7 AND DriveEnabled = 8 AND DriveBroken = 9 AND DriveOccupied = 10",
     "NOT IN the drives of every reservation"},
    {"DrivePoolId = 3 AND HasJobInterrupted = 0 AND LogicalRelease = 0 AND DoNotInterrupt = 0 AND IntrJobId_h = 0 AND IntrJobId_l = 0 AND Preemptable = 1 AND Priority > 4 AND ReservationId IN (Select ReservationId from MMResourceToJob where ReserveBitMask NOT IN (5, 6, 7))",
     "the IN list is a bit test over every holder (ReserveBitMask &)"},
    {"DrivePoolId IN (select DP.DrivePoolId from MMDrivePool as DP, MMMasterPool as MP, ArchGroup as AG where \tAG.defaultCopy = CopyId AND AG.Type = 3 AND DP.DrivePoolType = 4 AND DP.MasterPoolId = MP.MasterPoolId AND MP.LibraryId = 5 )",
     "the sub-query is correlated with the copy and joins every storage policy of a type"},
    {"DrivePoolId in (select drivePoolId from MMDriveController as MMDC, MMDrive as MD, MMMasterPool as MP, MMRecfmtmedtyp as MR where MMDC.driveId=MD.driveId and MD.drivetypeid=MR.drivetypeid and MD.masterpoolid=MP.masterpoolid and MR.mediatypeid=3 and MP.libraryid=4)and DrivePoolSoftState=1 and DrivePoolEnabled=1",
     "the IN list joins every drive controller with its drive and media type"},
    {"DriveTypeId != 3 and MasterPoolId in (select DP.MasterPoolId from MMDrivePool as DP where DP.ClientId > 1)",
     "DriveTypeId != and ClientId > 1 over every drive pool"},
    {"ExportLocationId not in (select ExportLocationId from MMMedia group by ExportLocationId) AND ExportLocationId > 0",
     "NOT IN the export location of every media"},
    {"Flag & 3 = 4",
     "a bit test alone"},
    {"IntrJobId_l != 0",
     "<> alone"},
    {"LibraryId IN (select LC.LibraryId from MMLibraryController as LC, MMHost as H where LC.ClientId = 3 AND LC.LibraryControllerType <> 4)",
     "the sub-query joins every host with no condition on it"},
    {"LibraryId IN (select LC.LibraryId from MMLibraryController as LC, MMHost as H where LC.LibraryControllerType = 3 AND LC.ClientId = 4)",
     "the sub-query joins every host with no condition on it"},
    {"LibraryId IN (select libraryid from MMLibraryController where ((3 > 0) and clientid = 4) or 5 = 0 intersect select libraryid from MMLibraryController where LibraryControllerActive = 1 and LibraryControllerSoftState = 1) and LibraryTypeId <> 6 and LibraryEnabled = 1 and LibrarySoftState = 1 and LibraryBroken = 0 and (BarCodeReaderPresent = 1  or InventoryInProgress = 7) and LibraryAttribute & 8 > 0 and ExtendedAttributes & 9 = 0 and DefaultMediaTypeId NOT BETWEEN 10 and 11",
     "an OR with a test of constants, and an INTERSECT over every active controller"},
    {"MasterPoolId = 3 AND DriveId IN (SELECT R.DriveId FROM MMResource AS R, MMDrive AS D WHERE (R.DriveId = D.DriveId AND ((R.MediaId != D.MediaId) OR (D.MountStatus = 4 OR D.MountStatus = 5))))",
     "the IN list joins every reservation with its drive, compared by <>"},
    {"MasterpoolId IN (Select MasterPoolId from MMMasterPool where LibraryId = 3)AND ReservationId IN (Select ReservationId from MMResourceToJob WHERE (ReserveBitMask & (4) > 0)) ",
     "the IN list is a bit test over every holder (ReserveBitMask &)"},
    {"MediaSideId IN (select V.MediaSideId from MMVolume as V, MMResource as R where V.VolumeId = R.VolumeId) and MediaSideId = 3",
     "the IN list joins every reservation with its volume"},
    {"MediaSideId in (select MS.MediaSideId from MMMediaSide as MS, MMMedia as M, MMLibrary as L, MMLibraryController as LC where MountPathTypeId = 3 AND MS.MediaId = M.MediaId AND M.MediaTypeId = 4 AND M.LibraryId = L.LibraryId AND L.LibraryId = LC.LibraryId AND LC.ClientId = 5)",
     "the IN list joins every media side of a media type with its library's controllers"},
    {"MediaSideId in (select MS.MediaSideId from MMMediaSide as MS, MMMedia as M, MMLibrary as L, MMLibraryController as LC where MountPathTypeId = 3 AND MS.MediaId = M.MediaId AND M.MediaTypeId = 4 AND M.LibraryId = L.LibraryId AND L.LibraryId = LC.LibraryId AND LC.ClientId in (select componentnameId from app_clientprop where attrVal = '5' and modified = 0 and attrName = 'Active Physical Node') )",
     "the IN list joins every media side of a media type with its library's controllers"},
    {"MountPathId > 3 AND MediaSideId IN (select MS.MediaSideId from MMMediaSide as MS, MMMedia as M where MS.MediaId = M.MediaId AND M.MediaTypeId != 4)",
     "the IN list is every media side of media whose type is not the one given (!=)"},
    {"ReservationId NOT IN (SELECT DISTINCT ReservationId FROM MMResourceToJob) AND (\t\t((IntrJobId_h = 0 AND IntrJobId_l = 0) AND HasJobInterrupted = 0 AND LogicalRelease = 0)\tOR\t(IntrJobId_l > 0 AND NOT EXISTS (SELECT DISTINCT ReservationId FROM MMResourceToJob WHERE JobId_l = IntrJobId_l))\tOR\t(HasJobInterrupted > 0))",
     "NOT IN the reservations of every holder"},
    {"SMSnapId not in (select SMSnapId from SMVolSnapMap) AND SMSnapId <> 0",
     "NOT IN the snaps of every volume-snap map"},
    {"SMVolumeId not in (select SMVolumeId from SMVolSnapMap)",
     "NOT IN the volumes of every volume-snap map"},
    {"SealedTime = 0 AND FirstBackupTime > -1 AND Status <> 1 AND Version >= 2 AND SIDBStoreId IN (SELECT DISTINCT ACS.SIDBStoreId FROM archCopySIDBStore ACS WITH (NOLOCK), archGroupCopy AGC WITH (NOLOCK) WHERE ACS.CopyId = AGC.id AND (dedupeFlags & 3) > 0)AND SIDBStoreId IN (SELECT DISTINCT SIDBStoreId FROM IdxSIDBSubStore WITH (NOLOCK) WHERE ClientId = 4)",
     "the IN list is a bit test over every copy's store link"},
    {"SnapShotId = 3 AND JobId NOT IN (SELECT DISTINCT jobId FROM JMJobInfo)",
     "NOT IN every job"},
    {"SubStoreId IN (SELECT Distinct SubStoreId FROM IdxSIDBSubStoreStateHistory WITH (NOLOCK) WHERE Time > 3)AND SIDBStoreId IN (SELECT Distinct SIDBStoreId from archCopySIDBStore WITH (NOLOCK) WHERE (Flags & 4)>0)",
     "the IN list is a bit test over every copy's store link"},
    {"componentNameId = 3 and dataType = 4 and backupType = 5 AND dataPathId in (Select DataPathId from MMDataPath where ((Flags & 6) = 7))",
     "the IN list is a bit test over every data path"},
    {"id in (select clientid from MMhost)",
     "every data-mover host's client"},
    {"librarycontrollerid in (select librarycontrollerid from mmlibrarycontroller where libraryId = 3)or librarycontrollerid not in (select librarycontrollerid from mmlibrarycontroller)",
     "an OR with NOT IN every library controller"},
    {"id in ( SELECT distinct AG.id FROM archGroup AG LEFT JOIN ArchGroupControlHost AGCH ON AGCH.ArchGroupId = AG.id  WHERE AGCH.ControlHostId IS NULL  AND NOT EXISTS (SELECT 1 FROM SMVolume(NOLOCK) WHERE copyid IN (SELECT id FROM archGroupCopy WHERE archGroupId = ag.id AND isSnapCopy = 1 AND id <> ag.defaultSnapCopy))  AND AG.flags & 3 > 0 ) ",
     "an anti-join (LEFT JOIN … IS NULL) over every storage policy's control-host link"},
    {"id in ( SELECT distinct AGC.id FROM archGroup AG INNER JOIN archGroupCopy AGC ON AG.id = AGC.archGroupId AND AGC.isSnapCopy = 1 AND AGC.id <> AG.defaultSnapCopy LEFT JOIN ArchGroupControlHost AGCH ON AGCH.ArchGroupId = AG.id WHERE AGCH.ControlHostId IS NULL  AND NOT EXISTS (SELECT 1 FROM SMVolume(NOLOCK) WHERE copyid = AGC.id ) AND AGC.flags & 3 > 0 ) ",
     "an anti-join (LEFT JOIN … IS NULL) over every storage policy's control-host link"},
    {"job.TarrovinId = 2",
     "a piece of a longer text of this list, explained within it"},
    {"job.appId = 3",
     "a piece of a longer text of this list, explained within it"},
    {"res.copyId = copy.Id",
     "a piece of a longer text of this list, explained within it"},
    {"CONVERT(nvarchar(max),S.value) = 'true'",
     "a piece of a longer text of this list, explained within it"},
    {"DTR.JobId = JMAdminJobInfoTable.jobId",
     "a piece of a longer text of this list, explained within it"},
    {"ST.archGroupCopyId = id",
     "a piece of a longer text of this list, explained within it"},
    {"(Select DataPathId from MMDataPath where ((Flags & 3) = 4))",
     "a piece of a longer text of this list, explained within it"},
    {"(select M.LastBackupTime from MMMediaSide as MS, MMMedia as M where MMMountPath.MediaSideId = MS.MediaSideId and MS.MediaId = M.MediaId), NumberOfWriters",
     "a piece of a longer text of this list, explained within it"},
    {"(Flags & 3) = 4",
     "a piece of a longer text of this list, explained within it"},
    {"ISNULL(Node,'') <> ''",
     "a piece of a longer text of this list, explained within it"},
};

// Compares two names ignoring letter case through std::tolower in the current C locale. Table
// names appear in mixed case across the lists; the excused texts alone hold both
// mmlibrarycontroller and MMLibraryController. E.g. "mmlibrary" and "MMLibrary" match, while
// "MMDrive" and "MMDriveType" do not.
inline bool sameName(std::string_view a, std::string_view b) {
    // Names of different lengths can never match, which rules out prefix matches before any
    // character is read. Two empty names compare equal.
    if (a.size() != b.size()) return false;
    // Each char is cast to unsigned char first. std::tolower accepts only values representable as
    // unsigned char or EOF, and a byte above 127 held in a signed char would otherwise pass a
    // negative value, which is undefined behaviour.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    // Every position matched once lowered.
    return true;
}

// Unlike table names, excused texts are compared exactly: case, tabs, doubled and trailing spaces
// must all agree. That is why the near-identical "DriveId not in" texts, which differ in letter
// case and in a missing space before AND, each have an entry. An empty text is never excused,
// because no entry is empty.
inline bool isExcused(std::string_view text) {
    // A linear scan over every entry on each call. The list is small and fixed, so no index of it
    // is built.
    for (const Reasoned& excused : kExcusedTexts)
        if (text == excused.name) return true;
    // No entry equals the text.
    return false;
}

// A name is a schema table in either of two cases: the row-model catalogue lists it with kind
// Table, or the embedded unowned-table list names it. Both checks use sameName, so case is
// ignored.
inline bool isSchemaTable(std::string_view table) {
    // Catalogue entries whose desc kind is anything other than Table are passed over, even when
    // their name matches.
    for (const rowmodel::CatalogueEntry& entry : rowmodel::catalogue())
        if (entry.desc->kind == db::ObjectKind::Table && sameName(entry.desc->name, table)) return true;
    // Checked only when no catalogue table matched. A name in both sources returns true at the
    // catalogue.
    for (const embedded::UnownedTable& unowned : embedded::unownedTables())
        if (sameName(unowned.name, table)) return true;
    // Neither source names it.
    return false;
}

// A table of the schema that no configuration bounds.
inline bool growsWithTheSite(std::string_view table) {
    // The bounded list is checked before the schema, so a bounded name returns false whether or
    // not the schema holds it. E.g. "mmlibrary" matches "MMLibrary" here and returns false without
    // the catalogue being scanned.
    for (const Reasoned& bounded : kBoundedTables)
        if (sameName(bounded.name, table)) return false;
    // Not bounded, so the answer is whether the schema has the table. A name that both the
    // catalogue and the unowned list lack never counts as growing.
    return isSchemaTable(table);
}

}  // namespace mmdb::test
