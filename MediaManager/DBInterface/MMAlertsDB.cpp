/*
 * Builds media-management alerts from a record of optional fields and sends them, and runs
 * periodic senders that turn stored-procedure rows into alerts. Each setter stores a value and
 * sets that field's bit in presenceMask. SendAlert reads only the fields whose bit is set, looks
 * up display names for ids through the other DB interface classes, and hands everything to one
 * EvAlertEx. The periodic senders use none of the record's fields. They read their procedure row
 * by row with getNextRow, send an alert per action, copy or policy, and the two copy senders then
 * pass the copies they reported to clearDetectedCopyAlerts, which clears every other detected copy
 * alert that the same sender owns.
 */
#include "MediaManager/DBInterface/MMAlertsDB.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "Db/Proc/ArchAuxCopyFallenBehindAlert.h"
#include "Db/Proc/ArchBackupCopyFallenBehindAlert.h"
#include "Db/Proc/ArchContentIndexFallenBehindAlert.h"
#include "Db/Proc/MMS2GetKQAlerts.h"
#include "Db/Tbl/ArchGroup.h"
#include "Db/Tbl/NTDetectedAlerts.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMDrivePoolDB.h"
#include "MediaManager/DBInterface/MMExportLocationDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Events/EvAlertEx.h"
#include "Platform/Events/EvEvent.h"
#include "Platform/Events/MessageCatalogue.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"
#include "Platform/Xml/AppMessages.h"

namespace {

// A null pointer becomes an empty string, so setters and comparisons never build a std::string
// from null.
std::string textOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// Alert type and criteria of copies fallen behind, and of content indexing fallen behind.
constexpr int kCopyAlertType = 2;
// Both copy senders and the clearing query use this pair, so a detected alert is cleared only if
// it carries the same type and criteria the senders raise.
constexpr int kCopyCriteria = 56;
constexpr int kContentIndexAlertType = 29;
constexpr int kContentIndexCriteria = 64;

// The clearing query's WHERE buffer: a longer text is not handed to the database.
constexpr std::size_t kClearingWhereCapacity = 32786;

// Entity text of a copy, as the alert system stores it with a detected alert.
std::string copyEntity(int copyId) { return "Copy|" + std::to_string(copyId); }

// An entity text as the database compares it: case and trailing blanks do not count.
std::string comparableEntity(const char* text) {
    // Example: "COPY|17  " becomes "copy|17", so it matches the text built by copyEntity(17) once
    // that text has gone through this function as well.
    std::string out = textOf(text);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // The cast to unsigned char keeps tolower defined for bytes above 127 on platforms where char
    // is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The copy a detected alert is about: the number after the first five characters of its entity
// ("Copy|17"); -1 when there is none. A text that holds no number, or one beyond 32 bits, is
// also -1 (reported on the log), never an exception out of the library.
int detectedCopyId(const char* entityId, EvEvent& log, const char* function) {
    // "Copy|" alone, or anything shorter, has no digits after the prefix, so it names no copy.
    if (entityId == nullptr || std::strlen(entityId) <= 5) return -1;
    const char* digits = entityId + 5;
    char* end = nullptr;
    errno = 0;
    // strtol skips leading blanks, accepts a sign and stops at the first non-digit, so "Copy|17a"
    // still gives 17, while "Copy|x" leaves end at digits and is rejected below.
    const long value = std::strtol(digits, &end, 10);
    // ERANGE catches values beyond long; the explicit bounds catch values that fit a 64-bit long
    // but not an int.
    if (end == digits || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        log.DebugLvl(function, 1, "Detected alert entity [%s] names no copy", entityId);
        return -1;
    }
    return static_cast<int>(value);
}

// The amount of data still to be copied as a localized text ("1.50 GB"): the number is
// formatted for its unit and handed to the unit's message.
std::string copySizeText(EvEvent& event, long long bytes, int localeId) {
    char number[64];
    int messageId = 0x4A00031B;
    // Each step up divides by 1024 and switches to the next unit's message. Example: 1610612736
    // bytes passes the first three thresholds, 1572864, 1536, 1.5, and stops below 1099511627776,
    // giving "1.50" with the fourth message id.
    if (bytes <= 1023) {
        std::snprintf(number, sizeof number, "%lld", bytes);
    } else {
        double scaled = static_cast<double>(bytes) * 0.0009765625;
        messageId = 0x4A00031C;
        if (bytes >= 1048576LL) {
            scaled *= 0.0009765625;
            messageId = 0x4A00031D;
        }
        if (bytes >= 1073741824LL) {
            scaled *= 0.0009765625;
            messageId = 0x4A00031A;
        }
        if (bytes >= 1099511627776LL) {
            scaled *= 0.0009765625;
            messageId = 0x4A00031E;
        }
        std::snprintf(number, sizeof number, "%.2lf", scaled);
    }
    // The formatted number goes in as the message's argument before evPrintf builds the localized
    // text; 255 of the 256 bytes are offered, so the text always ends in a terminating zero.
    event << number;
    char buffer[256] = {};
    event.evPrintf(messageId, buffer, 255, localeId);
    return buffer;
}

// Why a copy has fallen behind: the localized texts of the reason bits, joined by ", ".
std::string fallenBehindReason(int reasonBits, int localeId) {
    // Table order fixes the order of the joined texts. Example: reasonBits 5 yields the texts of
    // bits 0x1 and 0x4, separated by ", ". Bits outside the table are ignored, and 0 yields an
    // empty reason.
    static constexpr struct {
        int bit;
        unsigned long messageId;
    } kReasons[] = {{0x1, 0x0D0000A5}, {0x2, 0x0D0000A4}, {0x4, 0x0D0000A6}};
    std::string reason;
    for (const auto& entry : kReasons) {
        if ((reasonBits & entry.bit) == 0) continue;
        char text[1024] = {};
        EvGetLocText(entry.messageId, text, sizeof text, localeId);
        if (!reason.empty()) reason += ", ";
        reason += text;
    }
    return reason;
}

}  // namespace

// ---- The record ---------------------------------------------------------------------------------

MMAlertsDB::MMAlertsDB(MMDebug& logger) {
    // The base is initialised first so that getLogger is usable; Init then marks every field
    // absent.
    initBase(logger, "MMAlertsDB");
    Init();
}

MMAlertsDB::~MMAlertsDB() = default;

// Only the mask and the clear flag are reset. Stored values and messageArguments keep their
// contents, but without their bits none of the values is sent by SendAlert.
void MMAlertsDB::Init() {
    presenceMask = 0;
    clearCondition = false;
}

// Every setter follows this pattern. Example: SetLibraryId then SetDriveId leaves presenceMask at
// 0x3, and a later SetLibraryId only overwrites the value.
void MMAlertsDB::SetLibraryId(int id) {
    libraryId = id;
    presenceMask |= kLibraryId;
}
void MMAlertsDB::SetDriveId(int id) {
    driveId = id;
    presenceMask |= kDriveId;
}
void MMAlertsDB::SetOtherLibId(int id) {
    otherLibId = id;
    presenceMask |= kOtherLibId;
}
void MMAlertsDB::SetRevevEzuzeClientId(int id) {
    revevEzuzeClientId = id;
    presenceMask |= kRevevEzuzeClientId;
}
void MMAlertsDB::SetDrivePoolId(int id) {
    drivePoolId = id;
    presenceMask |= kDrivePoolId;
}
void MMAlertsDB::SetCopyId(int id) {
    copyId = id;
    presenceMask |= kCopyId;
}
void MMAlertsDB::SetSparePoolId(int id) {
    sparePoolId = id;
    presenceMask |= kSparePoolId;
}
void MMAlertsDB::SetMountPathId(int id) {
    mountPathId = id;
    presenceMask |= kMountPathId;
}
void MMAlertsDB::SetDescription(const char* text) {
    description = textOf(text);
    presenceMask |= kDescription;
}
void MMAlertsDB::SetThreshold(unsigned long value) {
    threshold = value;
    presenceMask |= kThreshold;
}
void MMAlertsDB::SetMediaSpaceLeft(unsigned long space) {
    mediaSpaceLeft = space;
    presenceMask |= kMediaSpaceLeft;
}
void MMAlertsDB::SetMediaId(int id) {
    mediaId = id;
    presenceMask |= kMediaId;
}
void MMAlertsDB::SetExportLocationId(int id) {
    exportLocationId = id;
    presenceMask |= kExportLocationId;
}
void MMAlertsDB::SetFailureReason(const char* text) {
    failureReason = textOf(text);
    presenceMask |= kFailureReason;
}
void MMAlertsDB::SetComment(const char* text) {
    comment = textOf(text);
    presenceMask |= kComment;
}
void MMAlertsDB::SetThresholdReason(const char* text) {
    thresholdReason = textOf(text);
    presenceMask |= kThresholdReason;
}
void MMAlertsDB::SetMediaLabel(const char* text) {
    mediaLabel = textOf(text);
    presenceMask |= kMediaLabel;
}
void MMAlertsDB::SetMessageId(int id) {
    messageId = id;
    presenceMask |= kMessageId;
}
void MMAlertsDB::SetMediaList(const std::vector<std::string>& media) {
    mediaList = media;
    presenceMask |= kMediaList;
}
void MMAlertsDB::SetMoreMediaToCome(bool more) {
    moreMediaToCome = more;
    presenceMask |= kMoreMediaToCome;
}
void MMAlertsDB::SetKqInitiator(const char* text) {
    kqInitiator = textOf(text);
    presenceMask |= kKqInitiator;
}
void MMAlertsDB::SetKqPolicyId(int id) {
    kqPolicyId = id;
    presenceMask |= kKqPolicyId;
}
void MMAlertsDB::SetMessageFormat(const char* text) {
    messageFormat = textOf(text);
    presenceMask |= kMessageFormat;
}
void MMAlertsDB::SetRecallTime(int time) {
    recallTime = time;
    presenceMask |= kRecallTime;
}
void MMAlertsDB::SetRecallReason(const char* text) {
    recallReason = textOf(text);
    presenceMask |= kRecallReason;
}
void MMAlertsDB::SetRecallDestination(const char* text) {
    recallDestination = textOf(text);
    presenceMask |= kRecallDestination;
}
void MMAlertsDB::SetJobId(long long id) {
    jobId = id;
    presenceMask |= kJobId;
}

int MMAlertsDB::SendAlert(int alertId, int condition, int criteria, bool direct) {
    // The DB objects and records are built up front, whether or not their field is present, so
    // each look-up below writes into a record that outlives its branch.
    MMDebug& logger = *getLogger();
    EvAlertEx alert;
    // Look-ups run without a transaction; their failures stay in these objects (a failed look-up
    // leaves its record empty, so the alert gets an empty name).
    MMDriveDB drives(logger);
    MMDrive_t drive;
    MMLibraryDB libraries(logger);
    MMLibrary_t library;
    MMMiscDB misc(logger);
    APP_Client_t client;
    MMDrivePoolDB drivePools(logger);
    MMDrivePool_t drivePool;
    MMExportLocationDB exportLocations(logger);
    MMExportLocation_t exportLocation;
    MMSpareGroupDB sparePools(logger);
    MMSpareGroup_t sparePool;
    MMMountPathDB mountPaths(logger);

    // A non-direct alert carries its id and condition in the alert object itself; a direct one
    // passes them at send time instead.
    if (!direct) {
        alert.setAlert(alertId, nullptr);
        alert.setCondition(condition);
    }

    const auto has = [this](unsigned long long bit) { return (presenceMask & bit) != 0; };
    if (has(kLibraryId)) {
        alert.setLibraryId(libraryId, nullptr);
        libraries.getInfo(libraryId, library, nullptr);
        alert.setLibraryName(library.AliasName);
    }
    if (has(kDriveId)) {
        // The id overload is set first and then overwritten by the looked-up alias name; the drive
        // pool, export location and spare pool branches follow the same order.
        alert.setDriveName(static_cast<unsigned long>(driveId));
        drives.getInfo(driveId, drive, nullptr);
        alert.setDriveName(std::string(drive.AliasName));
    }
    if (has(kDescription)) alert.setDescription(description);
    if (has(kJobId)) alert.setJobId(jobId);
    if (has(kThreshold)) alert.setThreshold(threshold);
    if (has(kOtherLibId)) {
        // The library name now names the other library. A record of its own, so that a failed
        // look-up hands an empty name rather than the first library's.
        alert.setOtherLibId(static_cast<unsigned long>(otherLibId));
        MMLibrary_t otherLibrary;
        libraries.getInfo(otherLibId, otherLibrary, nullptr);
        alert.setLibraryName(otherLibrary.AliasName);
    }
    if (has(kRevevEzuzeClientId)) {
        // The client's network host name becomes the displayed name of this client id.
        alert.SetRevevEzuzeClientId(revevEzuzeClientId);
        misc.getClientInfo(revevEzuzeClientId, client, nullptr);
        alert.setRevevEzuzeName(client.net_hostname);
    }
    if (has(kMediaSpaceLeft)) alert.setMediaSpaceLeft(mediaSpaceLeft);
    if (has(kDrivePoolId)) {
        alert.setDrivePoolName(static_cast<unsigned long>(drivePoolId));
        drivePools.getInfo(drivePoolId, drivePool, nullptr);
        alert.setDrivePoolName(std::string(drivePool.DrivePoolName));
    }
    if (has(kMediaId)) alert.setMediaId(mediaId);
    if (has(kExportLocationId)) {
        alert.setExportLocation(static_cast<unsigned long>(exportLocationId));
        exportLocations.getInfo(exportLocationId, exportLocation, nullptr);
        alert.setExportLocName(exportLocation.ExportLocation);
    }
    if (has(kCopyId)) alert.setCopyId(static_cast<unsigned long>(copyId));
    if (has(kFailureReason)) alert.setFailureReason(failureReason);
    if (has(kComment)) alert.setComment(comment);
    if (has(kSparePoolId)) {
        alert.setSparePoolName(static_cast<unsigned long>(sparePoolId));
        sparePools.getInfo(sparePoolId, sparePool, nullptr);
        alert.setSparePoolMountPathName(std::string(sparePool.SpareGroupName));
    }
    if (has(kMountPathId)) {
        // Shares the name field with the spare pool: the mount path's name wins.
        std::string mountPathName;
        mountPaths.getMountPathName(mountPathId, mountPathName, nullptr);
        alert.setMountPathName(static_cast<unsigned long>(mountPathId));
        alert.setSparePoolMountPathName(mountPathName);
    }
    if (has(kThresholdReason)) alert.setThresholdCommen(thresholdReason);
    if (has(kMediaLabel)) alert.setMediaLable(mediaLabel);

    // Always applied, so a record whose flag was never set sends false explicitly.
    alert.ClearCondition(clearCondition);

    // The message fields: the record's arguments follow each one that is present.
    const auto appendArguments = [&] {
        if (!messageArguments.empty()) alert << &messageArguments;
    };
    if (has(kMessageId)) {
        alert.setFailureReasonParams(messageId, 0);
        appendArguments();
    }
    if (has(kMediaList)) {
        alert.setMediaList(mediaList);
        appendArguments();
    }
    if (has(kMoreMediaToCome)) {
        alert.setMoreMediaToCome(moreMediaToCome);
        appendArguments();
    }
    if (has(kRecallReason)) {
        alert.setRecallReason(recallReason);
        appendArguments();
    }
    if (has(kRecallDestination)) {
        alert.setRecallDestination(recallDestination);
        appendArguments();
    }
    if (has(kRecallTime)) {
        alert.setRecallTime(recallTime);
        appendArguments();
    }
    if (has(kKqInitiator)) {
        alert.setKqInitiator(kqInitiator);
        appendArguments();
    }
    if (has(kKqPolicyId)) {
        alert.setKqPolicyId(kqPolicyId);
        appendArguments();
    }
    if (has(kMessageFormat)) {
        alert.fmtNewMsgString(messageFormat.c_str());
        appendArguments();
    }

    if (direct) {
        alert.sendAlert(alertId, criteria, condition);
    } else {
        alert.sendAlert(0, 0, 0);
    }
    return 0;
}

// ---- Off-site tracking ----------------------------------------------------------------------------

int MMAlertsDB::SendKQAlerts() {
    // The isolation type and the procedure's input are fixed values; the procedure decides which
    // actions are listed.
    MMS2GetKQAlerts procedure(nullptr);
    procedure.setIsolationType(4);
    procedure.setValues(2);

    // One action: the values of its first row, the policy of its last, its media in row order.
    struct Action {
        int action = 0;
        std::string initiator, source, transit, destination;
        int policyId = 0;
        std::vector<int> media;
    };
    EvAlertEx alert;
    const auto send = [&alert](const Action& action) {
        // A fresh alert each time: no field of an earlier action may ride along.
        alert.Clear();
        alert.setAlert(2022, nullptr);
        alert.setCondition(action.action);
        alert.setKqInitiator(action.initiator);
        alert.setKqSourceLoc(action.source);
        alert.setKqTransitLoc(action.transit);
        alert.setKqDestLoc(action.destination);
        alert.setKqPolicyId(action.policyId);
        if (!action.media.empty()) alert.setMediaList(action.media);
        alert.sendAlert(0, 0, 0);
    };
    const auto actionOf = [](const MMS2GetKQAlerts_t& row) {
        Action action;
        action.action = row.o_AlertAction;
        action.initiator = row.o_Initiator;
        action.source = row.o_SourceLoc;
        action.transit = row.o_IntransitLoc;
        action.destination = row.o_DestinationLoc;
        action.policyId = row.o_PolicyId;
        return action;
    };

    // pending holds the action being gathered, pendingActionId its action id, and isPending
    // whether anything is held; state is getNextRow's cursor.
    Action pending;
    bool isPending = false;
    int pendingActionId = -1;
    int state = 0;
    int returnCode = 0;
    while ((returnCode = getNextRow(procedure, &state, -1, 0)) == 0) {
        const MMS2GetKQAlerts_t& row = *procedure.getDataPtr();
        // A media-less row is sent at once and leaves the gathering untouched, so rows of one
        // action that straddle it still form one alert.
        if (row.o_MediaId == 0) {
            send(actionOf(row));
            continue;
        }
        // Example: rows (action 1, id 5, "a", media 10), (1, 5, "a", 11) and (1, 6, "a", 12) give
        // one alert with media 10 and 11, then a second with media 12 when the loop ends.
        if (isPending && row.o_AlertAction == pending.action && row.o_ActionId == pendingActionId &&
            std::strcmp(row.o_Initiator, pending.initiator.c_str()) == 0) {
            pending.media.push_back(row.o_MediaId);
            pending.policyId = row.o_PolicyId;
            continue;
        }
        // A new action starts: the previous one is complete and goes out before its record is
        // replaced.
        if (isPending) send(pending);
        pending = actionOf(row);
        pending.media.push_back(row.o_MediaId);
        pendingActionId = row.o_ActionId;
        isPending = true;
    }
    // The action being gathered goes out even when a fetch failed: an alert with the media read
    // so far beats a lost one, as the procedure may not offer the action again.
    if (isPending) send(pending);
    // The last return code is recorded in every case; kNoData is the normal end of the rows and
    // answers 0.
    setDBError(returnCode);
    if (returnCode != mmdb::db::kNoData) {
        // Marks the failure as a fetch failure tied to this procedure, so getLastErrorText below
        // reports it.
        setFailure(MM_STATUS_FETCH_FAILED, procedure, returnCode);
        getLogger()->Error("MMAlertsDB::SendKQAlerts", "Failed to read the off-site tracking actions. DBErr[%d] [%s]",
                           returnCode, getLastErrorText());
        return -1;
    }
    return 0;
}

// ---- Copies and content indexing fallen behind ---------------------------------------------------

int MMAlertsDB::SendAuxCopyFallenBehindAlerts() {
    static constexpr const char* kFunction = "MMAlertsDB::SendAuxCopyFallenBehindAlerts";
    ArchAuxCopyFallenBehindAlert procedure(nullptr);
    EvAlertEx alert;
    std::vector<int> reportedCopies;
    EvEvent event;
    App::AuxcopyFallenBehindAlertInfo info;
    std::string xml;
    std::string reason;
    // Taken once, so every row's age in days is measured against the same moment.
    const long now = static_cast<long>(mmdb::nowSeconds());

    procedure.setIsolationType(4);
    procedure.setValues(0);

    int state = 0;
    int returnCode = 0;
    while ((returnCode = getNextRow(procedure, &state, -1, 0)) == 0) {
        const ArchAuxCopyFallenBehindAlert_t& row = *procedure.getDataPtr();
        // Recorded before the event-only branch, so copies reported only as events are also kept
        // out of the clearing pass.
        reportedCopies.push_back(row.o_copyId);
        const int localeId = event.getLocaleId();
        const std::string size = copySizeText(event, row.o_bytesNotCopied, localeId);
        reason.clear();

        if (row.o_onlyEvent != 0) {
            // Whole days by integer division. Example: 200000 seconds since the oldest job ended
            // gives 2.
            const long days = (now - row.o_oldestJobEndTime) / 86400;
            event << row.o_policyName << row.o_copyName << size.c_str() << days;
            event.CriticalEvent(0x0D0000B8, 0, 256);
            event.DebugLvl(kFunction, 2,
                           "Storage policy copy [%s/%s] is having %s data to copy and %ld days oldest backup job in to "
                           "be copied state",
                           row.o_policyName, row.o_copyName, size.c_str(), days);
            continue;
        }

        alert.Clear();
        alert.setStorPolicyId(row.o_policyId, nullptr);
        alert.setStorPolicyName(row.o_policyName);
        alert.setCopyId(static_cast<unsigned long>(row.o_copyId));
        alert.setCopyName(row.o_copyName);
        alert.setBytesToBeCopied(row.o_bytesNotCopied);
        alert.setNumOfJobsToBeCopied(row.o_nJobsNotCopied);
        alert.setOldestJobEndTime(row.o_oldestJobEndTime);
        // The same info object serves every row; the hours and the reason are overwritten before
        // each serialization.
        info.setint64(1, 1, 518406003, 5073023, row.o_hoursForCopy);
        reason = fallenBehindReason(row.o_alertReason, localeId);
        event << row.o_copyName << row.o_policyName << size.c_str() << reason.c_str();
        event.CriticalEvent(0x0D0000D2, 0, 256);
        event.DebugLvl(kFunction, 3,
                       "Copy [%s] belonging to Storage Policy [%s] has %s data yet to be copied. Fallen behind "
                       "reason : ' %s '",
                       row.o_copyName, row.o_policyName, size.c_str(), reason.c_str());
        info.setstring(3, 3, 518406003, 15110848, reason);
        // Returning here skips the remaining rows and the clearing pass, so no copy loses an alert
        // on the strength of an unfinished list.
        if (info.serialize(xml, false) != 0) {
            event.Debug(kFunction, "Error in serializing xml string");
            return -1;
        }
        alert.setDescription(xml);
        // No reason left: the copy is behind no more than allowed, so its condition is cleared.
        if (reason.empty()) alert.SetConditionCleared(true);
        alert.sendAlert(kCopyAlertType, kCopyCriteria, 0);
    }
    if (returnCode != mmdb::db::kNoData) {
        // The list of copies still behind is incomplete: clearing now could clear one of them.
        event.Error(kFunction, "Failed to read the copies fallen behind, DBErr[%d] [%s]; no alert is cleared",
                    returnCode, procedure.getErrorStr(returnCode));
        return 0;
    }
    clearDetectedCopyAlerts(reportedCopies, CopyOwner::AuxiliaryCopies, kFunction);
    return 0;
}

int MMAlertsDB::SendBackupCopyFallenBehindAlerts() {
    static constexpr const char* kFunction = "MMAlertsDB::SendBackupCopyFallenBehindAlerts";
    EvAlertEx alert;
    EvEvent event;
    ArchBackupCopyFallenBehindAlert procedure(nullptr);
    std::vector<int> reportedCopies;

    procedure.setIsolationType(4);
    procedure.setValues(0);

    int state = 0;
    int returnCode = 0;
    while ((returnCode = getNextRow(procedure, &state, -1, 0)) == 0) {
        const ArchBackupCopyFallenBehindAlert_t& row = *procedure.getDataPtr();
        // Every row is a default copy behind schedule; its id shields its alert from this sender's
        // clearing pass.
        reportedCopies.push_back(row.o_CopyId);
        alert.Clear();
        alert.setStorPolicyId(row.o_StoragePolicyId, nullptr);
        alert.setStorPolicyName(row.o_StoragePolicyName);
        alert.setCopyId(static_cast<unsigned long>(row.o_CopyId));
        alert.setCopyName(row.o_CopyName);
        alert.setNumOfJobsToBeCopied(row.o_NoOfJobsToBeBackupCopied);
        event.DebugLvl(kFunction, 3, "Send backup copy fallen Behind Alert for Storage Policy[%s].",
                       row.o_StoragePolicyName);
        alert.sendAlert(kCopyAlertType, kCopyCriteria, 0);
    }
    if (returnCode != mmdb::db::kNoData) {
        event.Error(kFunction, "Failed to read the copies fallen behind, DBErr[%d] [%s]; no alert is cleared",
                    returnCode, procedure.getErrorStr(returnCode));
        return 0;
    }
    clearDetectedCopyAlerts(reportedCopies, CopyOwner::DefaultCopies, kFunction);
    return 0;
}

void MMAlertsDB::clearDetectedCopyAlerts(const std::vector<int>& reportedCopies, CopyOwner owner,
                                         const char* function) {
    EvAlertEx alert;
    EvEvent event;

    // Example: reported copies 17 and 23 give "entityId NOT IN ('Copy|17', 'Copy|23')". With no
    // reported copy the list is (''), so every detected copy alert of this type and criteria
    // qualifies.
    std::string entities;
    std::set<std::string> reported;
    for (int copy : reportedCopies) {
        if (!entities.empty()) entities += ", ";
        entities += "'" + copyEntity(copy) + "'";
        reported.insert(comparableEntity(copyEntity(copy).c_str()));
    }
    std::string where = "alertType = " + std::to_string(kCopyAlertType) +
                        " AND criteria = " + std::to_string(kCopyCriteria);
    const std::string notIn = " AND entityId NOT IN (" + (entities.empty() ? std::string("''") : entities) + ")";
    // A list too long for the query is applied here instead, row by row, so that no copy still
    // behind loses its alert to a shortened list.
    const bool filterHere = where.size() + notIn.size() > kClearingWhereCapacity;
    if (!filterHere) where += notIn;

    NTDetectedAlerts detected(nullptr);
    detected.setWhere(where.c_str());
    detected.setIsolationType(4);

    int state = 0;
    // The loop ends at the first non-zero return, whether that is the end of rows or a failure.
    while (getNextRow(detected, &state, -1, 0) == 0) {
        const char* entityId = detected.getDataPtr()->entityId;
        // NOT IN never selects an absent entity; the row-by-row filter agrees.
        if (filterHere && (entityId == nullptr || reported.count(comparableEntity(entityId)) != 0)) continue;

        alert.Clear();
        const int copy = detectedCopyId(entityId, event, function);

        ArchGroup policy(nullptr);
        policy.setIsolationType(4);
        // Finds the storage policy that owns the copy through archGroupCopy; its defaultCopy
        // decides which sender may clear this alert.
        policy.setWhere("id = (select archGroupId from archGroupCopy where id = %d)", copy);
        if (getOneRow(policy, false, -1, 0) != 0) {
            event.DebugLvl(function, 0, "Could not find storage policy for copy:[%d]", copy);
        } else {
            const ArchGroup_t& group = *policy.getDataPtr();
            alert.setStorPolicyId(group.id, nullptr);
            // The auxiliary sender leaves the policy's default copy to the backup sender, and the
            // backup sender leaves every other copy to the auxiliary sender, so neither clears an
            // alert the other still maintains.
            if (owner == CopyOwner::AuxiliaryCopies && copy == group.defaultCopy) {
                event.DebugLvl(function, 2,
                               "Not Sending condition cleared flag for copy:[%d][Alert configured for backup copy "
                               "fallen behind.]",
                               copy);
                continue;
            }
            if (owner == CopyOwner::DefaultCopies && copy != group.defaultCopy) {
                event.DebugLvl(function, 2,
                               "Not Sending condition cleared flag for copy:[%d][Alert configured for Auxilary copy "
                               "fallen behind.]",
                               copy);
                continue;
            }
        }
        event.DebugLvl(function, 2, "Sending condition cleared flag for copy:[%d]", copy);
        alert.setCopyId(static_cast<unsigned long>(copy));
        alert.SetConditionCleared(true);
        alert.sendAlert(kCopyAlertType, kCopyCriteria, 0);
    }
}

int MMAlertsDB::SendContentIndexFallenBehindAlerts() {
    static constexpr const char* kFunction = "MMAlertsDB::SendContentIndexFallenBehindAlerts";
    ArchContentIndexFallenBehindAlert procedure(nullptr);
    EvAlertEx alert;
    EvEvent event;
    procedure.setIsolationType(4);
    procedure.setValues();

    int state = 0;
    // Any non-zero return ends the loop; this sender answers 0 either way and clears no earlier
    // alert.
    while (getNextRow(procedure, &state, -1, 0) == 0) {
        const ArchContentIndexFallenBehindAlert_t& row = *procedure.getDataPtr();
        alert.Clear();
        alert.setStorPolicyId(row.o_policyId, nullptr);
        alert.setStorPolicyName(row.o_policyName);
        alert.setBytesToBeCopied(row.o_bytesNotContentIndexed);
        alert.setNumOfJobsToBeCopied(row.o_nJobsNotContentIndexed);
        alert.setOldestJobEndTime(row.o_oldestJobEndTime);
        event.DebugLvl(kFunction, 3, "Send Content Index fallen Behind Alert for Storage Policy[%s].",
                       row.o_policyName);
        alert.sendAlert(kContentIndexAlertType, kContentIndexCriteria, 0);
    }
    return 0;
}
