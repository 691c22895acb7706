#pragma once

// The binding class of every table, procedure and cursor: the table layer's DBtable with one
// bound row record of the object's type, described to the layer by the object's declaration.
// RowDeclare.h declares `class X : public mmdb::rowmodel::Binding<X_traits>` for each object.
//
//   IdxSIDBStore table(tran);                       // registers with tran (if any)
//   table.setWhere("SIDBStoreId = 5");
//   if (getOneRow(table, false, -1, 0) == 0) use(*table.getDataPtr());
//
//   MMGetX call(tran);                               // a procedure
//   call.setValues(archGroupId, jobId, name);        // typed by the declaration's inputs
//   while (getNextRow(call, &state, -1, 0) == 0) use(*call.getDataPtr());
//
// One binding belongs to one operation and one thread.

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "Db/RowModel/RowDecl.h"
#include "Db/RowModel/ZKDBPrimitiveType.h"
#include "Db/RowModel/ZKDBRowBase.h"
#include "Db/RowModel/ZKDB_string.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/DBtran.h"
#include "Platform/Log/EvDebug.h"
#include "Platform/Sync/FXCriticalSection.h"
#include "Platform/Util/SafeString.h"

namespace mmdb::rowmodel {

// Operations that one binding has beyond the common ones; empty unless a declaration
// specialises it for its binding class (see RowDeclare.h).
template <class BindingClass>
struct BindingExtras {};

template <InputKind K>
using InputType = std::conditional_t<K == InputKind::Int, int,
                  std::conditional_t<K == InputKind::BigInt, long long, const char*>>;

template <class Traits>
class Binding : public DBtable {
public:
    using Record = typename Traits::Record;
    static constexpr std::size_t kColumns = std::size(Traits::columnDescs);

    explicit Binding(DBtran* tran) : DBtable(LastingName{std::string_view(Traits::dbName)}, Traits::database, tran) {
        m_kind = Traits::kind;
        m_columnList = Traits::columnList;
        m_headerVersion = Traits::version;
        m_serialColumn = Traits::serialColumn;
        if constexpr (Traits::serialOffset >= 0)
            m_serialValue = reinterpret_cast<char*>(&m_row) + Traits::serialOffset;
        m_description = Traits::description;
        describe(Traits::desc, &m_row);
        if constexpr (Traits::kind == mmdb::db::ObjectKind::Table) {
            static const ClassTexts texts(Traits::dbName, Traits::columnList, Traits::orderText, Traits::desc);
            useClassTexts(texts);
        }
        dataBindClearFirstTime();
        setExtIndicatorArray(m_indicators);
        m_hasSchema = b_newDBBase != 0;
        if constexpr (Traits::kind == mmdb::db::ObjectKind::Procedure) {
            constexpr std::size_t length = std::char_traits<char>::length(Traits::versionCode);
            static_assert(length < sizeof m_procVersion, "the version code fits its field");
            std::memcpy(m_procVersion, Traits::versionCode, length + 1);
        }
        registerWith(tran);
    }

    ~Binding() override {
        if constexpr (Traits::kind == mmdb::db::ObjectKind::Table) dataBindClear();
        delete m_schema;
        m_schema = nullptr;
    }

    Record* getDataPtr() { return &m_row; }

    // Tables: copies the record into the bound row, before an insert or a whole-row update.
    void setValues(const Record* record)
        requires(Traits::kind == mmdb::db::ObjectKind::Table)
    {
        m_row = *record;
    }

    // Tables: inserts the caller's record, as setValues(), rowInsert() and a copy of the bound
    // row back into the record would: on success the record holds the stored row's serial
    // value and its time stamps' texts are empty. A record whose fixed texts all end within
    // their fields (so copying it changes no text) is bound where it is, without the copies.
    int insertRecord(Record& record)
        requires(Traits::kind == mmdb::db::ObjectKind::Table)
    {
        if (!textsEndInFields(record)) {
            setValues(&record);
            const int code = rowInsert(true);
            if (code == 0) record = m_row;
            return code;
        }
        const int code = insertRow(&record);
        if (code == 0) emptyTimeTexts(record);
        return code;
    }

    // Tables: getOneRow() straight into the caller's record, leaving it exactly as a fetch into
    // this fresh binding's row and a copy of that row into the record would. Untouched unless a
    // row is there.
    int getOneRowInto(Record& record)
        requires(Traits::kind == mmdb::db::ObjectKind::Table)
    {
        const int code = oneRowInto(&record);
        if (code == 0)
            forEachTimeStamp(record, [](DB_DATETIME& stamp) {
                stamp.text[0] = '\0';
                stamp.flag = 0;
            });
        return code;
    }

    // Procedures: the input arguments in order, bound as value objects (new layer) or
    // formatted into the argument text within its reserved room (old layer).
    template <class... Args>
        requires(Traits::kind == mmdb::db::ObjectKind::Procedure)
    void setValues(Args... args) {
        static_assert(sizeof...(Args) == Traits::inputs.size(), "one argument per declared input");
        setInputs(std::index_sequence_for<Args...>{}, args...);
    }

    // The cursor: formats its whole query text with its arguments.
    template <class... Args>
        requires(Traits::kind == mmdb::db::ObjectKind::Cursor)
    void setValues(Args... args) {
        static_assert(sizeof...(Args) == Traits::inputs.size(), "one argument per declared input");
        querySizeCheck((std::strlen(Traits::query) + 12) * 2, false);
        callFormatted(Traits::query, std::index_sequence_for<Args...>{}, args...);
    }

    // New layer: one value object per argument, in argument order, after clearing.
    template <class... Values>
    void setZKDBValues(Values*... values) {
        ClearBoundInputs();
        reserveInputs(sizeof...(Values));
        (BindInput(values), ...);
        m_inputsBound = true;
    }

    // The binding's own schema object on the new layer (null on the old one). It is made when
    // first asked for: the table layer reads and writes the bound row by its layout, so most
    // operations never need it, and making it costs an object per column.
    ZKDBRowBase* getSchema() {
        if (m_schema == nullptr && m_hasSchema) m_schema = new typename Traits::Schema();
        return m_schema;
    }

private:
    // Only a binding built on a transaction takes the lock: the common read without one never
    // meets the other threads here.
    void registerWith(DBtran* tran) {
        if (tran == nullptr) return;
        DBCriticalSection.Lock();
        try {
            tran->addObject(this);
        } catch (...) {
            log_error(Traits::headerSource, __LINE__, "%s Constructor [0x%08x], caught an exception",
                      Traits::className, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
        }
        DBCriticalSection.Unlock();
    }

    static bool textsEndInFields(const Record& record) {
        const char* base = reinterpret_cast<const char*>(&record);
        for (const mmdb::db::ColumnDesc& column : Traits::columnDescs) {
            if ((column.type == mmdb::db::ColumnType::Text || column.type == mmdb::db::ColumnType::UnicodeText) &&
                column.width > 0 && std::memchr(base + column.offset, '\0', static_cast<std::size_t>(column.width)) == nullptr)
                return false;
        }
        return true;
    }

    // What copying the record gives its time stamps: the time and flag kept, the text emptied.
    static void emptyTimeTexts(Record& record) {
        forEachTimeStamp(record, [](DB_DATETIME& stamp) {
            const unsigned char flag = stamp.flag;
            stamp = stamp.timestamp();
            stamp.flag = flag;
        });
    }

    // The record's time stamp fields, chosen while compiling.
    template <class F>
    static void forEachTimeStamp(Record& record, F&& f) {
        timeStampsAt(record, f, std::make_index_sequence<kColumns>{});
    }
    template <class F, std::size_t... I>
    static void timeStampsAt([[maybe_unused]] Record& record, [[maybe_unused]] F& f, std::index_sequence<I...>) {
        (timeStampAt<I>(record, f), ...);
    }
    template <std::size_t I, class F>
    static void timeStampAt([[maybe_unused]] Record& record, [[maybe_unused]] F& f) {
        if constexpr (Traits::columnDescs[I].type == mmdb::db::ColumnType::Timestamp)
            f(*reinterpret_cast<DB_DATETIME*>(reinterpret_cast<char*>(&record) + Traits::columnDescs[I].offset));
    }

    template <std::size_t I>
    static constexpr InputKind kindOf() { return Traits::inputs[I].kind; }

    template <std::size_t I, class Arg>
    static InputType<kindOf<I>()> asInput(Arg arg) { return static_cast<InputType<kindOf<I>()>>(arg); }

    // Sets the value a value object of the input's kind made from `value` gives the table layer:
    // an integer, or the text (NULL for a null pointer).
    template <std::size_t I>
    static void setGivenValue(mmdb::db::SqlValue& to, InputType<kindOf<I>()> value) {
        if constexpr (std::is_same_v<InputType<kindOf<I>()>, const char*>) {
            if (value == nullptr) to = std::monostate{};
            else mmdb::db::setText(to, value);
        } else {
            to = std::int64_t{value};
        }
    }

    template <std::size_t I>
    static std::size_t room(InputType<kindOf<I>()> value) {
        if constexpr (std::is_same_v<InputType<kindOf<I>()>, const char*>)
            return inputRoom(kindOf<I>(), value ? std::strlen(value) : 0);
        else
            return inputRoom(kindOf<I>());
    }

    template <std::size_t... I, class... Args>
    void setInputs(std::index_sequence<I...>, Args... args) {
        if (b_newDBBase) {
            [[maybe_unused]] std::vector<mmdb::db::SqlValue>& values = bindInputValues(sizeof...(I));
            (setGivenValue<I>(values[I], asInput<I>(args)), ...);
            return;
        }
        if constexpr (sizeof...(I) == 0) return;  // no arguments: the argument text stays as it is
        const std::size_t commas = sizeof...(I) > 0 ? sizeof...(I) - 1 : 0;
        valuesClauseCheck((room<I>(asInput<I>(args)) + ... + commas));
        callFormatted(Traits::inputFormat, std::index_sequence<I...>{}, args...);
    }

    template <std::size_t... I, class... Args>
    void callFormatted(const char* format, std::index_sequence<I...>, Args... args) {
        CallDBsprintfWrapper(format, asInput<I>(args)...);
    }

    bool m_hasSchema = false;
    Record m_row;
    long long m_indicators[kColumns > 0 ? kColumns : 1] = {};
};

}  // namespace mmdb::rowmodel
