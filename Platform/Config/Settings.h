#pragma once

// The library's settings store: sections and keys from an INI file, plus in-process
// overrides for tests. ZKPlatformInfo and the ZKPI_* accessors read through it; code of the
// library itself may call get() directly.
//
//     if (auto dir = mmdb::config::get("Locks", "Directory")) use(*dir);
//
// The file is the one named by the environment variable MMDB_CONFIG, read on first use
// (no variable, or a file that cannot be read: no settings). Lines are "key = value" under
// "[Section]"; ';' and '#' start comments. Section and key names are compared without
// regard to case; a key given twice keeps its last value. An override wins over the file.
//
// Thread-safe; usable during static initialisation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mmdb::config {

// The value of a setting, or nothing when it is not set.
std::optional<std::string> get(std::string_view section, std::string_view key);

// A number setting as 64 bits: decimal, or hexadecimal after "0x"; a leading '-' gives the
// two's complement (so -1 reads back as -1 when taken as signed). Nothing when the setting
// is absent or its value is not a number.
std::optional<std::uint64_t> getNumber(std::string_view section, std::string_view key);

// Sets a value that wins over the file until cleared (tests).
void setOverride(std::string_view section, std::string_view key, std::string_view value);
void clearOverride(std::string_view section, std::string_view key);
void clearOverrides();

// Reads the file named by MMDB_CONFIG again (tests that point it at a file of their own).
// Overrides are kept.
void reload();

}  // namespace mmdb::config
