/*
 * Implements the shared base of every schema object. It provides the process-wide row-model lock
 * that schema constructors take while they fill the class statics, and it deletes the owned column
 * value objects. It also gives default answers (empty struct def, header type -1, no foreign key)
 * that SchemaObject overrides.
 */
#include "Db/RowModel/ZKDBRowBase.h"

#include "Db/RowModel/ZKDBDataTypeBase.h"
#include "Platform/Sync/ZKSimpleDBSem.h"

namespace {

// Created on first use, whatever the order of static initialisation, and never destroyed.
ZKSimpleDBSem& rowModelLock() {
    static ZKSimpleDBSem* const lock = new ZKSimpleDBSem(1);
    return *lock;
}

}  // namespace

// lock() and unLock() call rowModelLock() directly rather than reading this pointer, so they work
// even before this initializer has run.
ZKSimpleDBSem* ZKDBRowBase::s_semColumnVec = &rowModelLock();

ZKDBRowBase::ZKDBRowBase() : m_sem(std::make_unique<ZKSimpleDBSem>(1)) {}

ZKDBRowBase::~ZKDBRowBase() {
    for (ZKDBDataTypeBase* column : m_columnVec) delete column;
}

void ZKDBRowBase::lock() { rowModelLock().wait(); }

void ZKDBRowBase::unLock() { rowModelLock().release(1); }

std::string ZKDBRowBase::getColumnName(const int& position) const {
    // A null name, which SchemaObject returns for a position outside the column range, becomes an
    // empty string.
    const char* name = getColumnName_t2(position);
    return name ? std::string(name) : std::string();
}

std::vector<ZKDBDataTypeBase*> ZKDBRowBase::getData() const { return m_columnVec; }

std::string ZKDBRowBase::getStructDef() const { return std::string(); }

int ZKDBRowBase::getHeaderType() const { return -1; }

bool ZKDBRowBase::searchForeignKey(std::string) const { return false; }

ZKDBRowBase& ZKDBRowBase::operator=(ZKDBRowBase&) { return *this; }

std::string ZKDBRowBase::fillForTime(const char* structSchema) {
    // A null schema gives an empty result; for example "i|x|s65|" becomes "i|b|s65|".
    std::string text = structSchema ? structSchema : "";
    for (char& c : text)
        if (c == 'x') c = 'b';
    return text;
}

ZKDBDataTypeBase* ZKDBRowBase::getColumn(const std::string& name) const {
    const auto found = m_columnMap.find(name);
    return found == m_columnMap.end() ? nullptr : found->second;
}
