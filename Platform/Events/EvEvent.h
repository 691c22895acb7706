#pragma once

// An event under construction, posted to the process-wide event sink (EventSink.h). Arguments
// and entity ids are gathered on the object and belong to the next event posted (or the next
// evPrintf); posting hands them over and empties them. An EvEvent is also a logger (EvDebug),
// and every data-access object's MMDebug is an EvEvent.
//
//   event.setLibraryId(libraryId);
//   event << barCode << aliasName;                // text arguments, type code 11
//   event.MinorEvent(0x2000005E, 0, 0);          // id, job id, flags (0, or 256)
//
// Not thread-safe: one thread per object.

#include <optional>

#include "Platform/Events/ArgumentInfo.h"
#include "Platform/Events/EventSink.h"

class EvMessageContainer;
#include "Platform/Log/EvDebug.h"

class EvEvent : public EvDebug {
public:
    EvEvent() = default;

    // Arguments of the next event, in order.
    void addArgument(int type, const void* data, unsigned long size);
    EvEvent& operator<<(unsigned int value);  // type code 6
    EvEvent& operator<<(const char* text);    // type code 11 (null: an empty text)
    EvEvent& operator<<(long value);          // type code 9, little-endian bytes

    // Entity ids of the next event.
    void setLibraryId(int id) { libraryId_ = id; }
    void setDriveId(int id) { driveId_ = id; }
    void setMAClientId(int id) { maClientId_ = id; }
    void setMediaId(int id) { mediaId_ = id; }

    // Post the event with the arguments and entity ids gathered since the last post or
    // evPrintf, then start empty. Answer 0.
    int InfoEvent(int messageId, long long jobId, int flags);
    int MinorEvent(int messageId, long long jobId, int flags);
    int MajorEvent(int messageId, long long jobId, int flags);
    int CriticalEvent(int messageId, long long jobId, int flags);
    // Posts a ready message as an info event: its id and its arguments (the arguments gathered
    // on this object are dropped).
    int InfoEvent(const EvMessageContainer& message, long long jobId, int flags);

    // Formats the catalogue text of messageId with the gathered arguments into buffer (at most
    // size - 1 bytes, terminated) and empties the arguments; posts nothing. Answers 0, or -1 when
    // the id is not in the catalogue (buffer then holds a generic text).
    int evPrintf(int messageId, char* buffer, int size, int localeId);

    // The locale of this event's texts (one locale: 0).
    int getLocaleId() const { return 0; }

    const ArgumentInfo& pendingArguments() const { return arguments_; }

private:
    int post(mmdb::events::EventSeverity severity, int messageId, long long jobId, int flags);

    ArgumentInfo arguments_;
    std::optional<int> libraryId_;
    std::optional<int> driveId_;
    std::optional<int> maClientId_;
    std::optional<int> mediaId_;
};
