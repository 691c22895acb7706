#pragma once

// The events and alerts a demo step sends, kept to be printed:
//
//   auto collector = std::make_shared<EventCollector>();
//   auto previous = events::installEventSink(collector);
//   ...
//   events::installEventSink(previous);

#include <vector>

#include "Platform/Events/EventSink.h"

namespace mmdb::tool {

class EventCollector : public events::EventSink {
public:
    void postEvent(const events::EventRecord& event) override { events.push_back(event); }
    void sendAlert(const events::AlertRecord& alert) override { alerts.push_back(alert); }
    std::vector<events::EventRecord> events;
    std::vector<events::AlertRecord> alerts;
};

}  // namespace mmdb::tool
