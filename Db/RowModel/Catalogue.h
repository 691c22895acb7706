#pragma once

// Every table, procedure and cursor the library declares, for the code that walks them all:
// `mmdb schema create|print` and the tests that check each declaration against the database.
// The build makes the list from the declaration headers (cmake/MmdbCatalogue.cmake).

#include <memory>
#include <span>

#include "Platform/DB/DBtable.h"
#include "Platform/DB/TableDesc.h"

class DBtran;
class ZKDBRowBase;

namespace mmdb::rowmodel {

struct CatalogueEntry {
    const char* className;
    const char* structSchema;
    const mmdb::db::TableDesc* desc;
    // A new schema object, record and binding of the object, and the record's copy.
    std::unique_ptr<ZKDBRowBase> (*newSchema)();
    std::shared_ptr<void> (*newRecord)();
    std::unique_ptr<DBtable> (*newBinding)(DBtran*);
    void* (*boundRow)(DBtable&);
    void (*assignRecord)(void* target, const void* source);
};

std::span<const CatalogueEntry> catalogue();

template <class Traits, class BindingType>
CatalogueEntry entryFor() {
    using Record = typename Traits::Record;
    return CatalogueEntry{
        Traits::className,
        Traits::structSchema,
        &Traits::desc,
        [] { return std::unique_ptr<ZKDBRowBase>(new typename Traits::Schema()); },
        [] { return std::shared_ptr<void>(std::make_shared<Record>()); },
        [](DBtran* tran) { return std::unique_ptr<DBtable>(new BindingType(tran)); },
        [](DBtable& binding) -> void* { return static_cast<BindingType&>(binding).getDataPtr(); },
        [](void* target, const void* source) { *static_cast<Record*>(target) = *static_cast<const Record*>(source); },
    };
}

}  // namespace mmdb::rowmodel
