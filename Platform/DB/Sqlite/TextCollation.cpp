#include "Platform/DB/Sqlite/TextCollation.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mmdb::db {
namespace {

// The first position from `at` on (below `end`) where the two texts hold different bytes, or
// `end`. Equal runs are passed eight bytes at a time: an index look-up compares a text with
// many others that share most of their beginning.
std::size_t firstDifference(const unsigned char* x, const unsigned char* y, std::size_t at, std::size_t end) {
    if constexpr (std::endian::native == std::endian::little) {
        for (; at + sizeof(std::uint64_t) <= end; at += sizeof(std::uint64_t)) {
            std::uint64_t wordX = 0;
            std::uint64_t wordY = 0;
            std::memcpy(&wordX, x + at, sizeof wordX);
            std::memcpy(&wordY, y + at, sizeof wordY);
            // The lowest differing bit lies in the first differing byte (the first byte is the lowest).
            if (wordX != wordY) return at + static_cast<std::size_t>(std::countr_zero(wordX ^ wordY)) / 8;
        }
    }
    while (at < end && x[at] == y[at]) ++at;
    return at;
}

}  // namespace

int compareText(void*, int lengthA, const void* a, int lengthB, const void* b) {
    auto* x = static_cast<const unsigned char*>(a);
    auto* y = static_cast<const unsigned char*>(b);
    while (lengthA > 0 && x[lengthA - 1] == ' ') --lengthA;
    while (lengthB > 0 && y[lengthB - 1] == ' ') --lengthB;
    const auto common = static_cast<std::size_t>(lengthA < lengthB ? lengthA : lengthB);
    for (std::size_t i = firstDifference(x, y, 0, common); i < common; i = firstDifference(x, y, i + 1, common)) {
        const int cx = foldCase(x[i]);
        const int cy = foldCase(y[i]);
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

}  // namespace mmdb::db
