#pragma once

// A table described by hand, so the table layer is tested on its own: a serial key, a
// 32-bit and a 64-bit number, a float, a time stamp, a fixed text, a Unicode text and an
// owned text of any length.

#include <cstddef>
#include <cstring>

#include "Platform/DB/DBtable.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/TableDesc.h"
#include "Platform/DB/TimeStamp.h"

namespace mmdb::test {

struct Item {
    int Id = 0;
    int Count = 0;
    long long Size = 0;
    float Ratio = 0;
    tagTIMESTAMP_STRUCT Stamp{};
    char Name[16] = {};
    char Label[8] = {};  // Unicode text
    char* Note = nullptr;

    Item() = default;
    Item(const Item&) = delete;
    Item& operator=(const Item& other) {
        Id = other.Id;
        Count = other.Count;
        Size = other.Size;
        Ratio = other.Ratio;
        Stamp = other.Stamp;
        std::memcpy(Name, other.Name, sizeof Name);
        std::memcpy(Label, other.Label, sizeof Label);
        setNote(other.Note);
        return *this;
    }
    ~Item() { delete[] Note; }
    void setNote(const char* text) {
        delete[] Note;
        Note = nullptr;
        if (text) {
            Note = new char[std::strlen(text) + 1];
            std::strcpy(Note, text);
        }
    }
};

inline const db::TableDesc& itemDesc() {
    using db::ColumnType;
    static const db::ColumnDesc columns[] = {
        {"Id", ColumnType::Int, 0, offsetof(Item, Id)},
        {"Count", ColumnType::Int, 0, offsetof(Item, Count)},
        {"Size", ColumnType::BigInt, 0, offsetof(Item, Size)},
        {"Ratio", ColumnType::Float, 0, offsetof(Item, Ratio)},
        {"Stamp", ColumnType::Timestamp, 0, offsetof(Item, Stamp)},
        {"Name", ColumnType::Text, 16, offsetof(Item, Name)},
        {"Label", ColumnType::UnicodeText, 8, offsetof(Item, Label)},
        {"Note", ColumnType::Text, 0, offsetof(Item, Note)},
    };
    static const char* const keys[] = {"Id"};
    static const db::TableDesc desc{"Item", 0, db::ObjectKind::Table, columns, keys, "Id", sizeof(Item)};
    return desc;
}

// A table keyed by a text, without a serial column.
struct Tag {
    char Name[32] = {};
    int Value = 0;
    Tag& operator=(const Tag&) = default;
};

inline const db::TableDesc& tagDesc() {
    static const db::ColumnDesc columns[] = {
        {"Name", db::ColumnType::Text, 32, offsetof(Tag, Name)},
        {"Value", db::ColumnType::Int, 0, offsetof(Tag, Value)},
    };
    static const char* const keys[] = {"Name"};
    static const db::TableDesc desc{"Tag", 0, db::ObjectKind::Table, columns, keys, "", sizeof(Tag)};
    return desc;
}

// A binding over a hand-made description, as the row model builds them.
template <class Row, const db::TableDesc& (*Desc)()>
class Binding : public DBtable {
public:
    explicit Binding(DBtran* tran, const char* columnList) : DBtable(Desc().name, Desc().database, tran) {
        m_columnList = columnList;
        describe(Desc(), &row);
        setOrderBy(Desc().keys.empty() ? "" : Desc().keys[0]);
        setExtIndicatorArray(indicators);
    }
    void setValues(const Row* source) { row = *source; }
    Row* getDataPtr() { return &row; }

    Row row;
    long long indicators[8] = {};
};

struct ItemTable : Binding<Item, itemDesc> {
    explicit ItemTable(DBtran* tran = nullptr)
        : Binding(tran, "Id, Count, Size, Ratio, Stamp, Name, Label, Note") {}
};

struct TagTable : Binding<Tag, tagDesc> {
    explicit TagTable(DBtran* tran = nullptr) : Binding(tran, "Name, Value") {}
};

inline void createTestTables() {
    ASSERT_EQ(db::createTable(itemDesc()), 0);
    ASSERT_EQ(db::createTable(tagDesc()), 0);
}

}  // namespace mmdb::test
