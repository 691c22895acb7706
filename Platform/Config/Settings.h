#pragma once

// The library's settings store: sections and keys from an INI file, plus in-process
// overrides for tests. ZKPlatformInfo and the ZKPI_* accessors read through it; code of the
// library itself may call get() directly.
//
//     if (auto dir = mmdb::config::get("Locks", "Directory")) use(*dir);
//
// The file is the one named by the environment variable MMDB_CONFIG, read whole on first use
// (SettingsFile.h gives its format; KnownSettings.h the sections and keys). No variable: no
// settings. A file that cannot be read, or that breaks a rule (a line that is no setting, a key
// given twice, a section or key the library does not read, a number setting that is not a
// number), gives no settings at all, and fileError() says why. Section and key names are
// compared without regard to case. An override wins over the file.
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

// Why the file named by MMDB_CONFIG gives no settings: a text that names the file, the line and
// what is wrong ("settings file /etc/mmdb.ini, line 4: key Databse is not one of section
// [Database] (…)"), or that it cannot be opened. Empty when the file was read, or when
// MMDB_CONFIG is not set. Programs print it when the settings do not work for them.
std::string fileError();

// Reads the file named by MMDB_CONFIG again (tests that point it at a file of their own).
// Overrides are kept.
void reload();

}  // namespace mmdb::config
