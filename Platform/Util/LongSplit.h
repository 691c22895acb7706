#pragma once

// 64-bit job ids and sizes are stored as two 32-bit columns ending in _h and _l.
// The low half holds the unsigned lower 32 bits; the high half the signed upper 32 bits.

inline void dLongToLongDB(long long value, long* high, long* low) {
    *high = static_cast<long>(static_cast<int>(static_cast<unsigned long long>(value) >> 32));
    *low = static_cast<long>(static_cast<unsigned int>(static_cast<unsigned long long>(value) & 0xFFFFFFFFull));
}

inline void longToDlongDB(long long* value, long high, long low) {
    const auto hi = static_cast<unsigned long long>(static_cast<unsigned int>(high));
    const auto lo = static_cast<unsigned long long>(static_cast<unsigned int>(low));
    *value = static_cast<long long>((hi << 32) | lo);
}
