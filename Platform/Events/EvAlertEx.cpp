/*
 * Implements the EvAlertEx setters kept out of line and the send, which wraps a copy of the stored
 * AlertFields with the three numbers into an AlertRecord for the event sink.
 */
#include "Platform/Events/EvAlertEx.h"

#include "Platform/Events/EventSink.h"
#include "Platform/Util/SafeString.h"

void EvAlertEx::setAlert(long alertId, const char* text) {
    fields_.alertId = alertId;
    // A null text leaves any earlier alert text as it was, while the id is always replaced.
    if (text != nullptr) fields_.alertText = text;
}

void EvAlertEx::setLibraryId(long id, const char* name) {
    // The signed id is converted to unsigned, so -1 is stored as the largest unsigned long.
    fields_.libraryId = static_cast<unsigned long>(id);
    fields_.libraryName = mmdb::textOrEmpty(name);
}

void EvAlertEx::setLibraryName(const char* name) { fields_.libraryName = mmdb::textOrEmpty(name); }

void EvAlertEx::setRevevEzuzeName(const char* name) { fields_.revevEzuzeName = mmdb::textOrEmpty(name); }

void EvAlertEx::setExportLocName(const char* name) { fields_.exportLocName = mmdb::textOrEmpty(name); }

void EvAlertEx::setStorPolicyId(long id, const char* name) {
    fields_.storPolicyId = id;
    fields_.storPolicyName = mmdb::textOrEmpty(name);
}

void EvAlertEx::setStorPolicyName(const char* name) { fields_.storPolicyName = mmdb::textOrEmpty(name); }

void EvAlertEx::setCopyName(const char* name) { fields_.copyName = mmdb::textOrEmpty(name); }

void EvAlertEx::setFailureReasonParams(int messageId, int param) {
    fields_.failureReasonMessageId = messageId;
    fields_.failureReasonParam = param;
}

EvAlertEx& EvAlertEx::operator<<(const ArgumentInfo* arguments) {
    // A null list leaves the arguments as they are; the chaining still works.
    if (arguments != nullptr) fields_.arguments.append(*arguments);
    return *this;
}

void EvAlertEx::fmtNewMsgString(const char* text) { fields_.message = mmdb::textOrEmpty(text); }

int EvAlertEx::sendAlert(int alertType, int criteria, int condition) {
    mmdb::events::AlertRecord alert;
    alert.alertType = alertType;
    alert.criteria = criteria;
    alert.condition = condition;
    alert.fields = fields_;
    mmdb::events::sendAlert(alert);
    // The answer is 0 whatever the sink did with the alert.
    return 0;
}
