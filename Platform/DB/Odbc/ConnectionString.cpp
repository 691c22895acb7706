/*
 * Parses, checks and rewrites ODBC connection strings of key=value attributes separated by ';',
 * where a value may sit in braces and '}}' stands for '}'. attributesOf splits a text into
 * Attributes that hold views into it, so they live only as long as that text, and each public
 * function parses its input afresh. A pqopt attribute carries options in a second, blank-separated
 * syntax read by optionsOf. Its options are matched to the top-level keys through meaning() and
 * driverKeyOf(), so one setting is not given twice. Passwords are refused by the check, masked for
 * display and added only by withPassword, and wipeSecret zeroes strings that held one.
 */
#include "Platform/DB/Odbc/ConnectionString.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <vector>

namespace mmdb::db::odbc {
namespace {

// One attribute as attributesOf found it, its views pointing into the parsed text; with no '=',
// value stays empty and the two brace flags stay true.
struct Attribute {
    std::string_view key;    // without surrounding blanks
    std::string_view text;   // "key=value" as written
    std::string_view value;  // as written, braces included
    bool hasEquals = false;
    bool braceClosed = true;      // a value in braces found its closing '}'
    bool endsAtBrace = true;      // nothing but blanks follows that '}'
};

struct Option {  // one option of pqopt's value
    std::string key;
    std::string value;  // quotes and escapes undone
};

// Drops spaces and tabs at both ends; an all-blank text gives an empty view, e.g. "  DSN " gives
// "DSN".
std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Compares without regard to ASCII case; sizes are compared first, so strncasecmp reads no further
// than either view, neither of which need end in a null.
bool sameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// PWD and Password count as the password key in any case; pqopt's own options are lowered by
// optionsOf, so isSecretOption compares lowercase names only.
bool isPasswordKey(std::string_view key) { return sameKey(key, "PWD") || sameKey(key, "Password"); }
bool isPqOptions(std::string_view key) { return sameKey(key, "pqopt"); }
bool isSecretOption(std::string_view key) { return key == "password" || key == "sslpassword"; }

// What a key means to the driver: keys that are spellings of one setting give one name.
std::string meaning(std::string_view key) {
    // The key is lowered before lookup, and a key with no other spelling means itself: "UID" gives
    // "username" and "Database" gives "database".
    static const std::map<std::string, std::string, std::less<>> kSpellings{
        {"server", "servername"}, {"uid", "username"}, {"pwd", "password"}, {"a1", "protocol"}};
    std::string name = lower(key);
    if (auto it = kSpellings.find(name); it != kSpellings.end()) return it->second;
    return name;
}

// The driver's key an option of pqopt stands for, in meaning() form; empty when none.
std::string_view driverKeyOf(std::string_view option) {
    // Only these options are matched against top-level keys; any other pqopt option gives an empty
    // view and is checked only against the other options.
    static const std::map<std::string, std::string, std::less<>> kDriverKeys{
        {"host", "servername"},          {"port", "port"},
        {"dbname", "database"},          {"user", "username"},
        {"password", "password"},        {"sslmode", "sslmode"},
        {"keepalives_idle", "keepalivetime"}, {"keepalives_interval", "keepaliveinterval"}};
    const auto it = kDriverKeys.find(option);
    return it == kDriverKeys.end() ? std::string_view{} : std::string_view(it->second);
}

// Splits at each ';' outside braces. For "a=1;b={x;y}" the second key is b with value "{x;y}",
// because the search for ';' starts at the closing brace. Blank stretches, as between ";;" or
// after a last ';', are dropped.
std::vector<Attribute> attributesOf(std::string_view text) {
    std::vector<Attribute> attributes;
    std::size_t at = 0;
    while (at < text.size()) {
        Attribute attribute;
        const std::size_t start = at;
        std::size_t end = text.find_first_of("=;", at);
        attribute.key = trim(text.substr(start, std::min(end, text.size()) - start));
        if (end != std::string_view::npos && text[end] == '=') {
            attribute.hasEquals = true;
            const std::size_t valueStart = end + 1;
            end = text.find_first_not_of(" \t", valueStart);
            // Blanks before the '{' are skipped, so "key= {v}" is a braced value too.
            if (end != std::string_view::npos && text[end] == '{') {
                // A braced value ends at a '}' that is not doubled.
                attribute.braceClosed = false;
                for (++end; end < text.size(); ++end) {
                    if (text[end] != '}') continue;
                    // A doubled '}' is stepped over as one character of the value and does not
                    // close it.
                    if (end + 1 < text.size() && text[end + 1] == '}') ++end;
                    else {
                        attribute.braceClosed = true;
                        break;
                    }
                }
                // After an unclosed brace end equals text.size(), so the min keeps the search
                // start in range.
                const std::size_t after = text.find_first_not_of(" \t", std::min(end + 1, text.size()));
                attribute.endsAtBrace = after == std::string_view::npos || text[after] == ';';
            }
            // An unclosed brace has already taken the rest of the text, so no ';' is found and the
            // value runs to the end.
            end = text.find(';', std::min(end, text.size()));
            attribute.value = trim(text.substr(valueStart, std::min(end, text.size()) - valueStart));
        }
        if (end == std::string_view::npos) end = text.size();
        attribute.text = text.substr(start, end - start);
        if (!trim(attribute.text).empty()) attributes.push_back(attribute);
        // When end is text.size(), at moves past the end and the loop stops.
        at = end + 1;
    }
    return attributes;
}

// Strips one outer pair of braces and turns each inner "}}" into '}', e.g. "{a}}b}" gives "a}b"; a
// value not wholly braced comes back unchanged.
std::string unbrace(std::string_view value) {
    if (value.size() < 2 || value.front() != '{' || value.back() != '}') return std::string(value);
    std::string plain;
    const std::string_view inner = value.substr(1, value.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        plain += inner[i];
        if (inner[i] == '}' && i + 1 < inner.size() && inner[i + 1] == '}') ++i;
    }
    return plain;
}

// pqopt's options: "key = value" separated by blanks; a value in single quotes may hold blanks;
// a backslash takes the next character as it is. False when the text is not of that form.
bool optionsOf(std::string_view text, std::vector<Option>& options) {
    std::size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    };
    for (skipBlanks(); at < text.size(); skipBlanks()) {
        Option option;
        // Keys are lowered as they are read, so later comparisons with lowercase names match any
        // spelling.
        while (at < text.size() && text[at] != '=' && !std::isspace(static_cast<unsigned char>(text[at])))
            option.key += static_cast<char>(std::tolower(static_cast<unsigned char>(text[at++])));
        skipBlanks();
        // A key with no '=' after it, or an '=' with no key before it, fails the whole text. An
        // empty or all-blank text gives true with no options.
        if (option.key.empty() || at >= text.size() || text[at] != '=') return false;
        ++at;
        skipBlanks();
        const bool quoted = at < text.size() && text[at] == '\'';
        if (quoted) ++at;
        bool closed = !quoted;
        // An unquoted value ends at a blank, a quoted one only at its closing quote. A backslash
        // that is the last character is kept as itself.
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (quoted && c == '\'') {
                closed = true;
                ++at;
                break;
            }
            if (!quoted && std::isspace(static_cast<unsigned char>(c))) break;
            if (c == '\\' && at + 1 < text.size()) ++at;
            option.value += text[at];
        }
        if (!closed) return false;
        options.push_back(std::move(option));
    }
    return true;
}

// An option's value as pqopt takes it: quoted when it is empty or holds a blank, a quote or a
// backslash.
std::string quotedOption(std::string_view value) {
    // A value of a b becomes 'a b', and it's becomes 'it\'s'.
    const bool plain = !value.empty() && std::none_of(value.begin(), value.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) || c == '\'' || c == '\\';
    });
    if (plain) return std::string(value);
    std::string quoted = "'";
    for (const char c : value) {
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

// pqopt's value as written, with the values of its secret options shown as ***.
std::string hideOptions(std::string_view value) {
    const std::string plain = unbrace(value);
    std::vector<Option> options;
    if (!optionsOf(plain, options)) return "***";  // cannot tell what is secret in it
    std::string shown;
    for (const Option& option : options) {
        if (!shown.empty()) shown += ' ';
        // Each option is written out from its parsed form, so spacing and quoting may differ from
        // the input; a password or sslpassword value is shown only as ***.
        shown += option.key + "=" + (isSecretOption(option.key) ? "***" : quotedOption(option.value));
    }
    return "{" + shown + "}";
}

bool anySecretOption(std::string_view value) {
    std::vector<Option> options;
    optionsOf(unbrace(value), options);
    return std::any_of(options.begin(), options.end(), [](const Option& o) { return isSecretOption(o.key); });
}

// Puts ';' only between attributes, so the result neither starts nor ends with one.
void appendAttribute(std::string& out, std::string_view text) {
    if (!out.empty()) out += ';';
    out += text;
}

// Sets the message and answers false, so a check can return in one step.
bool refuse(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}

// The options' keys of a text whose pqopt is well formed; adds them to `seen` (meaning -> key).
bool checkOptions(const Attribute& attribute, std::map<std::string, std::string>& seen, std::string& error) {
    std::vector<Option> options;
    if (!optionsOf(unbrace(attribute.value), options))
        return refuse(error, "the value of " + std::string(attribute.key) +
                                 " is not of the form \"key=value key='a value'\"");
    // given catches an option written twice inside pqopt. seen catches one that repeats a
    // top-level setting, e.g. Port=5432 with pqopt={port=5433}.
    std::map<std::string, bool> given;
    for (const Option& option : options) {
        if (isSecretOption(option.key))
            return refuse(error, "it holds a password (" + std::string(attribute.key) + "'s " + option.key + ")");
        if (!given.emplace(option.key, true).second)
            return refuse(error, std::string(attribute.key) + "'s option " + option.key + " is given twice");
        const std::string_view driverKey = driverKeyOf(option.key);
        if (driverKey.empty()) continue;
        if (auto it = seen.find(std::string(driverKey)); it != seen.end())
            return refuse(error, "key " + it->second + " is given twice (also as " + std::string(attribute.key) +
                                     "'s " + option.key + ")");
        seen.emplace(std::string(driverKey), std::string(attribute.key) + "'s " + option.key);
    }
    return true;
}

}  // namespace

// Counts UTF-16 code units from UTF-8 bytes. Each byte that is not a continuation byte (10xxxxxx)
// starts a character, and a four-byte lead (11110xxx) adds a second unit for its surrogate pair.
// So "é" (two bytes) gives 1, and a four-byte character gives 2.
std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++units;  // a character starts here
        if ((byte & 0xF8) == 0xF0) ++units;  // beyond the Basic Multilingual Plane: a pair
    }
    return units;
}

bool checkConnectionString(std::string_view connectionString, std::string& error) {
    // Length is measured first, in UTF-16 units, which are what kMostConnectionStringUnits counts.
    if (const std::size_t units = utf16Length(connectionString); units > kMostConnectionStringUnits)
        return refuse(error, "it is " + std::to_string(units) + " characters long; the ODBC call takes at most " +
                                 std::to_string(kMostConnectionStringUnits) + ", the password included");
    std::map<std::string, std::string> seen;  // meaning -> the key as written
    const std::vector<Attribute> attributes = attributesOf(connectionString);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const Attribute& attribute = attributes[i];
        const std::string number = std::to_string(i + 1);
        if (!attribute.hasEquals) return refuse(error, "attribute " + number + " has no '=' (write key=value)");
        if (attribute.key.empty()) return refuse(error, "attribute " + number + " has no key before its '='");
        const std::string key(attribute.key);
        if (!attribute.braceClosed) return refuse(error, "the value of " + key + " opens a '{' it does not close");
        if (!attribute.endsAtBrace)
            return refuse(error, "the value of " + key + " goes on after its closing '}' (write '}}' for a '}')");
        if (isPasswordKey(key)) return refuse(error, "it holds a password (" + key + ")");
        // Keys are compared by meaning, so Server and Servername count as one. The message names
        // the earlier key as written, and also the later one when its spelling differs.
        if (auto [it, added] = seen.emplace(meaning(key), key); !added)
            return refuse(error, "key " + it->second + " is given twice" +
                                     (sameKey(it->second, key) ? std::string() : " (also as " + key + ")"));
        // pqopt's options are compared with the attributes before it, and are added to seen so
        // that later attributes are compared with them.
        if (isPqOptions(key) && !checkOptions(attribute, seen, error)) return false;
    }
    return true;
}

// Rebuilds the text attribute by attribute. Password keys keep their key with *** as value, pqopt
// goes through hideOptions, and the rest stay as written. Blank stretches and ';' at the ends do
// not survive.
std::string hidePassword(std::string_view connectionString) {
    std::string shown;
    for (const Attribute& attribute : attributesOf(connectionString)) {
        if (isPasswordKey(attribute.key)) appendAttribute(shown, std::string(attribute.key) + "=***");
        else if (isPqOptions(attribute.key))
            appendAttribute(shown, std::string(attribute.key) + "=" + hideOptions(attribute.value));
        else appendAttribute(shown, attribute.text);
    }
    return shown;
}

bool hasPassword(std::string_view connectionString) {
    const std::vector<Attribute> attributes = attributesOf(connectionString);
    return std::any_of(attributes.begin(), attributes.end(), [](const Attribute& attribute) {
        return isPasswordKey(attribute.key) || (isPqOptions(attribute.key) && anySecretOption(attribute.value));
    });
}

// Drops any password attribute present and appends the new one in braces with each '}' doubled, so
// the password may hold ';' or '}': a}b gives PWD={a}}b}.
std::string withPassword(std::string_view connectionString, std::string_view password) {
    std::string full;
    // Room for everything at once: no reallocation leaves a copy of the secret behind.
    full.reserve(connectionString.size() + 2 * password.size() + 8);
    for (const Attribute& attribute : attributesOf(connectionString))
        if (!isPasswordKey(attribute.key)) appendAttribute(full, attribute.text);
    appendAttribute(full, "PWD={");
    for (const char c : password) {
        full += c;
        if (c == '}') full += '}';
    }
    full += '}';
    return full;
}

// Drops every attribute of the same meaning, so Servername= replaces Server=, and appends
// key=value as given, without braces. Options inside pqopt are left as they are.
std::string withAttribute(std::string_view connectionString, std::string_view key, std::string_view value) {
    std::string out;
    const std::string replaced = meaning(key);
    for (const Attribute& attribute : attributesOf(connectionString))
        if (meaning(attribute.key) != replaced) appendAttribute(out, attribute.text);
    appendAttribute(out, std::string(key) + "=" + std::string(value));
    return out;
}

// Adds each wanted option that the text does not set, either as a pqopt option or through a
// top-level key of the same meaning. With Server=h;Port=5 and "port=6 sslmode=require", port is
// skipped and the result is Server=h;Port=5;pqopt={sslmode=require}.
std::string withClientOptions(std::string_view connectionString, std::string_view options) {
    std::vector<Option> wanted;
    optionsOf(options, wanted);
    const std::vector<Attribute> attributes = attributesOf(connectionString);
    std::map<std::string, bool> set;  // what the text sets: its keys' meanings and pqopt's options
    std::string given;                // pqopt's options as written
    for (const Attribute& attribute : attributes) {
        set[meaning(attribute.key)] = true;
        if (!isPqOptions(attribute.key)) continue;
        given = unbrace(attribute.value);
        std::vector<Option> present;
        optionsOf(given, present);
        for (const Option& option : present) set[option.key] = true;
    }
    std::string added;
    for (const Option& option : wanted) {
        const std::string_view driverKey = driverKeyOf(option.key);
        if (set.count(option.key) != 0 || (!driverKey.empty() && set.count(std::string(driverKey)) != 0)) continue;
        added += (added.empty() ? "" : " ") + option.key + "=" + option.value;
    }
    // With nothing to add, the text comes back unchanged.
    if (added.empty()) return std::string(connectionString);
    // given holds the value of the last pqopt attribute seen; the options it already had are kept
    // ahead of the added ones.
    std::string merged = given.empty() ? added : given + " " + added;
    std::string out;
    // Every old pqopt attribute is dropped, and the merged one goes last, with each '}' doubled.
    for (const Attribute& attribute : attributes)
        if (!isPqOptions(attribute.key)) appendAttribute(out, attribute.text);
    std::string braced = "pqopt={";
    for (const char c : merged) {
        braced += c;
        if (c == '}') braced += '}';
    }
    appendAttribute(out, braced + "}");
    return out;
}

// The first attribute whose key matches in any case wins, and its value comes back with braces
// undone. A key present with no value gives an empty string, not nullopt.
std::optional<std::string> attributeValue(std::string_view connectionString, std::string_view key) {
    for (const Attribute& attribute : attributesOf(connectionString))
        if (sameKey(attribute.key, key)) return unbrace(attribute.value);
    return std::nullopt;
}

// A DSN alone names the connection. Otherwise Servername, then Server, is used, plus Port and
// Database when given: Server=h;Port=5;Database=d gives "server h:5, database d".
std::string serverName(std::string_view connectionString) {
    if (auto dsn = attributeValue(connectionString, "DSN")) return "data source " + *dsn;
    auto server = attributeValue(connectionString, "Servername");
    if (!server) server = attributeValue(connectionString, "Server");
    std::string name = "server " + server.value_or("(the driver's default)");
    if (auto port = attributeValue(connectionString, "Port")) name += ":" + *port;
    if (auto database = attributeValue(connectionString, "Database")) name += ", database " + *database;
    return name;
}

void wipeSecret(std::string& text) {
    // explicit_bzero is a write that is kept even though the string is cleared at once after it.
    explicit_bzero(text.data(), text.size());
    text.clear();
}

void wipeSecret(std::u16string& text) {
    // The same for UTF-16 text, with the byte count being the units times sizeof(char16_t).
    explicit_bzero(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}

}  // namespace mmdb::db::odbc
