#pragma once

// The scale bench's sites: how many rows of each kind a site holds, and the set-based SQL that
// fills them on either back end (one INSERT ... SELECT per table over a number series, no
// data-access class involved).
//
// Every count follows from the number of media, so rows keep the same fan-out at every size:
// each media has 2 sides, each side 5 volumes, each volume 10 chunks; every job 2 reservations
// with one holder each, every store 4 partitions and 1,000 deleted-file rows, every host 100
// snapshots. A selection by one key therefore returns as many rows on a large site as on a
// small one. The state histories are the exception: every mount path and drive has as many
// state-history rows as the site is given (a large site's are older), since a read of the
// newest state answers one row however long the history; the last two rows of each share one
// second, the last inserted being the newest.
//
//   const SiteSize large = SiteSize::forMedia(100'000, 1'000);
//   for (const TableFill& fill : fillStatements(large, Backend::Server)) raw.execute(fill.sql);

#include <string>
#include <vector>

namespace bench::scale {

enum class Backend { Embedded, Server };

// The tarrovin the data-access classes stamp their own jobs and chunks with.
constexpr int kOwnTarrovin = 2;
constexpr int kPartitionsPerStore = 4;

struct SiteSize {
    long media = 0;
    long sides = 0;
    long volumes = 0;
    long chunks = 0;
    long deletedFiles = 0;
    long mountPaths = 0;
    long stateHistoryDepth = 0;  // state-history rows of each mount path and each drive
    long mountPathStates = 0;
    long drives = 0;
    long driveStates = 0;
    long jobs = 0;
    long reservations = 0;  // and as many holders
    long stores = 0;
    long snapshots = 0;
    long hosts = 0;
    long alerts = 0;

    // The site with this many media (at least 1), every other count in proportion, and this
    // many state-history rows (at least 2) per mount path and per drive. The full large site has
    // 100,000 media.
    static SiteSize forMedia(long media, long stateHistoryDepth);
    // Rows of every table the fill writes.
    long totalRows() const;
    // The state of each mount path's and each drive's newest state-history row: the last
    // inserted of the two rows of its newest second.
    int newestState() const { return static_cast<int>((stateHistoryDepth - 1) % 2); }
};

// One table's fill.
struct TableFill {
    std::string table;
    long rows = 0;
    std::string sql;
};

// The statements that fill an empty schema with the site, in the back end's dialect.
std::vector<TableFill> fillStatements(const SiteSize& site, Backend backend);

// The tables fillStatements() writes: what a refill empties first.
std::vector<std::string> filledTables();

}  // namespace bench::scale
