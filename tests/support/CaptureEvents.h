#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Events/EventSink.h"

namespace mmdb::test {

// Captures every posted event and sent alert of the process while it lives: installs itself as
// the event sink on construction and puts the previous sink back on destruction. Thread-safe.
//
//   CaptureEvents captured;
//   runOperation();
//   ASSERT_EQ(captured.events().size(), 1u);
//   EXPECT_EQ(captured.events()[0].messageId, 0x2000005E);
//   EXPECT_EQ(captured.alerts()[0].fields.mediaId, 42);
class CaptureEvents {
public:
    CaptureEvents();
    ~CaptureEvents();
    CaptureEvents(const CaptureEvents&) = delete;
    CaptureEvents& operator=(const CaptureEvents&) = delete;

    std::vector<events::EventRecord> events() const;
    std::vector<events::AlertRecord> alerts() const;
    void clear();

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<events::EventSink> previous_;
};

}  // namespace mmdb::test
