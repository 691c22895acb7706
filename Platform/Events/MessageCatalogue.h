#pragma once

// The message catalogue behind event, alert and localized texts: one text per message id, with
// numbered places %1, %2, … for the arguments ("%%" is a percent sign). One locale only: the
// locale ids the callers pass are accepted and ignored.
//
// EvGetLocText takes its arguments as C varargs, so each entry also names the C types it reads,
// in order (i int, u unsigned int, l long long, s const char*). Callers must pass exactly those:
//   0x200000CF to 0x200000D3 two int (the count, the threshold)
//   every other known id     no arguments
// An id missing from the catalogue reads no arguments and gives "Message 0x%08lX".

#include <string>
#include <vector>

namespace mmdb::events {

// The catalogue text of an id, or nullptr when the id is not in it.
const char* catalogueText(unsigned long messageId);

// The text of an id with its places filled from args (a missing argument leaves the place
// empty). An unknown id gives "Message 0x%08lX" followed by the arguments in brackets.
std::string renderMessage(unsigned long messageId, const std::vector<std::string>& args);

}  // namespace mmdb::events

// The localized text of a message id formatted with the further arguments, written into buffer
// (at most size - 1 bytes, never cutting a UTF-8 character, always terminated). Answers buffer.
char* EvGetLocText(unsigned long messageId, char* buffer, unsigned long size, int localeId, ...);
