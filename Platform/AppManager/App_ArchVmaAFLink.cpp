/*
 * Reads one row of table archVMAAppAFLink for a child archive file through the table layer and
 * copies its columns into the caller's outputs. A VmaLinkRow and its column descriptions are given
 * to a DBtable subclass, so a row read by getOneRow lands in that struct. Each column has its own
 * indicator slot. On failure the outputs stay as they were and the reason goes into the adapter's
 * error string.
 */
#include "Platform/AppManager/App_ArchVmaAFLink.h"

#include <cstddef>
#include <iterator>

#include "Platform/DB/DBtable.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/TableDesc.h"

namespace {

using mmdb::db::ColumnDesc;
using mmdb::db::ColumnType;

// The columns of a link this adapter reads.
struct VmaLinkRow {
    int parentIndexAFId = 0;
    int childAFId = 0;
    int flags = 0;
    // The width 1025 is also declared in the column description of mountVMGUID; a change to one
    // needs the same change to the other.
    char mountVMGUID[1025] = {};
    int copyId = 0;
};

constexpr ColumnDesc kVmaLinkColumns[] = {
    {"ParentIndexAFId", ColumnType::Int, 0, offsetof(VmaLinkRow, parentIndexAFId)},
    {"childAFId", ColumnType::Int, 0, offsetof(VmaLinkRow, childAFId)},
    {"flags", ColumnType::Int, 0, offsetof(VmaLinkRow, flags)},
    {"mountVMGUID", ColumnType::Text, 1025, offsetof(VmaLinkRow, mountVMGUID)},
    {"copyId", ColumnType::Int, 0, offsetof(VmaLinkRow, copyId)},
};
constexpr mmdb::db::TableDesc kVmaLinkTable{
    "archVMAAppAFLink", 0, mmdb::db::ObjectKind::Table, kVmaLinkColumns, {}, nullptr, sizeof(VmaLinkRow)};

class VmaLinkBinding : public DBtable {
public:
    explicit VmaLinkBinding(VmaLinkRow& row) : DBtable("archVMAAppAFLink", 0, nullptr) {
        // Names the same five columns as kVmaLinkColumns, in the same order.
        m_columnList = "ParentIndexAFId, childAFId, flags, mountVMGUID, copyId";
        describe(kVmaLinkTable, &row);
        setExtIndicatorArray(m_indicators);
    }

private:
    // One indicator per column, sized from the column array so the two cannot drift apart.
    long long m_indicators[std::size(kVmaLinkColumns)] = {};
};

}  // namespace

int App_ArchVmaAFLink::getParentIndexAfidForChildAFid(int childAFId, int& copyId, std::string& mountVMGUID, int,
                                                      int& parentIndexAFId, int& flags, int, void*) {
    VmaLinkRow row;
    VmaLinkBinding links(row);
    links.setIsolationType(4);
    // A positive copyId narrows the read to that copy; 0 or less leaves every copy of the child
    // open, and the ORDER BY picks which one comes first.
    if (copyId > 0) links.setWhere("childAFId = %d AND copyId = %d", childAFId, copyId);
    else links.setWhere("childAFId = %d", childAFId);
    links.setOrderBy("childAFId, tarrovinId, copyId");
    const int code = getOneRow(links, false, -1, 0);
    if (code != mmdb::db::kOk) {
        setErrorString(code == mmdb::db::kNoData ? std::string("no link for the child archive file")
                                                 : std::string("the links could not be read: ") +
                                                       links.getErrorStr(code));
        return code;
    }
    // Reached only after kOk, so every output is written together or none is.
    mountVMGUID = row.mountVMGUID;
    copyId = row.copyId;
    parentIndexAFId = row.parentIndexAFId;
    flags = row.flags;
    return 0;
}
