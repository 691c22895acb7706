#pragma once

// Base of every schema class (X_t2): describes one row of a table, procedure or cursor at run
// time. A schema object owns one column value object per column, reachable by name and by
// position, and knows the primary-key columns and the serial column. What is the same for all
// objects of a class (name, kind, column names, struct schema text, foreign keys) lives in the
// class's statics, filled once per process under the row-model lock (lock()/unLock()).
//
// Schema objects are created with new by a binding and deleted through the virtual destructor;
// each belongs to one thread. Copying is refused: operator= copies nothing, as the table layer
// expects.

#include <map>
#include <memory>
#include <string>
#include <vector>

class ZKDBDataTypeBase;
class ZKSimpleDBSem;

class ZKDBRowBase {
public:
    using ForeignKeyMap = std::map<std::string, std::map<std::string, std::string>>;

    ZKDBRowBase();
    ZKDBRowBase(const ZKDBRowBase&) = delete;

    // Row-model lock: one holder at a time, process-wide. Used in pairs by schema constructors.
    virtual void lock();
    virtual void unLock();
    // Deletes every column value object and the own semaphore.
    virtual ~ZKDBRowBase();
    virtual std::string getColumnName(const int& position) const;
    // The column value objects in column order; they stay owned by this object.
    virtual std::vector<ZKDBDataTypeBase*> getData() const;
    // Position of the serial column among the column names, or -1.
    virtual int getSerialColNum() const = 0;
    virtual std::string getTableName() const = 0;
    // "A = ?AND B = ?" over the primary-key columns; empty without keys.
    virtual std::string getPrimaryWhere() const = 0;
    // The value objects of the primary-key columns, in key order.
    virtual std::vector<ZKDBDataTypeBase*> getPrimaryData() const = 0;
    // The struct schema text ("x" already turned into "b"); empty in the base.
    virtual std::string getStructDef() const;
    virtual void setTableName(std::string name) = 0;
    // The static column name at the position (0 to column count - 1).
    virtual const char* getColumnName_t2(const int& position) const = 0;
    virtual void pushColumnName(const char* name) = 0;
    // 1 table, 2 procedure, 3 cursor; -1 in the base.
    virtual int getHeaderType() const;
    virtual bool searchForeignKey(std::string table) const;
    // Copies nothing and answers this object.
    virtual ZKDBRowBase& operator=(ZKDBRowBase& other);

    // The struct schema text with every "x" replaced by "b".
    static std::string fillForTime(const char* structSchema);

    // Read access for the table layer.
    bool isSchema() const { return m_isSchema; }
    std::size_t getColumnCount() const { return m_columnVec.size(); }
    // The value object of a column, or null when the name is not a column.
    ZKDBDataTypeBase* getColumn(const std::string& name) const;
    const std::vector<std::string>& getPrimaryKeys() const { return m_primaryKeys; }
    const std::string& getSerialColumn() const { return m_serialColumn; }

protected:
    bool m_isSchema = false;
    std::map<std::string, ZKDBDataTypeBase*> m_columnMap;
    std::vector<ZKDBDataTypeBase*> m_columnVec;  // owns the value objects
    std::string m_serialColumn;
    std::vector<std::string> m_primaryKeys;
    std::unique_ptr<ZKSimpleDBSem> m_sem;        // own semaphore, count 1

    // The process-wide row-model lock (count 1). Never destroyed, so schema objects built or
    // destroyed during static initialisation or at exit can still take it.
    static ZKSimpleDBSem* s_semColumnVec;
};
