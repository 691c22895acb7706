#pragma once

// The schema-class behaviour shared by every table, procedure and cursor. Each schema class
// (X_t2, declared by RowDeclare.h) derives from SchemaObject and passes its declaration and
// its own statics; everything else is done here, once, for all 269 classes.
//
// Constructor, in order: one value object per column by its letter (each NULL, not updated),
// entered by name and in order; the class statics filled once per process (double-checked
// under the row-model lock: acquire load outside, release store of s_isInitialized last); the
// key list; the serial column name.

#include <atomic>
#include <string>
#include <vector>

#include "Db/RowModel/RowDecl.h"
#include "Db/RowModel/ZKDBRowBase.h"

namespace mmdb::rowmodel {

// The statics of one schema class, shared by all its objects.
struct SchemaStatics {
    std::string m_name;
    int m_type = 0;
    std::string structSchema;
    std::vector<std::string> m_staticColumnVec;
    ZKDBRowBase::ForeignKeyMap m_foreignKeyMap;
    std::atomic<bool> s_isInitialized{false};
};

class SchemaObject : public ZKDBRowBase {
public:
    int getSerialColNum() const override;
    std::string getTableName() const override;
    std::string getPrimaryWhere() const override;
    std::vector<ZKDBDataTypeBase*> getPrimaryData() const override;
    std::string getStructDef() const override;
    void setTableName(std::string name) override;
    // Null for a position outside 0 .. column count - 1.
    const char* getColumnName_t2(const int& position) const override;
    void pushColumnName(const char* name) override;
    int getHeaderType() const override;
    // A copy of m_foreignKeyMap.
    ForeignKeyMap getForeignKeyMap() const;

protected:
    SchemaObject(const SchemaDecl& decl, SchemaStatics& statics);

private:
    void fillStatics();

    const SchemaDecl& m_decl;
    SchemaStatics& m_statics;
};

}  // namespace mmdb::rowmodel
