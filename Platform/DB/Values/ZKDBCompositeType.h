#pragma once

// Column value objects whose value is a structured object: the time stamp (type 5, behind
// ZKDB_datetime) and the text (type 6, behind ZKDB_string). The conversions are defined per
// instantiation in ZKDBCompositeType.cpp.

#include <string>

#include "Platform/DB/Values/ZKDBDataTypeBase.h"
#include "Platform/DB/Values/ZKTIMESTAMP_STRUCT.h"

template <class T, int TypeNumber>
class ZKDBCompositeType : public ZKDBDataTypeBase {
public:
    // NULL, not updated; a default value.
    ZKDBCompositeType() = default;
    // The value given: not NULL, updated.
    ZKDBCompositeType(const T& value) : m_value(value) { markGiven(); }

    bool setData(const char* source, int offset, int count, bool flag) override;
    void setString() const override;
    int getDataType() const override { return TypeNumber; }
    std::string toString(int) const override;

    const T& getValue() const { return m_value; }
    // Stores a value: not NULL, updated.
    void setValue(const T& value) {
        setInternalNull(false);
        m_value = value;
        m_updated = UpdatedStatus::Updated;
    }

protected:
    T m_value{};
};

// Time stamp: setData writes raw bytes of the ZKTIMESTAMP_STRUCT (within its size); the text
// form is "YYYY-MM-DD hh:mm:ss.fff".
template <> bool ZKDBCompositeType<ZKTIMESTAMP_STRUCT, 5>::setData(const char*, int, int, bool);
template <> void ZKDBCompositeType<ZKTIMESTAMP_STRUCT, 5>::setString() const;
template <> std::string ZKDBCompositeType<ZKTIMESTAMP_STRUCT, 5>::toString(int) const;

// Text: setData keeps the first offset bytes of the text and appends count bytes of source, so
// a long value can arrive in pieces (an offset past the end answers false); the text form is
// the text itself.
template <> bool ZKDBCompositeType<std::string, 6>::setData(const char*, int, int, bool);
template <> void ZKDBCompositeType<std::string, 6>::setString() const;
template <> std::string ZKDBCompositeType<std::string, 6>::toString(int) const;

extern template class ZKDBCompositeType<ZKTIMESTAMP_STRUCT, 5>;
extern template class ZKDBCompositeType<std::string, 6>;
