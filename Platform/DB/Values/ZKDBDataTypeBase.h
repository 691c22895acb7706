#pragma once

// Base of every column value object: the value of one column or one procedure argument with its
// NULL state, its updated state and its text form. Schema objects hold one per column; procedure
// bindings hand one per input argument to the table layer.
//
//   ZKDBDataTypeBase* v = new ZKDB_string("abc");   // not NULL, updated
//   v->setString();  v->getStr();                   // "abc"
//   v->setInternalNull(true);                       // NULL; a text value is emptied
//
// A value object belongs to one thread at a time.

#include <cstdint>
#include <string>

enum class UpdatedStatus : std::int32_t { NotUpdated = 0, Updated = 1 };

class ZKDBDataTypeBase {
public:
    ZKDBDataTypeBase() = default;
    ZKDBDataTypeBase(const ZKDBDataTypeBase&) = default;
    ZKDBDataTypeBase& operator=(const ZKDBDataTypeBase&) = default;

    // Stores count raw bytes of source into the value from byte offset on; flag is unused by the
    // types of this library. Answers false, changing nothing, when the bytes do not fit the value.
    virtual bool setData(const char* source, int offset, int count, bool flag) = 0;
    // Clears the value when it becomes NULL; nothing in the base.
    virtual void clearMemoryOnNULL();
    // Writes the value's text into the string form.
    virtual void setString() const;
    // The string form as last written by setString().
    virtual const std::string& getStr() const;
    virtual ~ZKDBDataTypeBase();
    // 1 integer, 2 float, 4 64-bit integer, 5 time stamp, 6 text.
    virtual int getDataType() const = 0;
    // The value as text, or "NULL"; the argument is accepted for compatibility and not used.
    virtual std::string toString(int) const = 0;

    // A change of the NULL state clears the change marker; becoming NULL clears the value
    // (clearMemoryOnNULL). Setting the same state again changes nothing.
    void setInternalNull(bool null);
    void setUpdated(UpdatedStatus status) { m_updated = status; }

    bool isNull() const { return m_isNull; }
    UpdatedStatus getUpdated() const { return m_updated; }

protected:
    bool m_isNull = true;
    UpdatedStatus m_updated = UpdatedStatus::NotUpdated;
    bool m_flag2 = false;               // kept for the row model, not interpreted
    mutable std::string m_strValue;     // the string form
    std::string m_str2;                 // kept for the row model, not interpreted
    bool m_changed = false;             // change marker
    std::int64_t m_reserved = 0;        // kept for the row model, not interpreted

    // For value constructors: not NULL, updated.
    void markGiven() {
        m_isNull = false;
        m_updated = UpdatedStatus::Updated;
    }
};
