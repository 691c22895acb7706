// Hands the table layer a look-up of every declared table (Catalogue.h), so that statements over
// tables other than their binding's know those tables' columns.
#include <cctype>
#include <string>
#include <unordered_map>

#include "Db/RowModel/Catalogue.h"
#include "Platform/DB/TableDirectory.h"

namespace mmdb::rowmodel {
namespace {

std::string lower(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

const db::TableDesc* findDeclared(std::string_view name) {
    static const std::unordered_map<std::string, const db::TableDesc*> byName = [] {
        std::unordered_map<std::string, const db::TableDesc*> map;
        for (const CatalogueEntry& entry : catalogue())
            if (entry.desc->kind == db::ObjectKind::Table) map.emplace(lower(entry.desc->name), entry.desc);
        return map;
    }();
    auto found = byName.find(lower(name));
    return found == byName.end() ? nullptr : found->second;
}

const struct Registration {
    Registration() { db::setDeclaredTables(&findDeclared); }
} registration;

}  // namespace
}  // namespace mmdb::rowmodel
