#pragma once

// The process-wide destination of posted events and sent alerts. EvEvent and EvAlertEx hand a
// complete record to the sink in force: by default one that writes a line per record to the
// log (Platform/Log/LogSink.h); tests install a capturing sink (tests/support/CaptureEvents.h).
//
//   auto previous = mmdb::events::installEventSink(std::make_shared<MySink>());
//
// Thread-safe: records may be posted from any thread while a sink is installed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Events/AlertFields.h"
#include "Platform/Events/ArgumentInfo.h"

namespace mmdb::events {

enum class EventSeverity { Info, Minor, Major, Critical };

const char* severityName(EventSeverity severity);

struct EventRecord {
    int messageId = 0;
    EventSeverity severity = EventSeverity::Info;
    long long jobId = 0;
    int flags = 0;
    std::optional<int> libraryId;
    std::optional<int> driveId;
    std::optional<int> maClientId;
    std::optional<int> mediaId;
    std::vector<EvArgument> arguments;  // in the order appended
    std::string text;                   // the catalogue text filled with the arguments
};

struct AlertRecord {
    // The three numbers of sendAlert, as passed.
    int alertType = 0;
    int criteria = 0;
    int condition = 0;
    AlertFields fields;  // a copy of the alert's fields at the time of sending
};

class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void postEvent(const EventRecord& event) = 0;
    virtual void sendAlert(const AlertRecord& alert) = 0;
};

// Installs a sink for the whole process and answers the one it replaces; nullptr restores the
// default (log lines).
std::shared_ptr<EventSink> installEventSink(std::shared_ptr<EventSink> sink);

void postEvent(const EventRecord& event);
void sendAlert(const AlertRecord& alert);

}  // namespace mmdb::events
