#pragma once

// A typed argument list of an event, alert or message: each argument is a type code and the
// value's bytes. The type codes in use:
//   6  unsigned 32-bit number   (4 bytes, little-endian)
//   8  unsigned 64-bit number   (8 bytes, little-endian)
//   9  signed 64-bit number     (8 bytes, little-endian)
//   11 text                     (the characters, no terminator)
// Arguments keep the order in which they were added. text() renders one for a message.
//
//   ArgumentInfo args;
//   args.AddArgument(EvArgument::kText, name, std::strlen(name));

#include <cstdint>
#include <string>
#include <vector>

struct EvArgument {
    static constexpr int kUInt32 = 6;
    static constexpr int kUInt64 = 8;
    static constexpr int kInt64 = 9;
    static constexpr int kText = 11;

    int type = 0;
    std::string bytes;

    static EvArgument uint32(std::uint32_t value);
    static EvArgument uint64(std::uint64_t value);
    static EvArgument int64(std::int64_t value);
    static EvArgument textOf(const std::string& value);

    // The value as message text: numbers in decimal, texts as they are, other types as hex bytes.
    std::string text() const;
    // The numeric value of a number type, 0 for any other type.
    std::int64_t number() const;

    bool operator==(const EvArgument&) const = default;
};

class ArgumentInfo {
public:
    // Appends one argument of the given type from size bytes at data (null data: no bytes).
    void AddArgument(int type, const void* data, unsigned long size);
    void Clear() { arguments_.clear(); }

    void append(const ArgumentInfo& other);
    void append(const EvArgument& argument) { arguments_.push_back(argument); }

    bool empty() const { return arguments_.empty(); }
    std::size_t size() const { return arguments_.size(); }
    const std::vector<EvArgument>& arguments() const { return arguments_; }
    const EvArgument& operator[](std::size_t i) const { return arguments_[i]; }

private:
    std::vector<EvArgument> arguments_;
};
