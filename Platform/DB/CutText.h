#pragma once

// SQL texts that did not fit their buffer. The data-access base formats SQL into fixed
// buffers; when a text is longer, the buffer receives a cut copy that must never run. The
// formatter marks such a buffer here, and a binding handed that buffer fails the statement
// instead of running it. Marks are per thread and keyed by the buffer's address and content.

namespace mmdb::db {

void markCutText(const char* buffer);
void clearCutText(const char* buffer);
bool isCutText(const char* text);

}  // namespace mmdb::db
