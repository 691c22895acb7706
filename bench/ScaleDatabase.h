#pragma once

// The scale bench's databases: a site made by the library's schema call and filled by
// set-based SQL through a raw connection to the same database, on either back end; with what
// the fill took and the space the site takes.
//
//   const FillReport report = makeEmbeddedSite(site, dir / "large.db");   // the library now uses it
//   … time the operations …
//   const FillReport again = makeServerSite(site);                          // the bench's server

#include <filesystem>
#include <string>
#include <vector>

#include "ScaleSite.h"

namespace bench::scale {

struct FillReport {
    std::vector<std::pair<std::string, double>> tableSeconds;  // each table's INSERT ... SELECT
    double fillSeconds = 0;      // every table, in one transaction, the commit included
    double settleSeconds = 0;    // what follows the commit: the log's checkpoint, or VACUUM ANALYZE
    long long databaseBytes = -1;
    long long indexBytes = -1;           // every index of the schema, key indexes included
    long long secondaryIndexBytes = -1;  // the indexes that are not unique (not keys); -1: unknown
};

// Opens `file` through the library (a fresh file: it must not exist), makes the schema and fills
// the site. The library's database stays open on it.
FillReport makeEmbeddedSite(const SiteSize& site, const std::filesystem::path& file);

// The same on the bench's server (BenchServer.h): the schema is made once, the filled tables are
// emptied first, so each call leaves exactly this site.
FillReport makeServerSite(const SiteSize& site);

}  // namespace bench::scale
