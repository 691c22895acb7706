/*
 * Finds table descriptions by name from two sources: first the row model's look-up function, read
 * without a lock, then a mutex-guarded map of descriptions noted in this process, keyed by the
 * lower-cased name. A version counter rises on every change to either source, so callers can drop
 * plans derived from earlier answers. A declared table of a name hides a noted one of the same
 * name.
 */
#include "Platform/DB/TableDirectory.h"

#include <atomic>
#include <cctype>
#include <mutex>
#include <string>
#include <unordered_map>

namespace mmdb::db {
namespace {

std::atomic<DeclaredTableLookup> declared{nullptr};
std::atomic<std::uint64_t> version{1};

std::string lower(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct Noted {
    std::mutex mutex;
    std::unordered_map<std::string, const TableDesc*> byName;
};

Noted& noted() {
    static Noted instance;
    return instance;
}

}  // namespace

void setDeclaredTables(DeclaredTableLookup lookup) {
    declared.store(lookup, std::memory_order_release);
    version.fetch_add(1, std::memory_order_acq_rel);
}

void noteTable(const TableDesc& desc) {
    Noted& n = noted();
    std::lock_guard lock(n.mutex);
    const TableDesc*& entry = n.byName[lower(desc.name)];
    // Noting the same description again leaves the version alone, so plans cached per connection
    // stay valid.
    if (entry == &desc) return;
    entry = &desc;
    version.fetch_add(1, std::memory_order_acq_rel);
}

const TableDesc* findTable(std::string_view name) {
    if (const DeclaredTableLookup lookup = declared.load(std::memory_order_acquire))
        if (const TableDesc* desc = lookup(name)) return desc;
    Noted& n = noted();
    std::lock_guard lock(n.mutex);
    auto found = n.byName.find(lower(name));
    return found == n.byName.end() ? nullptr : found->second;
}

std::uint64_t tableDirectoryVersion() { return version.load(std::memory_order_acquire); }

}  // namespace mmdb::db
