// `mmdb demo`: the road of one request and its neighbours, step by step, on a fresh database.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Db/Tbl/ArchCopySIDBStore.h"
#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/Database.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/Commands.h"

namespace mmdb::tool {
namespace {

// Removes the demo's database directory when the demo ends.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mmdb-demo-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void step(const char* what, int answer, const MMBaseDB& object) {
    std::printf("  %-56s -> %2d", what, answer);
    if (answer != 0)
        std::printf("  status %d, database code %d", object.getErrorCode(), object.getDBError());
    std::printf("\n");
}

}  // namespace

int demo() {
    ScratchDirectory scratch;
    if (scratch.path().empty()) {
        std::fprintf(stderr, "mmdb demo: cannot create a temporary directory\n");
        return 1;
    }
    db::DatabaseFiles files;
    files.main = scratch.path() / "main.db";
    db::openDatabase(files);
    std::printf("mmdb demo: a fresh database in %s\n\n", scratch.path().c_str());

    const int tables = createAllTables();
    if (tables < 0) return 1;
    std::printf("Schema: %d tables created.\n\n", tables);

    MMDebug logger;
    IDXSIDBStoreDB stores(logger);

    std::printf("Deduplication stores (IDXSIDBStoreDB):\n");
    int ids[3] = {};
    const char* names[3] = {"primary store", "offsite copy", "it's 100% archive"};
    for (int i = 0; i < 3; ++i) {
        IdxSIDBStore_t row;
        std::snprintf(row.SIDBStoreName, sizeof row.SIDBStoreName, "%s", names[i]);
        row.ClientId = 10 + i;
        const int answer = stores.addIdxSIDBStoreRow(row, nullptr);
        ids[i] = row.SIDBStoreId;
        const std::string what = "add store \"" + std::string(names[i]) + "\"";
        step(what.c_str(), answer, stores);
        std::printf("      new SIDBStoreId %d, TarrovinId %d\n", row.SIDBStoreId, row.TarrovinId);
    }

    IdxSIDBStore_t read;
    step("getInfo of the second store", stores.getInfo(ids[1], read, nullptr), stores);
    std::printf("      name \"%s\", client %d\n", read.SIDBStoreName, read.ClientId);

    IdxSIDBStore_t* list = nullptr;
    int count = 0;
    char order[] = "SIDBStoreName";
    step("list every store, by name", stores.GetListForQuery(nullptr, order, list, count, nullptr, __FILE__, __LINE__),
         stores);
    for (int i = 0; i < count; ++i) std::printf("      %d  %s\n", list[i].SIDBStoreId, list[i].SIDBStoreName);
    stores.DeleteList(list, __FILE__, __LINE__);

    char where[4096];
    char set[4096];
    stores.MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d", ids[0]);
    stores.MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Status = %d, flags = flags | %d", 1, 0x100);
    step("update the first store (Status, flags)", stores.executeUpdateQuery(where, set, nullptr), stores);
    stores.getInfo(ids[0], read, nullptr);
    std::printf("      Status %d, flags 0x%x\n", read.Status, read.flags);

    step("delete the first store", stores.deleteRowForQuery(where, nullptr), stores);
    step("getInfo of the deleted store (missing row)", stores.getInfo(ids[0], read, nullptr), stores);
    std::printf("      %s\n", stores.getLastErrorText());

    // A storage-policy copy linked to a store, twice: the second insert meets the key.
    ArchCopySIDBStore_t link;
    link.CopyId = 5;
    link.SIDBStoreId = ids[1];
    link.TarrovinId = 2;
    ArchCopySIDBStore* selector = nullptr;
    int returnCode = 0;
    step("link copy 5 to the second store", stores.baseRowInsert(selector, link, returnCode, nullptr), stores);
    step("link copy 5 to the second store again (duplicate key)",
         stores.baseRowInsert(selector, link, returnCode, nullptr), stores);
    std::printf("\nDone.\n");
    return 0;
}

}  // namespace mmdb::tool
