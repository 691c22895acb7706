/*
 * Parses settings text into a map from lowercased section and key to value, refusing the whole
 * file at the first line that breaks a rule. parseSettings splits the text at newlines and hands
 * each line, numbered from 1, to a Reader. The Reader keeps the current section, the values so far
 * and the line each key first appeared on. finish() then yields either the values or the single
 * error. readSettingsFile checks that the path is a regular file, reads it whole in binary mode,
 * and parses it.
 */
#include "Platform/Config/SettingsFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Platform/Config/KnownSettings.h"

namespace mmdb::config {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The char is converted to unsigned char first, because tolower on a negative value is
    // undefined.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // Only spaces and tabs count as blanks; a trailing '\r' is removed earlier in take.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Reads line after line, keeping what the rules need to judge the next one.
class Reader {
public:
    explicit Reader(std::string_view name) : name_(name) {}

    // False, with the error kept, when the line refuses the file.
    bool take(std::string_view line, int number) {
        // Dropping a final '\r' lets files with CRLF line ends read the same as LF ones.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view text = trim(line);
        // A comment is recognised only at the start of a line, after blanks.
        if (text.empty() || text.front() == ';' || text.front() == '#') return true;
        if (text.front() == '[') return takeSection(text, number);
        // The line is split at the first '=', so "ConnectionString = a=b" gives key
        // ConnectionString and value "a=b".
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            return refuse(number, "the line is neither \"[Section]\" nor \"key = value\"");
        return takeValue(trim(text.substr(0, equals)), trim(text.substr(equals + 1)), number);
    }

    SettingsFile finish() && {
        SettingsFile file;
        if (error_.empty()) file.values = std::move(values_);
        else file.error = std::move(error_);
        return file;
    }

private:
    bool takeSection(std::string_view text, int number) {
        // Refuses "[" alone, a line without a closing ']', and a blank name like "[ ]"; the ||
        // stops before substr runs on a one-character text.
        if (text.back() != ']' || trim(text.substr(1, text.size() - 2)).empty())
            return refuse(number, "\"" + shortened(text) + "\" is no \"[Section]\" line");
        // The section keeps the case it was written in; settingKey lowercases it only for the map.
        section_ = std::string(trim(text.substr(1, text.size() - 2)));
        // An unknown section refuses the file even when no key follows it.
        if (!isKnownSection(section_))
            return refuse(number, "section [" + section_ + "] is not one the library reads (" + knownSectionList() + ")");
        return true;
    }

    bool takeValue(std::string_view key, std::string_view value, int number) {
        if (key.empty()) return refuse(number, "a value without a key");
        if (section_.empty()) return refuse(number, "key " + std::string(key) + " stands before any [Section]");
        const SettingKind kind = settingKind(section_, key);
        // A key the library does not read is allowed only in an open section.
        if (kind == SettingKind::Unknown && !isOpenSection(section_))
            return refuse(number, "key " + std::string(key) + " is not one of section [" + section_ + "] (" +
                                      knownKeyList(section_) + ")");
        // Other readers take " ;" for the start of a comment: whichever meaning was meant, the
        // other one would change the setting without a word.
        if (value.find(" ;") != std::string_view::npos || value.find("\t;") != std::string_view::npos)
            return refuse(number, "the value of " + section_ + "/" + std::string(key) +
                                      " holds a ';' after a blank: a comment goes on a line of its own, and a value "
                                      "has no blank before a ';'");
        // Only keys listed as Number are checked; an unlisted key in an open section may hold any
        // text.
        if (kind == SettingKind::Number && !parseSettingNumber(value))
            return refuse(number, "the value of " + section_ + "/" + std::string(key) + " is not a number: \"" +
                                      shortened(value) + "\"");
        // emplace never overwrites. Because both names are lowercased, "Backend" and "backend" in
        // one section count as the same key given twice.
        const auto [at, added] = values_.emplace(settingKey(section_, key), std::string(value));
        if (!added) {
            return refuse(number, "key " + std::string(key) + " of section [" + section_ + "] is given twice (first on line " +
                                      std::to_string(lines_[at->first]) + ")");
        }
        // Records the line of the first occurrence, which the duplicate message quotes.
        lines_[at->first] = number;
        return true;
    }

    bool refuse(int number, const std::string& what) {
        // Holds a single error, because parsing stops at the first refusal.
        error_ = "settings file " + name_ + ", line " + std::to_string(number) + ": " + what;
        return false;
    }

    // A line quoted in an error text: enough to find it, and never a whole connection string.
    static std::string shortened(std::string_view text) {
        constexpr std::size_t kShown = 40;
        // A 50-character text is shown as its first 40 characters followed by "...".
        return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
    }

    std::string name_;
    std::string section_;
    std::map<SettingKey, std::string> values_;
    std::map<SettingKey, int> lines_;
    std::string error_;
};

}  // namespace

SettingKey settingKey(std::string_view section, std::string_view key) { return {lower(section), lower(key)}; }

SettingsFile parseSettings(std::string_view text, std::string_view name) {
    Reader reader(name);
    // Removing the byte-order mark lets a first line such as "[Database]" still start with '['.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Line numbers start at 1 because of the pre-increment; the loop ends at the first refused
        // line.
        if (!reader.take(line, ++number)) break;
        // A last line without a newline is still taken; a final newline leaves the text empty, so
        // no extra line is read.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return std::move(reader).finish();
}

SettingsFile readSettingsFile(const std::filesystem::path& file) {
    SettingsFile refused;
    const std::string name = "settings file " + file.string();
    std::error_code ec;
    // The error_code overload does not throw, so a missing file becomes a "cannot be opened" text.
    const auto status = std::filesystem::status(file, ec);
    if (ec) refused.error = name + ": cannot be opened (" + ec.message() + ")";
    else if (!std::filesystem::is_regular_file(status)) refused.error = name + ": is not a regular file";
    if (!refused.error.empty()) return refused;
    // Binary mode keeps the bytes as they are; take removes a trailing '\r' from each line.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        refused.error = name + ": cannot be opened (" + std::strerror(errno) + ")";
        return refused;
    }
    std::ostringstream whole;
    whole << in.rdbuf();
    if (in.bad()) {
        refused.error = name + ": cannot be read";
        return refused;
    }
    // Only the path is passed here, because refuse adds "settings file " in front of it.
    return parseSettings(whole.view(), file.string());
}

}  // namespace mmdb::config
