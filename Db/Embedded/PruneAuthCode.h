#pragma once

// The prune authorisation code of a deduplication store: what the cursor
// MMCheckReconPruneAuthCodeCur expects a store's recorded code to be, and what an issuer of codes
// hands out. The SHA-1 digest of the store number and the own installation's number (both in
// decimal) and the installation's secret, joined without separators; its first four bytes read
// as a big-endian number, masked with 0x7FFFFFFF.

#include <cstdint>
#include <string>

namespace mmdb::embedded {

std::int64_t pruneAuthCode(long long storeId, const std::string& installationNumber, const std::string& secret);

}  // namespace mmdb::embedded
