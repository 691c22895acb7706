#pragma once

// The one declaration mechanism behind every table, procedure and cursor header. A header lists
// only what differs between objects, as column-list macros, and one MMDB_TABLE /
// MMDB_PROCEDURE / MMDB_CURSOR line; the mechanism makes of it
//   X_t        the row record: one field per column, typed by letter (RecordFields.h), with
//              default construction, bounded deep copy (constructor and assignment) and a
//              destructor that frees owned texts;
//   X_t2       the schema class (a SchemaObject; see ZKDBRowBase.h), with
//              static const mmdb::db::TableDesc& tableDesc();
//   X_traits   everything the binding needs: Record, Schema, className, dbName, database, kind,
//              description, headerSource, structSchema, columnList, serialColumn, serialOffset,
//              orderText, version, versionCode, query, columns, keys, foreignKeys, inputs,
//              inputFormat, desc (the TableDesc) and schema (the SchemaDecl);
// and checks while compiling that the record matches the struct schema text letter by letter
// and width by width, and that keys, serial and foreign keys name columns of the record.
//
// A table (columns: name, letter, width (0 for none)[, default value]):
//
//   #define IdxSIDBStore_COLUMNS(C) C(SIDBStoreId, i, 0) C(SIDBStoreName, u, 1025) ...
//   #define IdxSIDBStore_KEYS(K) K(SIDBStoreId)
//   #define IdxSIDBStore_FOREIGN_KEYS(F)                  // F(refTable, column, refColumn[, with_previous]) ...
//   MMDB_TABLE(IdxSIDBStore, "IdxSIDBStore", 0, "SIDBStoreId", "1.44.2.10", "i|u1025|u1025|...|")
//              class        name in the db  db  serial ("")    version      struct schema text
//
// A procedure (inputs: name, kind letter i / b / s / u / n, see InputKind):
//
//   #define MMGetX_COLUMNS(C) C(o_AFileId, i, 0) C(o_Name, s, 0)
//   #define MMGetX_INPUTS(A) A(archGroupId, i) A(name, u)
//   MMDB_PROCEDURE(MMGetX, "MMGetX", "00010022000200110000", "i|s|")
//                                     version code (20)
// A cursor:
//
//   #define MMCheckCur_COLUMNS(C) C(isValid, i, 0)
//   #define MMCheckCur_INPUTS(A) A(authCode, s)
//   MMDB_CURSOR(MMCheckCur, "MMCheckCur", "i|", "SELECT ... WHERE code = '%s'")
//
// A wrong column does not build. With IdxSIDBStore's first column declared C(SIDBStoreId, b, 0)
// the compiler stops at
//   static assertion failed: IdxSIDBStore: the record's columns do not match its struct schema text
// and an unknown letter or a width on a number column fails to name a field type.
//
// The binding class X (Binding.h, on the table layer's DBtable) is declared on top of X_traits:
// X(DBtran*), getDataPtr(), setValues(record) for tables, setValues(inputs...) for procedures
// and the cursor. A binding with operations of its own (ZTCounter::nextCount) declares them in a
// specialisation of BindingExtras before its MMDB_TABLE line:
//
//   class ZTCounter;
//   template <> struct mmdb::rowmodel::BindingExtras<ZTCounter> { long long nextCount(int*, const char*); };

#include <array>
#include <cstddef>
#include <type_traits>

#include "Db/RowModel/Binding.h"
#include "Db/RowModel/RecordFields.h"
#include "Db/RowModel/RowDecl.h"
#include "Db/RowModel/SchemaObject.h"

// C++ types and old-layer conversions of input kinds.
#define MMDB_INPUT_TYPE_i int
#define MMDB_INPUT_TYPE_b long long
#define MMDB_INPUT_TYPE_s const char*
#define MMDB_INPUT_TYPE_u const char*
#define MMDB_INPUT_TYPE_n const char*
#define MMDB_INPUT_FORMAT_i "%d"
#define MMDB_INPUT_FORMAT_b "%lld"
#define MMDB_INPUT_FORMAT_s "'%s'"
#define MMDB_INPUT_FORMAT_u "N'%8'"
#define MMDB_INPUT_FORMAT_n "N'%s'"

// An empty entry list (a table's inputs, a procedure's keys).
#define MMDB_NO_ENTRIES_(ENTRY)

// Per-entry expansions.
#define MMDB_RM_FIELD_(name, letter, width, ...) ::mmdb::rowmodel::Field<(#letter)[0], width> name;
#define MMDB_RM_INIT_(name, letter, width, ...) ::mmdb::rowmodel::initField(name __VA_OPT__(, ) __VA_ARGS__);
#define MMDB_RM_ASSIGN_(name, letter, width, ...) ::mmdb::rowmodel::assignField<(#letter)[0]>(name, other.name);
#define MMDB_RM_FREE_(name, letter, width, ...) ::mmdb::rowmodel::freeField(name);
#define MMDB_RM_COLUMN_(name, letter, width, ...) {#name, (#letter)[0], width, sizeof(Record::name)},
#define MMDB_RM_COLUMN_DESC_(name, letter, width, ...) \
    {#name, static_cast<::mmdb::db::ColumnType>((#letter)[0]), width, offsetof(Record, name)},
#define MMDB_RM_COLUMN_JOIN_(name, ...) ", " #name
#define MMDB_RM_COUNT_(...) +1
#define MMDB_RM_KEY_(name) #name,
#define MMDB_RM_KEY_JOIN_(name) ", " #name
#define MMDB_RM_INDEX_(...) #__VA_ARGS__,
#define MMDB_RM_FOREIGN_KEY_(table, column, refColumn, ...) {#table, #column, #refColumn, sizeof(#__VA_ARGS__) > 1},
#define MMDB_RM_INPUT_(name, kind) {#name, static_cast<::mmdb::rowmodel::InputKind>((#kind)[0])},
#define MMDB_RM_INPUT_FORMAT_(name, kind) "," MMDB_INPUT_FORMAT_##kind

#define MMDB_RM_DECLARE_(X, KIND, DB_NAME, DATABASE, COLUMNS, KEYS, FOREIGN_KEYS, INDEXES, INPUTS, SERIAL,      \
                         VERSION, VERSION_CODE, QUERY, DESCRIPTION, HEADER_SOURCE, STRUCT_SCHEMA)               \
    struct X##_t {                                                                                              \
        COLUMNS(MMDB_RM_FIELD_)                                                                                 \
        X##_t() { COLUMNS(MMDB_RM_INIT_) }                                                                      \
        X##_t(const X##_t& other) : X##_t() {                                                                   \
            (void)other; /* a procedure may have no result columns */                                           \
            COLUMNS(MMDB_RM_ASSIGN_)                                                                            \
        }                                                                                                       \
        X##_t& operator=(const X##_t& other) {                                                                  \
            if (this != &other) { COLUMNS(MMDB_RM_ASSIGN_) }                                                    \
            return *this;                                                                                       \
        }                                                                                                       \
        ~X##_t() { COLUMNS(MMDB_RM_FREE_) }                                                                     \
    };                                                                                                          \
    class X##_t2;                                                                                               \
    struct X##_traits {                                                                                         \
        using Record = X##_t;                                                                                   \
        using Schema = X##_t2;                                                                                  \
        static constexpr const char* className = #X;                                                            \
        static constexpr const char* dbName = DB_NAME;                                                          \
        static constexpr int database = DATABASE;                                                               \
        static constexpr ::mmdb::db::ObjectKind kind = KIND;                                                    \
        static constexpr const char* description = DESCRIPTION;                                                 \
        static constexpr const char* headerSource = HEADER_SOURCE;                                              \
        static constexpr const char* structSchema = STRUCT_SCHEMA;                                              \
        static constexpr const char* serialColumn = SERIAL;                                                     \
        static constexpr const char* version = VERSION;                                                         \
        static constexpr const char* versionCode = VERSION_CODE;                                                \
        static constexpr const char* query = QUERY;                                                             \
        static constexpr char columnListText_[] = "" COLUMNS(MMDB_RM_COLUMN_JOIN_);                             \
        static constexpr const char* columnList = sizeof(columnListText_) > 1 ? columnListText_ + 2 : "";      \
        static constexpr std::array<::mmdb::rowmodel::ColumnDecl, 0 COLUMNS(MMDB_RM_COUNT_)> columns{          \
            {COLUMNS(MMDB_RM_COLUMN_)}};                                                                        \
        static constexpr std::array<::mmdb::db::ColumnDesc, 0 COLUMNS(MMDB_RM_COUNT_)> columnDescs{            \
            {COLUMNS(MMDB_RM_COLUMN_DESC_)}};                                                                   \
        static constexpr std::array<const char*, 0 KEYS(MMDB_RM_COUNT_)> keys{{KEYS(MMDB_RM_KEY_)}};            \
        static constexpr char keyListText_[] = "" KEYS(MMDB_RM_KEY_JOIN_);                                      \
        static constexpr std::array<const char*, 0 INDEXES(MMDB_RM_COUNT_)> indexes{{INDEXES(MMDB_RM_INDEX_)}};  \
        static constexpr const char* orderText =                                                                \
            kind != ::mmdb::db::ObjectKind::Table ? nullptr                                                     \
            : keys.empty()                        ? serialColumn                                                \
                                                  : keyListText_ + 2;                                           \
        static constexpr std::array<::mmdb::rowmodel::ForeignKeyDecl, 0 FOREIGN_KEYS(MMDB_RM_COUNT_)>           \
            foreignKeys{{FOREIGN_KEYS(MMDB_RM_FOREIGN_KEY_)}};                                                  \
        static constexpr std::array<::mmdb::rowmodel::InputDecl, 0 INPUTS(MMDB_RM_COUNT_)> inputs{             \
            {INPUTS(MMDB_RM_INPUT_)}};                                                                          \
        static constexpr char inputFormatText_[] = "" INPUTS(MMDB_RM_INPUT_FORMAT_);                            \
        static constexpr const char* inputFormat = inputs.empty() ? "" : inputFormatText_ + 1;                  \
        static constexpr std::ptrdiff_t serialOffset = ::mmdb::rowmodel::serialOffset(columnDescs, serialColumn); \
        static constexpr ::mmdb::db::TableDesc desc{dbName,       database,       kind,   columnDescs,            \
                                                    keys,         serialColumn,   sizeof(Record), indexes};      \
        static constexpr ::mmdb::rowmodel::SchemaDecl schema{className, kind,   structSchema, columns,          \
                                                             keys,      serialColumn, foreignKeys};             \
                                                                                                                \
        static_assert(std::is_standard_layout_v<Record>, #X "_t must keep a plain layout");                    \
        static_assert(::mmdb::rowmodel::schemaMismatch(structSchema, columns) < 0,                              \
                      #X ": the record's columns do not match its struct schema text");                         \
        static_assert(::mmdb::rowmodel::keysAreColumns(columns, keys), #X ": a key is not a column");           \
        static_assert(::mmdb::rowmodel::indexesAreColumns(columns, indexes), #X ": an index names no column");  \
        static_assert(::mmdb::rowmodel::serialIsIntegerColumn(columns, serialColumn),                           \
                      #X ": the serial column is not an integer column");                                       \
        static_assert(::mmdb::rowmodel::foreignKeysAreColumns(columns, foreignKeys),                            \
                      #X ": a foreign-key column is not a column");                                             \
        static_assert(versionCode == nullptr || ::mmdb::rowmodel::textLength(versionCode) == 20,                \
                      #X ": a procedure version code has 20 characters");                                       \
    };                                                                                                          \
    class X##_t2 final : public ::mmdb::rowmodel::SchemaObject {                                                \
    public:                                                                                                     \
        X##_t2() : SchemaObject(X##_traits::schema, statics()) {}                                               \
        static const ::mmdb::db::TableDesc& tableDesc() { return X##_traits::desc; }                            \
        static ::mmdb::rowmodel::SchemaStatics& statics() {                                                     \
            static ::mmdb::rowmodel::SchemaStatics s;                                                           \
            return s;                                                                                           \
        }                                                                                                       \
    };                                                                                                          \
    class X final : public ::mmdb::rowmodel::Binding<X##_traits>, public ::mmdb::rowmodel::BindingExtras<X> {   \
    public:                                                                                                     \
        explicit X(DBtran* tran) : Binding(tran) {}                                                             \
    }

// A table: X_COLUMNS, X_KEYS, X_FOREIGN_KEYS and X_INDEXES must be defined (possibly empty).
// DATABASE is 0 (main) or 5 (history); SERIAL is the serial column's name or "".
#define MMDB_TABLE(X, DB_NAME, DATABASE, SERIAL, VERSION, STRUCT_SCHEMA)                                       \
    MMDB_RM_DECLARE_(X, ::mmdb::db::ObjectKind::Table, DB_NAME, DATABASE, X##_COLUMNS, X##_KEYS,               \
                     X##_FOREIGN_KEYS, X##_INDEXES, MMDB_NO_ENTRIES_, SERIAL, VERSION, nullptr, nullptr, "Table " #X,       \
                     (DATABASE == 5 ? "HistoryDB/Tbl/" DB_NAME : "Db/Tbl/" DB_NAME), STRUCT_SCHEMA)

// A stored procedure: X_COLUMNS (its result columns) and X_INPUTS must be defined.
#define MMDB_PROCEDURE(X, DB_NAME, VERSION_CODE, STRUCT_SCHEMA)                                                \
    MMDB_RM_DECLARE_(X, ::mmdb::db::ObjectKind::Procedure, DB_NAME, 0, X##_COLUMNS, MMDB_NO_ENTRIES_,          \
                     MMDB_NO_ENTRIES_, MMDB_NO_ENTRIES_, X##_INPUTS, nullptr, nullptr, VERSION_CODE, nullptr, "Procedure " #X,   \
                     "Db/Proc/" DB_NAME, STRUCT_SCHEMA)

// A cursor: X_COLUMNS (its result columns) and X_INPUTS must be defined; QUERY is the whole
// query text, formatted with the inputs.
#define MMDB_CURSOR(X, DB_NAME, STRUCT_SCHEMA, QUERY)                                                          \
    MMDB_RM_DECLARE_(X, ::mmdb::db::ObjectKind::Cursor, DB_NAME, 0, X##_COLUMNS, MMDB_NO_ENTRIES_,             \
                     MMDB_NO_ENTRIES_, MMDB_NO_ENTRIES_, X##_INPUTS, nullptr, nullptr, nullptr, QUERY, "Cursor " #X,             \
                     "Db/Cursor/" DB_NAME, STRUCT_SCHEMA)
