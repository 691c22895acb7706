/*
 * Defines the conversions of the time stamp and text value objects and instantiates both. The time
 * stamp accepts raw bytes only within its record and prints as a fixed date-time text. The text is
 * cut back to the offset and then extended, so its pieces arrive in order. Both clear the change
 * marker on a successful store and print "NULL" when null.
 */
#include "Platform/DB/Values/ZKDBCompositeType.h"

#include <cstdio>
#include <cstring>

namespace {

std::string timestampText(const ZKTIMESTAMP_STRUCT& ts) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02u:%02u:%02u.%03u", ts.year, unsigned{ts.month},
                  unsigned{ts.day}, unsigned{ts.hour}, unsigned{ts.minute}, unsigned{ts.second},
                  static_cast<unsigned>(ts.fraction));
    return buffer;
}

}  // namespace

template <>
bool ZKDBCompositeType<ZKTIMESTAMP_STRUCT, 5>::setData(const char* source, int offset, int count, bool) {
    if (offset < 0 || count < 0 || static_cast<std::size_t>(offset) + count > sizeof m_value) return false;
    if (count > 0 && source == nullptr) return false;
    if (count > 0) std::memcpy(reinterpret_cast<char*>(&m_value) + offset, source, count);
    m_changed = false;
    return true;
}

template <>
void ZKDBCompositeType<ZKTIMESTAMP_STRUCT, 5>::setString() const {
    m_strValue = timestampText(m_value);
}

template <>
std::string ZKDBCompositeType<ZKTIMESTAMP_STRUCT, 5>::toString(int) const {
    return m_isNull ? std::string("NULL") : timestampText(m_value);
}

template <>
bool ZKDBCompositeType<std::string, 6>::setData(const char* source, int offset, int count, bool) {
    if (offset < 0 || count < 0) return false;
    if (count > 0 && source == nullptr) return false;
    if (static_cast<std::size_t>(offset) > m_value.size()) return false;  // would leave a gap
    // Cutting back to the offset before appending lets a later piece replace the tail: offset 3 on
    // "abcdef" with "XY" gives "abcXY".
    m_value.resize(offset);
    m_value.append(source ? source : "", count);
    m_changed = false;
    return true;
}

template <>
void ZKDBCompositeType<std::string, 6>::setString() const {
    m_strValue = m_value;
}

template <>
std::string ZKDBCompositeType<std::string, 6>::toString(int) const {
    return m_isNull ? std::string("NULL") : m_value;
}

template class ZKDBCompositeType<ZKTIMESTAMP_STRUCT, 5>;
template class ZKDBCompositeType<std::string, 6>;
