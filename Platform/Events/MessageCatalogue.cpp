/*
 * Maps message ids to texts with numbered places and fills those places. renderMessage finds the
 * entry by a linear scan and fills its %1 to %9 from string arguments; for an unknown id it builds
 * a generic text that lists the arguments. EvGetLocText reads C varargs as the entry's kind string
 * directs, turns each one into a string, renders the text and copies it into the caller's buffer
 * without splitting a UTF-8 character. catalogueText only reports whether an id is in the table.
 */
#include "Platform/Events/MessageCatalogue.h"

#include <cstdarg>
#include <cstdio>

#include "Platform/Util/SafeString.h"

namespace mmdb::events {
namespace {

struct Entry {
    unsigned long id;
    const char* text;
    // One character per vararg, read in order; an empty string means none are read.
    const char* varargKinds;  // what EvGetLocText reads for the places, in order
};

// Order does not matter to lookup, but find returns the first match, so a duplicate id would hide
// any later entry with the same id.
constexpr Entry kCatalogue[] = {
    // Reasons why an auxiliary copy has fallen behind.
    {0x0D0000A4, "The data waiting to be copied exceeds the configured limit", ""},
    {0x0D0000A5, "The copy has not run within the configured interval", ""},
    {0x0D0000A6, "The oldest job waiting to be copied is older than the configured limit", ""},
    // Copies fallen behind.
    {0x0D0000B8,
     "Storage policy copy [%1/%2] has %3 of data to copy and its oldest job has waited %4 days", ""},
    {0x0D0000D2, "Copy [%1] of storage policy [%2] has %3 of data yet to be copied. Reason: %4", ""},
    // Size units of the copy alerts.
    {0x4A00031A, "%1 GB", ""},
    {0x4A00031B, "%1 Bytes", ""},
    {0x4A00031C, "%1 KB", ""},
    {0x4A00031D, "%1 MB", ""},
    {0x4A00031E, "%1 TB", ""},
    // Media usage thresholds.
    {0x200000CF, "The media has been reused %1 times, above its threshold of %2", "ii"},
    {0x200000D0, "The media has been in use for %1 months, above its threshold of %2", "ii"},
    {0x200000D1, "The media side has been used %1 times, above its durability threshold of %2", "ii"},
    {0x200000D2, "The media side has had %1 soft errors, above its threshold of %2", "ii"},
    {0x200000D3, "The media side has had %1 hard errors, above its threshold of %2", "ii"},
    {0x200000D4, "Drive %1 of library %2 is held by data mover %3 alone", ""},
    // Data movers.
    {0x2000002B, "Data mover [%1] is online", ""},
    {0x2000002C, "Data mover [%1] is offline", ""},
    {0x200001F1, "Data mover [%1] was taken offline by power management", ""},
    {0x20000101, "Data mover [%1] was removed", ""},
    // Deduplication databases.
    {0x200001FD, "DDBs left out of the DDB backup: corrupt [%1], in maintenance [%2]", ""},
    {0x3E0009C4, "[%1] deduplication store(s) marked for resync", ""},
    {0x3E0009C5, "Deduplication stores could not be marked for resync", ""},
    {0x3E0009C6, "Deduplication stores were not marked for resync: the restored DR backup is older than [%1] days", ""},
    // Storage devices.
    {0x20000031, "Storage device [%1] is online", ""},
    {0x20000032, "Storage device [%1] is offline", ""},
    // Drive pools and master pools.
    {0x20000045, "Drive pool [%1] is offline", ""},
    {0x20000046, "Drive pool [%1] is online", ""},
    {0x20000047, "Master pool [%1] is offline", ""},
    {0x20000048, "Master pool [%1] is online", ""},
    // Data paths removed.
    {0x2000010A,
     "Data path [library %1, drive pool %2, data mover %3, spare pool %4] of storage policy [%5] copy [%6] was "
     "removed", ""},
    {0x2000010B,
     "The last data path [library %1, drive pool %2, data mover %3, spare pool %4] of storage policy [%5] copy "
     "[%6] was removed", ""},
    {0x2000010C, "Data path [library %1, data mover %2] of storage policy [%3] copy [%4] was removed", ""},
    {0x2000010D, "The last data path [library %1, data mover %2] of storage policy [%3] copy [%4] was removed", ""},
};

const Entry* find(unsigned long messageId) {
    for (const Entry& entry : kCatalogue)
        if (entry.id == messageId) return &entry;
    return nullptr;
}

// Copies the text and replaces each place with its argument. For example, "%1 GB" with {"12"}
// gives "12 GB". A place with no matching argument becomes empty. Only one digit is read, so "%12"
// is %1 followed by a literal 2.
std::string fillPlaces(const char* text, const std::vector<std::string>& args) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // Reading p[1] stays inside the string: for a trailing '%' it is the terminator, which
        // falls to the else branch and leaves '%' as written.
        if (p[1] == '%') {
            out += '%';
            ++p;
        } else if (p[1] >= '1' && p[1] <= '9') {
            const std::size_t index = static_cast<std::size_t>(p[1] - '1');
            if (index < args.size()) out += args[index];
            ++p;
        } else {
            // The '%' stays, and the character after it (for example the 0 of "%0") is copied on
            // the next pass.
            out += '%';
        }
    }
    return out;
}

std::string unknownMessage(unsigned long messageId, const std::vector<std::string>& args) {
    char head[32];
    // 32 bytes hold "Message 0x" plus up to 16 hex digits. For example, 0x12345678 with {"a","b"}
    // gives "Message 0x12345678 [a] [b]".
    std::snprintf(head, sizeof head, "Message 0x%08lX", messageId);
    std::string out = head;
    for (const std::string& arg : args) out += " [" + arg + "]";
    return out;
}

}  // namespace

const char* catalogueText(unsigned long messageId) {
    const Entry* entry = find(messageId);
    return entry ? entry->text : nullptr;
}

std::string renderMessage(unsigned long messageId, const std::vector<std::string>& args) {
    const Entry* entry = find(messageId);
    return entry ? fillPlaces(entry->text, args) : unknownMessage(messageId, args);
}

}  // namespace mmdb::events

char* EvGetLocText(unsigned long messageId, char* buffer, unsigned long size, int localeId, ...) {
    // One locale only: the id is accepted and not used for the text.
    if (buffer == nullptr || size == 0) return buffer;

    std::vector<std::string> args;
    // An unknown id reads no varargs and renders as "Message 0x…" with nothing appended.
    if (const auto* entry = mmdb::events::find(messageId)) {
        va_list list;
        va_start(list, localeId);
        // Each kind consumes exactly one vararg; an unrecognized kind character reads nothing. For
        // example, 0x200000CF ("ii") with 5 and 3 gives "The media has been reused 5 times, above
        // its threshold of 3".
        for (const char* kind = entry->varargKinds; *kind != '\0'; ++kind) {
            switch (*kind) {
                case 'i': args.push_back(std::to_string(va_arg(list, int))); break;
                case 'u': args.push_back(std::to_string(va_arg(list, unsigned int))); break;
                // Default promotions do not widen int to long long, so callers must pass a real
                // long long for 'l'.
                case 'l': args.push_back(std::to_string(va_arg(list, long long))); break;
                case 's': {
                    const char* text = va_arg(list, const char*);
                    // A null string becomes an empty argument.
                    args.emplace_back(text ? text : "");
                    break;
                }
            }
        }
        va_end(list);
    }
    const std::string text = mmdb::events::renderMessage(messageId, args);
    // A text longer than size - 1 bytes is cut at a character boundary and always terminated.
    mmdb::utf8BoundedCopy(buffer, text.c_str(), size);
    return buffer;
}
