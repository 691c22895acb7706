#pragma once

// Alerts of the media-management service, and the periodic alert senders.
//
// As a record: an operation that meets an alertable condition creates one on its logger, fills
// the fields it knows, and sends it. Every filled field reaches the alert; ids of libraries,
// drives, data movers, drive pools, export locations, spare pools and mount paths are turned
// into display names on the way.
//
//   MMAlertsDB alert(log);
//   alert.SetLibraryId(libraryId);
//   alert.SetDriveId(driveId);
//   alert.ClearCondition(true);
//   alert.SendAlert(2001, 2003, 0, false);
//
// As a sender: SendKQAlerts (off-site tracking actions) and the fallen-behind senders read their
// stored procedure and raise one alert per action, copy or storage policy; they use none of the
// record's fields.
//
// Nothing of the record is stored in the database. One object belongs to one thread.

#include <string>
#include <vector>

#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/Events/ArgumentInfo.h"

class MMAlertsDB : public MMBaseDB {
public:
    // Which fields were set: one bit per field. Setters OR their bit in, nothing clears one but
    // Init, so a field set twice keeps its last value.
    enum Presence : unsigned long long {
        kLibraryId = 0x1,
        kDriveId = 0x2,
        kDescription = 0x4,
        kThreshold = 0x8,
        kOtherLibId = 0x10,
        kRevevEzuzeClientId = 0x20,
        kMediaSpaceLeft = 0x40,
        kDrivePoolId = 0x80,
        kMediaId = 0x100,
        kExportLocationId = 0x200,
        kCopyId = 0x400,
        kFailureReason = 0x800,
        kComment = 0x1000,
        kMountPathId = 0x2000,
        kSparePoolId = 0x4000,
        kThresholdReason = 0x10000,
        kMediaLabel = 0x20000,
        kMessageId = 0x40000,
        kMediaList = 0x80000,
        kMoreMediaToCome = 0x100000,
        kKqInitiator = 0x200000,
        kKqPolicyId = 0x400000,
        kMessageFormat = 0x800000,
        kRecallTime = 0x1000000,
        kRecallReason = 0x2000000,
        kRecallDestination = 0x4000000,
        kJobId = 0x8000000,
    };

    explicit MMAlertsDB(MMDebug& logger);
    ~MMAlertsDB() override;

    // No field present, condition not cleared. Run by the constructor.
    void Init();

    // ---- Fields (texts and lists are copied; a null text is taken as empty) -------------------
    void SetLibraryId(int id);
    void SetDriveId(int id);
    void SetOtherLibId(int id);
    void SetRevevEzuzeClientId(int id);
    void SetDrivePoolId(int id);
    void SetCopyId(int id);
    void SetSparePoolId(int id);
    void SetMountPathId(int id);
    void SetDescription(const char* text);
    void SetThreshold(unsigned long threshold);
    void SetMediaSpaceLeft(unsigned long space);
    void SetMediaId(int id);
    void SetExportLocationId(int id);
    void SetFailureReason(const char* text);
    void SetComment(const char* text);
    void ClearCondition(bool clear) { clearCondition = clear; }
    void SetThresholdReason(const char* text);
    void SetMediaLabel(const char* text);
    void SetMessageId(int id);
    void SetMediaList(const std::vector<std::string>& media);
    void SetMoreMediaToCome(bool more);
    void SetKqInitiator(const char* text);
    void SetKqPolicyId(int id);
    void SetMessageFormat(const char* text);
    void SetRecallTime(int time);
    void SetRecallReason(const char* text);
    void SetRecallDestination(const char* text);
    void SetJobId(long long id);

    unsigned long long getPresenceMask() const { return presenceMask; }
    // Arguments appended to the alert's message after each of the message fields (message id,
    // media list, more media, recall reason, destination and time, initiator, policy, format).
    ArgumentInfo& getMessageArguments() { return messageArguments; }

    // Sends an alert with every field set so far (the record is not changed, so a second send
    // repeats them). Not direct: the alert carries alertId and condition and is sent as
    // (0, 0, 0); direct: it is sent as (alertId, criteria, condition). Names are looked up
    // without a transaction; a failed look-up hands an empty name. Answers 0.
    int SendAlert(int alertId, int condition, int criteria, bool direct);

    // ---- Periodic senders (no transaction; the procedures are read at isolation type 4) -------

    // One alert 2022 per off-site tracking action listed by MMS2GetKQAlerts: consecutive rows of
    // one action (action, action id, initiator) become one alert with their media ids; a row
    // without media (media id 0) is an alert of its own. 0; -1 with 259 when a fetch fails (the
    // action being gathered is still sent, with the media read so far).
    int SendKQAlerts();

    // One alert (type 2, criteria 56) per auxiliary copy fallen behind, or a critical event for
    // rows marked event-only; then clears the detected alerts of other non-default copies. 0, or
    // -1 when the alert's XML description cannot be written (no further alert, no clearing).
    int SendAuxCopyFallenBehindAlerts();

    // One alert (type 2, criteria 56) per backup copy fallen behind; then clears the detected
    // alerts of other default copies. 0.
    int SendBackupCopyFallenBehindAlerts();

    // One alert (type 29, criteria 64) per storage policy whose content indexing has fallen
    // behind. 0.
    int SendContentIndexFallenBehindAlerts();

private:
    // Which copies a clearing pass may clear: the auxiliary sender owns non-default copies, the
    // backup sender default copies.
    enum class CopyOwner { AuxiliaryCopies, DefaultCopies };

    // Sends "condition cleared" for every detected type 2 / criteria 56 alert of a copy owned by
    // the sender that is not among the reported copies.
    void clearDetectedCopyAlerts(const std::vector<int>& reportedCopies, CopyOwner owner, const char* function);

    int libraryId = 0;
    int driveId = 0;
    int otherLibId = 0;
    int revevEzuzeClientId = 0;
    int drivePoolId = 0;
    int copyId = 0;
    int sparePoolId = 0;
    int mountPathId = 0;
    std::string description;
    unsigned long threshold = 0;
    unsigned long mediaSpaceLeft = 0;
    int mediaId = 0;
    int exportLocationId = 0;
    std::string failureReason;
    std::string comment;
    bool clearCondition = false;
    std::string thresholdReason;
    std::string mediaLabel;
    int messageId = 0;
    std::vector<std::string> mediaList;
    bool moreMediaToCome = false;
    std::string kqInitiator;
    int kqPolicyId = 0;
    std::string messageFormat;
    int recallTime = 0;
    std::string recallReason;
    std::string recallDestination;
    long long jobId = 0;
    unsigned long long presenceMask = 0;
    ArgumentInfo messageArguments;
};
