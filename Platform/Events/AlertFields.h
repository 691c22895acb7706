#pragma once

// Every field an alert (EvAlertEx) can carry. A field that was never set is empty
// (std::nullopt), so a receiver sees exactly which fields the sender filled.

#include <optional>
#include <string>
#include <vector>

#include "Platform/Events/ArgumentInfo.h"

namespace mmdb::events {

struct AlertFields {
    // Identity.
    std::optional<long> alertId;
    std::optional<std::string> alertText;
    std::optional<long> condition;
    std::optional<bool> clearCondition;
    std::optional<bool> conditionCleared;

    // Entities: ids and display names.
    std::optional<unsigned long> libraryId;
    std::optional<std::string> libraryName;
    std::optional<unsigned long> otherLibId;
    std::optional<unsigned long> driveId;
    std::optional<std::string> driveName;
    std::optional<long> revevEzuzeClientId;
    std::optional<std::string> revevEzuzeName;
    std::optional<unsigned long> drivePoolId;
    std::optional<std::string> drivePoolName;
    std::optional<unsigned long> exportLocationId;
    std::optional<std::string> exportLocName;
    std::optional<unsigned long> sparePoolId;
    std::optional<unsigned long> mountPathId;
    std::optional<std::string> sparePoolMountPathName;  // one name field for spare pool and mount path
    std::optional<long> storPolicyId;
    std::optional<std::string> storPolicyName;
    std::optional<unsigned long> copyId;
    std::optional<std::string> copyName;
    std::optional<long> mediaId;

    // Values.
    std::optional<std::string> description;
    std::optional<long long> jobId;
    std::optional<unsigned long> threshold;
    std::optional<unsigned long> mediaSpaceLeft;
    std::optional<std::string> failureReason;
    std::optional<std::string> comment;
    std::optional<std::string> thresholdComment;
    std::optional<std::string> mediaLabel;
    std::optional<int> failureReasonMessageId;
    std::optional<int> failureReasonParam;
    std::optional<std::vector<std::string>> mediaList;
    std::optional<std::vector<int>> mediaIdList;
    std::optional<bool> moreMediaToCome;
    std::optional<std::string> recallReason;
    std::optional<std::string> recallDestination;
    std::optional<long> recallTime;
    std::optional<std::string> kqInitiator;
    std::optional<std::string> kqSourceLoc;
    std::optional<std::string> kqTransitLoc;
    std::optional<std::string> kqDestLoc;
    std::optional<int> kqPolicyId;
    std::optional<long long> bytesToBeCopied;
    std::optional<int> numOfJobsToBeCopied;
    std::optional<long> oldestJobEndTime;
    std::optional<std::string> message;  // fmtNewMsgString

    // Message arguments, in the order appended (operator<< of an ArgumentInfo).
    ArgumentInfo arguments;
};

}  // namespace mmdb::events
