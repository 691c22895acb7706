/*
 * Supplies the base defaults: clearing and text writing that do nothing, and the NULL-state switch
 * that empties a value becoming NULL.
 */
#include "Platform/DB/Values/ZKDBDataTypeBase.h"

ZKDBDataTypeBase::~ZKDBDataTypeBase() = default;

void ZKDBDataTypeBase::clearMemoryOnNULL() {}

void ZKDBDataTypeBase::setString() const {}

const std::string& ZKDBDataTypeBase::getStr() const { return m_strValue; }

void ZKDBDataTypeBase::setInternalNull(bool null) {
    if (null == m_isNull) return;
    m_changed = false;
    m_isNull = null;
    if (null) clearMemoryOnNULL();
}
