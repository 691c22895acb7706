#pragma once

// Reads a settings file whole, or refuses it with a text that names the file, the line and what
// is wrong with it. Nothing of a refused file counts: a line cut short, a key given twice or a
// value that does not parse would otherwise change what the program does without a word.
//
//     SettingsFile file = readSettingsFile("/etc/mmdb.ini");
//     if (!file.error.empty()) report(file.error);
//
// The format:
//   [Section]            starts a section; a section may be given again, its keys add up
//   key = value          the value is the rest of the line, blanks around it removed; lines
//                        have no length limit
//   ; text   # text      a comment, only where a line starts (a ';' inside a value is data:
//                        connection strings are made of them; a value with a blank before a
//                        ';' is refused, since other readers take that for a comment)
// Refused: a line that is none of these, a key outside a section, a key given twice in a
// section, a section the library does not read, a key of one of the library's own sections that
// it does not read, a number setting whose value is not a number (KnownSettings.h).
// Section and key names compare without regard to case.
//
// Pure function; thread-safe.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace mmdb::config {

// Section and key, both in lower case.
using SettingKey = std::pair<std::string, std::string>;

SettingKey settingKey(std::string_view section, std::string_view key);

struct SettingsFile {
    std::map<SettingKey, std::string> values;  // empty when the file is refused
    std::string error;                         // empty when the file was read
};

SettingsFile readSettingsFile(const std::filesystem::path& file);

// The same rules over a text already in memory; `name` is what error texts call it.
SettingsFile parseSettings(std::string_view text, std::string_view name);

}  // namespace mmdb::config
