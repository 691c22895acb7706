/*
 * Routes posted events and sent alerts into an in-memory Sink for the life of a CaptureEvents. The
 * constructor installs the Sink and keeps the sink that installEventSink hands back, and the
 * destructor installs that one again. One mutex guards both vectors, and the readers return copies
 * taken under the lock.
 */
#include "tests/support/CaptureEvents.h"

namespace mmdb::test {

class CaptureEvents::Sink final : public events::EventSink {
public:
    void postEvent(const events::EventRecord& event) override {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    }
    void sendAlert(const events::AlertRecord& alert) override {
        std::lock_guard<std::mutex> lock(mutex);
        alerts.push_back(alert);
    }
    mutable std::mutex mutex;
    std::vector<events::EventRecord> events;
    std::vector<events::AlertRecord> alerts;
};

// sink_ is declared before previous_, so it is built before the install call that receives it.
CaptureEvents::CaptureEvents()
    : sink_(std::make_shared<Sink>()), previous_(events::installEventSink(sink_)) {}

CaptureEvents::~CaptureEvents() { events::installEventSink(previous_); }

std::vector<events::EventRecord> CaptureEvents::events() const {
    std::lock_guard<std::mutex> lock(sink_->mutex);
    return sink_->events;
}

std::vector<events::AlertRecord> CaptureEvents::alerts() const {
    std::lock_guard<std::mutex> lock(sink_->mutex);
    return sink_->alerts;
}

void CaptureEvents::clear() {
    std::lock_guard<std::mutex> lock(sink_->mutex);
    sink_->events.clear();
    // Clears both lists under one lock, so no reader sees events emptied but alerts kept.
    sink_->alerts.clear();
}

}  // namespace mmdb::test
