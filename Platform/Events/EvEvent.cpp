/*
 * Gathers typed arguments and entity ids on an EvEvent, then turns them into an EventRecord and
 * hands it to the process-wide sink. Every severity goes through post(), which renders the
 * catalogue text from the arguments, copies the raw arguments into the record, empties everything
 * gathered and only then posts. evPrintf renders the same text into a caller's buffer without
 * posting, and empties only the arguments, so entity ids wait for the next post. The container
 * overload of InfoEvent replaces the gathered arguments with the message's own.
 */
#include "Platform/Events/EvEvent.h"

#include <cstring>

#include "Platform/Events/EvMessageContainer.h"
#include "Platform/Events/MessageCatalogue.h"
#include "Platform/Util/SafeString.h"

using mmdb::events::EventRecord;
using mmdb::events::EventSeverity;

namespace {

// Keeps argument order, so the first argument fills %1 and the second fills %2. With no arguments
// the list is empty, and every place in the text renders empty.
std::vector<std::string> argumentTexts(const ArgumentInfo& arguments) {
    std::vector<std::string> texts;
    texts.reserve(arguments.size());
    for (const EvArgument& argument : arguments.arguments()) texts.push_back(argument.text());
    return texts;
}

}  // namespace

void EvEvent::addArgument(int type, const void* data, unsigned long size) {
    arguments_.AddArgument(type, data, size);
}

EvEvent& EvEvent::operator<<(unsigned int value) {
    const EvArgument argument = EvArgument::uint32(value);
    addArgument(argument.type, argument.bytes.data(), argument.bytes.size());
    return *this;
}

EvEvent& EvEvent::operator<<(const char* text) {
    // A null pointer never reaches strlen; it is added as a zero-length text.
    addArgument(EvArgument::kText, text, text ? std::strlen(text) : 0);
    return *this;
}

EvEvent& EvEvent::operator<<(long value) {
    const EvArgument argument = EvArgument::int64(value);
    addArgument(argument.type, argument.bytes.data(), argument.bytes.size());
    return *this;
}

int EvEvent::post(EventSeverity severity, int messageId, long long jobId, int flags) {
    EventRecord event;
    event.messageId = messageId;
    event.severity = severity;
    event.jobId = jobId;
    event.flags = flags;
    event.libraryId = libraryId_;
    event.driveId = driveId_;
    event.maClientId = maClientId_;
    event.mediaId = mediaId_;
    // The id is cast to unsigned int before it widens to unsigned long, so a negative int keeps
    // its 32-bit pattern instead of being sign-extended: -1 looks up 0xFFFFFFFF. Rendering must
    // happen before the Clear below, because it reads arguments_.
    event.text = mmdb::events::renderMessage(static_cast<unsigned int>(messageId), argumentTexts(arguments_));
    // The record gets its own copy of the typed arguments before they are cleared.
    event.arguments = arguments_.arguments();

    // Everything gathered belonged to this event: the next one starts empty, so an id set for
    // one event never leaks into a later, unrelated one on the same logger.
    arguments_.Clear();
    libraryId_.reset();
    driveId_.reset();
    maClientId_.reset();
    mediaId_.reset();

    // The sink runs after this object is already empty, and post answers 0 whatever the sink does.
    mmdb::events::postEvent(event);
    return 0;
}

int EvEvent::InfoEvent(int messageId, long long jobId, int flags) {
    return post(EventSeverity::Info, messageId, jobId, flags);
}
int EvEvent::InfoEvent(const EvMessageContainer& message, long long jobId, int flags) {
    // Assignment replaces the arguments gathered with << rather than appending to them.
    arguments_ = message.arguments();
    return post(EventSeverity::Info, message.GetMessageID(), jobId, flags);
}
int EvEvent::MinorEvent(int messageId, long long jobId, int flags) {
    return post(EventSeverity::Minor, messageId, jobId, flags);
}
int EvEvent::MajorEvent(int messageId, long long jobId, int flags) {
    return post(EventSeverity::Major, messageId, jobId, flags);
}
int EvEvent::CriticalEvent(int messageId, long long jobId, int flags) {
    return post(EventSeverity::Critical, messageId, jobId, flags);
}

int EvEvent::evPrintf(int messageId, char* buffer, int size, int /*localeId: one locale*/) {
    const unsigned long id = static_cast<unsigned int>(messageId);
    // Looked up on its own because renderMessage gives a text for unknown ids too, so the text
    // alone cannot tell a known id from an unknown one.
    const bool known = mmdb::events::catalogueText(id) != nullptr;
    const std::string text = mmdb::events::renderMessage(id, argumentTexts(arguments_));
    // The arguments are cleared even when nothing is copied out.
    arguments_.Clear();
    // A null buffer or a size of 0 or less writes nothing, but the answer still reports whether
    // the id is known.
    if (buffer != nullptr && size > 0) mmdb::utf8BoundedCopy(buffer, text.c_str(), static_cast<std::size_t>(size));
    return known ? 0 : -1;
}
