#pragma once

// An alert under construction. The setters fill fields (AlertFields records which were set);
// sendAlert hands a copy of every field to the process-wide event sink (EventSink.h). Sending
// does not empty the alert: a second send carries the same fields again, until Clear().
//
//   EvAlertEx alert;
//   alert.setAlert(2022, nullptr);
//   alert.setCondition(action);
//   alert.setKqInitiator(initiator);
//   alert.sendAlert(0, 0, 0);
//
// The by-id overloads take the id as an unsigned 64-bit number; their name overloads set the
// display name. Not thread-safe: one thread per object.

#include <cstdarg>
#include <string>
#include <vector>

#include "Platform/Events/AlertFields.h"
#include "Platform/Events/ArgumentInfo.h"
#include "Platform/Log/FormatText.h"

class EvAlertEx {
public:
    EvAlertEx() = default;

    // Every field back to unset.
    void Clear() { fields_ = {}; }

    // Identity.
    void setAlert(long alertId, const char* text = nullptr);
    void setCondition(long condition) { fields_.condition = condition; }
    void ClearCondition(bool clear) { fields_.clearCondition = clear; }
    void SetConditionCleared(bool cleared) { fields_.conditionCleared = cleared; }

    // Entities. An id setter given no name sets the matching name to an empty text.
    void setLibraryId(long id, const char* name = nullptr);
    void setLibraryName(const char* name);
    void setOtherLibId(unsigned long id) { fields_.otherLibId = id; }
    void setDriveName(unsigned long driveId) { fields_.driveId = driveId; }
    void setDriveName(std::string name) { fields_.driveName = std::move(name); }
    void SetRevevEzuzeClientId(long clientId) { fields_.revevEzuzeClientId = clientId; }
    void setRevevEzuzeName(const char* name);
    void setDrivePoolName(unsigned long drivePoolId) { fields_.drivePoolId = drivePoolId; }
    void setDrivePoolName(std::string name) { fields_.drivePoolName = std::move(name); }
    void setExportLocation(unsigned long exportLocationId) { fields_.exportLocationId = exportLocationId; }
    void setExportLocName(const char* name);
    void setSparePoolName(unsigned long sparePoolId) { fields_.sparePoolId = sparePoolId; }
    void setMountPathName(unsigned long mountPathId) { fields_.mountPathId = mountPathId; }
    void setSparePoolMountPathName(std::string name) { fields_.sparePoolMountPathName = std::move(name); }
    void setStorPolicyId(long id, const char* name = nullptr);
    void setStorPolicyName(const char* name);
    void setCopyId(unsigned long copyId) { fields_.copyId = copyId; }
    void setCopyName(const char* name);
    void setMediaId(long mediaId) { fields_.mediaId = mediaId; }

    // Values.
    void setDescription(std::string text) { fields_.description = std::move(text); }
    void setJobId(long long jobId) { fields_.jobId = jobId; }
    void setThreshold(unsigned long threshold) { fields_.threshold = threshold; }
    void setMediaSpaceLeft(unsigned long space) { fields_.mediaSpaceLeft = space; }
    void setFailureReason(std::string text) { fields_.failureReason = std::move(text); }
    void setComment(std::string text) { fields_.comment = std::move(text); }
    void setThresholdCommen(std::string text) { fields_.thresholdComment = std::move(text); }
    void setMediaLable(std::string label) { fields_.mediaLabel = std::move(label); }
    void setFailureReasonParams(int messageId, int param);
    void setMediaList(const std::vector<std::string>& media) { fields_.mediaList = media; }
    void setMediaList(const std::vector<int>& mediaIds) { fields_.mediaIdList = mediaIds; }
    void setMoreMediaToCome(bool more) { fields_.moreMediaToCome = more; }
    void setRecallReason(std::string text) { fields_.recallReason = std::move(text); }
    void setRecallDestination(std::string text) { fields_.recallDestination = std::move(text); }
    void setRecallTime(long time) { fields_.recallTime = time; }
    void setKqInitiator(std::string text) { fields_.kqInitiator = std::move(text); }
    void setKqSourceLoc(std::string text) { fields_.kqSourceLoc = std::move(text); }
    void setKqTransitLoc(std::string text) { fields_.kqTransitLoc = std::move(text); }
    void setKqDestLoc(std::string text) { fields_.kqDestLoc = std::move(text); }
    void setKqPolicyId(int policyId) { fields_.kqPolicyId = policyId; }
    void setBytesToBeCopied(long long bytes) { fields_.bytesToBeCopied = bytes; }
    void setNumOfJobsToBeCopied(int jobs) { fields_.numOfJobsToBeCopied = jobs; }
    void setOldestJobEndTime(long time) { fields_.oldestJobEndTime = time; }

    // Appends the arguments of a list to the alert's message arguments (null: nothing).
    EvAlertEx& operator<<(const ArgumentInfo* arguments);

    // The alert's message text. With arguments the text is formatted printf-style; a text given
    // alone is taken as it is, never as a format, so a '%' in stored data is only a character.
    // (The formatting overload is a template only so that a call with one argument picks the
    // plain one.)
    void fmtNewMsgString(const char* text);
    template <int = 0>
    __attribute__((format(printf, 2, 3))) void fmtNewMsgString(const char* format, ...) {
        va_list args;
        va_start(args, format);
        fields_.message = mmdb::vformatText(format, args);
        va_end(args);
    }

    // Sends a copy of every field set so far, with the three numbers (alert type or id,
    // criteria, condition), to the event sink. Answers 0.
    int sendAlert(int alertType, int criteria, int condition);

    const mmdb::events::AlertFields& fields() const { return fields_; }

private:
    mmdb::events::AlertFields fields_;
};
