#include "Platform/DB/DBtable.h"


#include <cstring>
#include <optional>
#include <unordered_map>

#include "Platform/DB/Connection.h"
#include "Platform/DB/CutText.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/Dialect.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/RowCodec.h"

using mmdb::db::Connection;
using mmdb::db::Op;
namespace rc = mmdb::db;

// The binding's writes: inserts, deletes and updates of its table.

namespace {

// Appends a caller's text (SQL Server's dialect) in SQLite's, with its literal values as
// parameters. Only the callers' fragments are translated; the statement around them is built
// here in SQLite's dialect already.
void appendTranslated(rc::SqlText& out, std::string_view fragment, const rc::TableDesc* own) {
    rc::SqlText text = rc::toNative(fragment, own);
    out.sql += text.sql;
    for (rc::SqlValue& value : text.parameters) out.parameters.push_back(std::move(value));
}

// The INSERT texts of a table, made once per thread: the columns the database does not assign,
// and the same with the serial column first, for re-running an insert with the value it got.
struct InsertTexts {
    std::string insert;
    std::string replay;
    const rc::ColumnDesc* serial = nullptr;
    Connection::EntryMemo statement;  // the INSERT's statement on the thread's connection
    // The insert giving its serial value, for the back end of `givingDialect` (empty: none).
    std::string giving;
    std::optional<rc::sql::Target> givingDialect;
    Connection::EntryMemo givingStatement;
};

InsertTexts& insertTexts(const rc::TableDesc& desc) {
    thread_local std::unordered_map<const rc::TableDesc*, InsertTexts> made;
    auto [found, inserted] = made.try_emplace(&desc);
    if (!inserted) return found->second;
    InsertTexts& texts = found->second;
    std::string columns, marks;
    for (const rc::ColumnDesc& column : desc.columns) {
        if (desc.isSerial(column)) {
            texts.serial = &column;
            continue;
        }
        if (!columns.empty()) {
            columns += ", ";
            marks += ", ";
        }
        columns += column.name;
        marks += '?';
    }
    texts.insert = std::string("INSERT INTO ") + desc.name + " (" + columns + ") VALUES (" + marks + ")";
    if (texts.serial)
        texts.replay = std::string("INSERT INTO ") + desc.name + " (" + texts.serial->name + ", " + columns +
                       ") VALUES (?, " + marks + ")";
    return texts;
}

// The whole-row UPDATE of a table, made once per thread and binding name: every column the
// database does not assign (`set`), then, addressed by the key, the key columns (a key naming no
// column has no value of its own: the values after it move up, as the text's values always did).
struct UpdateTexts {
    std::string name;
    std::string set;    // "UPDATE <name> SET a = ?, b = ?, ..."
    std::string byKey;  // the same, " WHERE <key> = ? AND ..."
    const rc::ColumnDesc* serial = nullptr;
    std::vector<const rc::ColumnDesc*> keys;
    Connection::EntryMemo statement;
};

UpdateTexts& updateTexts(const rc::TableDesc& desc, std::string_view name) {
    thread_local std::unordered_map<const rc::TableDesc*, UpdateTexts> made;
    UpdateTexts& texts = made[&desc];
    if (!texts.set.empty() && texts.name == name) return texts;
    texts = UpdateTexts{std::string(name), "UPDATE " + std::string(name) + " SET ", {}, nullptr, {}, {}};
    bool first = true;
    for (const rc::ColumnDesc& column : desc.columns) {
        if (desc.isSerial(column)) {
            texts.serial = &column;
            continue;
        }
        if (!first) texts.set += ", ";
        first = false;
        texts.set += column.name;
        texts.set += " = ?";
    }
    texts.byKey = texts.set + " WHERE ";
    for (std::size_t k = 0; k < desc.keys.size(); ++k) {
        if (k > 0) texts.byKey += " AND ";
        texts.byKey += desc.keys[k];
        texts.byKey += " = ?";
        for (const rc::ColumnDesc& column : desc.columns)
            if (std::string_view(column.name) == desc.keys[k]) texts.keys.push_back(&column);
    }
    return texts;
}

}  // namespace

int DBtable::writeResult(Connection& c, int code) {
    if (code != rc::kOk) return failed(c, code);
    return c.changes() > 0 ? rc::kOk : rc::kNoData;
}

int DBtable::rowInsert(bool) { return insertRow(m_row); }

int DBtable::insertRow(void* row) {
    if (const int injected = seam(Op::Insert)) return injected;
    if (m_desc == nullptr) return rc::kMisuse;
    int code = rc::kOk;
    Connection* c = connection(code);
    if (c == nullptr) return code;

    InsertTexts& texts = insertTexts(*m_desc);
    DBtran* tran = liveTran();
    rc::SqlText replay;
    std::optional<std::int64_t> given;
    if (!c->wouldRecord(tran)) {
        // Nothing to re-run: the statement binds the record's fields directly, and gives back the
        // serial value where asking for it afterwards would cost the back end a statement.
        if (texts.serial != nullptr && texts.givingDialect != c->session().dialect()) {
            texts.giving = c->session().insertGivingSerial(texts.insert, *texts.serial);
            texts.givingDialect = c->session().dialect();
        }
        if (!texts.giving.empty()) {
            std::int64_t id = 0;
            code = c->executeFields(texts.giving, texts.givingStatement, *m_desc, row, texts.serial, {}, &id);
            if (code == rc::kOk) given = id;
        } else {
            code = c->executeFields(texts.insert, texts.statement, *m_desc, row, texts.serial);
        }
    } else {
        rc::PlannedText insert(m_desc);
        insert.fixedAt(texts.insert.c_str());  // made once per thread and table: it stays where it is
        std::vector<rc::SqlValue> values;
        values.reserve(m_desc->columns.size());
        for (const rc::ColumnDesc& column : m_desc->columns)
            if (&column != texts.serial) values.push_back(rc::fieldValue(column, row));
        if (texts.serial != nullptr) {
            // Re-run after a rollback with the serial value it is about to get (patched in below).
            replay.sql = texts.replay;
            replay.parameters.reserve(values.size() + 1);
            replay.parameters.push_back(std::monostate{});
            replay.parameters.insert(replay.parameters.end(), values.begin(), values.end());
        }
        insert.values(std::move(values));
        code = c->executePlanned(insert, tran, replay.sql.empty() ? nullptr : &replay);
    }
    if (code != rc::kOk) return failed(*c, code);
    if (texts.serial != nullptr) {
        const std::int64_t id = given ? *given : c->lastInsertRowId();
        rc::setSerialField(*texts.serial, row, id);
        if (!replay.sql.empty()) c->patchLastRecordedSerial(id);
    }
    return rc::kOk;
}

namespace {

// Adds the fixed texts of an UPDATE or DELETE. A binding class's table name is the class's
// constant, which the address of the class's texts stands for: with them, that address and the
// statement's form key all the fixed texts at once; any other name is keyed by its bytes.
class WriteHead {
public:
    WriteHead(rc::PlannedText& text, const void* classTexts, char form) : text_(text), shaped_(classTexts != nullptr) {
        if (!shaped_) return;
        char shape[sizeof classTexts + 1];
        std::memcpy(shape, &classTexts, sizeof classTexts);
        shape[sizeof classTexts] = form;
        text.shapeKey(shape);
    }
    void operator()(std::string_view piece) {
        if (shaped_) text_.shaped(piece);
        else text_.fixed(piece);
    }

private:
    rc::PlannedText& text_;
    bool shaped_;
};

}  // namespace

int DBtable::rowDelete() {
    if (const int injected = seam(Op::Delete)) return injected;
    if (const int cut = checkText(m_where)) return cut;
    rc::PlannedText text(m_desc);
    WriteHead head(text, m_classTexts, m_where.empty() ? 'd' : 'D');
    head("DELETE FROM ");
    head(m_name);
    if (!m_where.empty()) {
        head(" WHERE ");
        text.fragment(m_where);
    }
    int code = rc::kOk;
    Connection* c = connection(code);
    if (c == nullptr) return code;
    return writeResult(*c, c->executePlanned(text, liveTran()));
}

int DBtable::rowUpdate(const char* setText) {
    if (const int injected = seam(Op::Update)) return injected;
    int code = rc::kOk;
    Connection* c = connection(code);
    if (c == nullptr) return code;

    if (setText != nullptr) {
        if (rc::isCutText(setText)) m_whereCut = true;
        if (const int cut = checkText(setText)) return cut;
        rc::PlannedText text(m_desc);
        WriteHead head(text, m_classTexts, m_where.empty() ? 'u' : 'U');
        head("UPDATE ");
        head(m_name);
        head(" SET ");
        text.fragment(setText);
        if (!m_where.empty()) {
            head(" WHERE ");
            text.fragment(m_where);
        }
        return writeResult(*c, c->executePlanned(text, liveTran()));
    }

    // The whole bound row, addressed by the table's key; a table without a key needs a WHERE
    // text, so that no call can overwrite a whole table.
    if (m_desc == nullptr) return rc::kMisuse;
    if (m_desc->keys.empty() && m_where.empty()) {
        m_error = "whole-row update of " + std::string(m_name) + " needs a key or a WHERE text";
        return rc::kNoKeyForUpdate;
    }
    DBtran* tran = liveTran();
    UpdateTexts& texts = updateTexts(*m_desc, m_name);
    if (!m_desc->keys.empty() && !c->wouldRecord(tran)) {
        // Nothing to re-run: the statement binds the bound row's fields directly.
        code = c->executeFields(texts.byKey, texts.statement, *m_desc, m_row, texts.serial, texts.keys);
        return writeResult(*c, code);
    }
    rc::SqlText update;
    for (const rc::ColumnDesc& column : m_desc->columns)
        if (&column != texts.serial) update.parameters.push_back(rc::fieldValue(column, m_row));
    if (!m_desc->keys.empty()) {
        update.sql = texts.byKey;
        for (const rc::ColumnDesc* key : texts.keys) update.parameters.push_back(rc::fieldValue(*key, m_row));
    } else {
        if (const int cut = checkText(m_where)) return cut;
        update.sql = texts.set + " WHERE ";
        appendTranslated(update, m_where, m_desc);
    }
    return writeResult(*c, c->executeNative(update, tran));
}
