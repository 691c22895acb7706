#pragma once

// The sections and keys the settings file may hold, and which values must be numbers. A section
// the library owns (Database) is closed: a key it does not read is a mistake (a misspelling, or
// the remains of a line cut short) and refuses the file. The other sections are shared with the
// callers, who read keys of their own through ZKPlatformInfo: any key may stand there, and only
// the keys the library reads itself are checked.
//
// Pure functions; thread-safe.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mmdb::config {

enum class SettingKind { Unknown, Text, Number };

// Whether the library reads this section at all (name compared without regard to case).
bool isKnownSection(std::string_view section);

// Whether any key may stand in this section.
bool isOpenSection(std::string_view section);

// What the library reads under this key: Unknown when it reads nothing there.
SettingKind settingKind(std::string_view section, std::string_view key);

// The sections, for an error text: "[Database], [Locks], …".
std::string knownSectionList();

// The keys of a closed section, for an error text: "Backend, ConnectionString, …".
std::string knownKeyList(std::string_view section);

// A number as getNumber() reads it (Settings.h): decimal, or hexadecimal after "0x", blanks
// around it allowed; a leading '-' gives the two's complement. Nothing when the text is not one.
std::optional<std::uint64_t> parseSettingNumber(std::string_view text);

}  // namespace mmdb::config
