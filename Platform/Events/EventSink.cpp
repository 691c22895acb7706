/*
 * Routes posted events and sent alerts to one process-wide sink: the installed one if any,
 * otherwise a fallback that writes one debug log line per record. State keeps both behind a mutex.
 * current() picks the sink under the lock and returns a shared_ptr, so the sink call itself runs
 * outside the lock and the sink stays alive even if another thread replaces it meanwhile.
 * installEventSink swaps in the new sink and hands back the one it replaced.
 */
#include "Platform/Events/EventSink.h"

#include <mutex>

#include "Platform/Log/FormatText.h"
#include "Platform/Log/LogSink.h"

namespace mmdb::events {
namespace {

// Default sink: one debug line per event or alert.
class LogEventSink final : public EventSink {
public:
    void postEvent(const EventRecord& event) override {
        // For example, a Minor event 0x2000005E with job 7, flags 0 and only library 3 set gives
        // "Minor event 0x2000005E job 7 flags 0 library 3: " followed by the text; ids that were
        // never set add nothing.
        std::string text = formatText("%s event 0x%08X job %lld flags %d", severityName(event.severity),
                                      static_cast<unsigned>(event.messageId), event.jobId, event.flags);
        appendId(text, "library", event.libraryId);
        appendId(text, "drive", event.driveId);
        appendId(text, "client", event.maClientId);
        appendId(text, "media", event.mediaId);
        text += ": " + event.text;
        write("EvEvent", event.jobId, std::move(text));
    }

    void sendAlert(const AlertRecord& alert) override {
        const AlertFields& f = alert.fields;
        std::string text = formatText("alert sent (%d, %d, %d)", alert.alertType, alert.criteria, alert.condition);
        if (f.alertId) text += formatText(" alert %ld", *f.alertId);
        if (f.condition) text += formatText(" condition %ld", *f.condition);
        // A present clearCondition adds " clears" when true and " raises" when false; when it is
        // absent, nothing is added.
        if (f.clearCondition) text += *f.clearCondition ? " clears" : " raises";
        if (f.conditionCleared && *f.conditionCleared) text += " cleared";
        if (f.description) text += " description [" + *f.description + "]";
        if (f.message) text += " message [" + *f.message + "]";
        // An alert without a job id is logged under job -1.
        write("EvAlertEx", f.jobId.value_or(-1), std::move(text));
    }

private:
    static void appendId(std::string& text, const char* name, const std::optional<int>& id) {
        if (id) text += formatText(" %s %d", name, *id);
    }

    static void write(const char* function, long long jobId, std::string text) {
        log::LogLine line;
        line.level = 1;
        line.function = function;
        line.jobId = jobId;
        line.text = std::move(text);
        log::writeLogLine(line);
    }
};

struct State {
    std::mutex mutex;
    std::shared_ptr<EventSink> installed;
    std::shared_ptr<EventSink> fallback = std::make_shared<LogEventSink>();
};

State& state() {
    // Leaked on purpose so that no static destructor runs before late posts.
    static State* s = new State;  // never destroyed: events may be posted during exit
    return *s;
}

std::shared_ptr<EventSink> current() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // An installed sink takes precedence; after installEventSink(nullptr) the fallback serves
    // again.
    return s.installed ? s.installed : s.fallback;
}

}  // namespace

const char* severityName(EventSeverity severity) {
    switch (severity) {
        case EventSeverity::Info: return "Info";
        case EventSeverity::Minor: return "Minor";
        case EventSeverity::Major: return "Major";
        case EventSeverity::Critical: return "Critical";
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer.
    return "Info";
}

std::shared_ptr<EventSink> installEventSink(std::shared_ptr<EventSink> sink) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // previous is null when nothing was installed before.
    std::shared_ptr<EventSink> previous = std::move(s.installed);
    s.installed = std::move(sink);
    return previous;
}

void postEvent(const EventRecord& event) { current()->postEvent(event); }

void sendAlert(const AlertRecord& alert) { current()->sendAlert(alert); }

}  // namespace mmdb::events
