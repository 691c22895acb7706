#pragma once

// Column value objects of the numeric types, one instantiation per type:
//   ZKDBPrimitiveType<int, &ZKDB_int_format, 1>          "i" columns and int arguments
//   ZKDBPrimitiveType<float, &ZKDB_float_format, 2>      "f" columns
//   ZKDBPrimitiveType<long long, &ZKDB___int64_format, 4> "b" and "x" columns, 64-bit arguments
// The value follows the base members. setString() formats it with the type's format text.

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/DB/Values/ZKDBDataTypeBase.h"

inline constexpr const char* ZKDB_int_format = "%d";
inline constexpr const char* ZKDB_float_format = "%.9g";  // enough digits to read a float back
inline constexpr const char* ZKDB___int64_format = "%lld";

template <class T, const char* const* Format, int TypeNumber>
class ZKDBPrimitiveType : public ZKDBDataTypeBase {
public:
    // NULL, not updated; the value is zero.
    ZKDBPrimitiveType() = default;
    // The value given: not NULL, updated.
    ZKDBPrimitiveType(T value) : m_value(value) { markGiven(); }

    static const char* getFormatString() { return *Format; }

    bool setData(const char* source, int offset, int count, bool /*flag*/) override {
        if (offset < 0 || count < 0 || static_cast<std::size_t>(offset) + count > sizeof(T)) return false;
        if (count > 0 && source == nullptr) return false;
        if (count > 0) std::memcpy(reinterpret_cast<char*>(&m_value) + offset, source, count);
        m_changed = false;
        return true;
    }

    void setString() const override { m_strValue = format(); }

    int getDataType() const override { return TypeNumber; }

    std::string toString(int) const override { return m_isNull ? std::string("NULL") : format(); }

    T getValue() const { return m_value; }
    // Stores a value: not NULL, updated.
    void setValue(T value) {
        setInternalNull(false);
        m_value = value;
        m_updated = UpdatedStatus::Updated;
    }

private:
    std::string format() const {
        char buffer[100];
        std::snprintf(buffer, sizeof buffer, *Format, m_value);
        return buffer;
    }

    T m_value{};
};

extern template class ZKDBPrimitiveType<int, &ZKDB_int_format, 1>;
extern template class ZKDBPrimitiveType<float, &ZKDB_float_format, 2>;
extern template class ZKDBPrimitiveType<long long, &ZKDB___int64_format, 4>;

namespace mmdb {
using ZKDBInt = ZKDBPrimitiveType<int, &ZKDB_int_format, 1>;
using ZKDBFloat = ZKDBPrimitiveType<float, &ZKDB_float_format, 2>;
using ZKDBInt64 = ZKDBPrimitiveType<long long, &ZKDB___int64_format, 4>;
}  // namespace mmdb
