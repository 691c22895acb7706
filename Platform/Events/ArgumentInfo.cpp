/*
 * Encodes numbers into the little-endian byte strings that EvArgument holds, decodes them back for
 * message text, and appends raw or whole-list arguments to an ArgumentInfo.
 */
#include "Platform/Events/ArgumentInfo.h"

namespace {

// Writes the low byte first: 0x01020304 with 4 bytes becomes 04 03 02 01; higher bytes beyond the
// count are dropped.
std::string littleEndian(std::uint64_t value, int bytes) {
    std::string out(static_cast<std::size_t>(bytes), '\0');
    for (int i = 0; i < bytes; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

// Reads at most 8 bytes, so a short string reads as its value zero-extended and a longer one has
// its tail ignored.
std::uint64_t fromLittleEndian(const std::string& bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

}  // namespace

EvArgument EvArgument::uint32(std::uint32_t value) { return {kUInt32, littleEndian(value, 4)}; }
EvArgument EvArgument::uint64(std::uint64_t value) { return {kUInt64, littleEndian(value, 8)}; }
// Stored as two's complement, so -1 becomes eight 0xff bytes and number() or text() gives -1 back.
EvArgument EvArgument::int64(std::int64_t value) {
    return {kInt64, littleEndian(static_cast<std::uint64_t>(value), 8)};
}
EvArgument EvArgument::textOf(const std::string& value) { return {kText, value}; }

std::int64_t EvArgument::number() const {
    switch (type) {
        case kUInt32:
        case kUInt64:
        case kInt64: return static_cast<std::int64_t>(fromLittleEndian(bytes));
        default: return 0;
    }
}

std::string EvArgument::text() const {
    switch (type) {
        case kUInt32:
        case kUInt64: return std::to_string(fromLittleEndian(bytes));
        case kInt64: return std::to_string(static_cast<std::int64_t>(fromLittleEndian(bytes)));
        case kText: return bytes;
        default: {
            // An unknown type shows its raw bytes: type 0 with bytes 0x0a 0xff renders as
            // "0x0aff".
            static const char hex[] = "0123456789abcdef";
            std::string out = "0x";
            for (unsigned char c : bytes) {
                out += hex[c >> 4];
                out += hex[c & 0xf];
            }
            return out;
        }
    }
}

void ArgumentInfo::AddArgument(int type, const void* data, unsigned long size) {
    EvArgument argument;
    argument.type = type;
    if (data != nullptr && size > 0) argument.bytes.assign(static_cast<const char*>(data), size);
    arguments_.push_back(std::move(argument));
}

void ArgumentInfo::append(const ArgumentInfo& other) {
    // Inserting a vector's own range into itself can reallocate under the source iterators, so a
    // self-append copies the list first.
    if (&other == this) {
        const std::vector<EvArgument> copy = arguments_;
        arguments_.insert(arguments_.end(), copy.begin(), copy.end());
        return;
    }
    arguments_.insert(arguments_.end(), other.arguments_.begin(), other.arguments_.end());
}
