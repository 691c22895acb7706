#include "Platform/DB/Odbc/ConnectionString.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace mmdb::db::odbc {
namespace {

struct Attribute {
    std::string_view key;    // without surrounding blanks
    std::string_view text;   // "key=value" as written
    std::string_view value;  // as written, braces included
};

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool sameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool isPasswordKey(std::string_view key) { return sameKey(key, "PWD") || sameKey(key, "Password"); }

// Calls take(attribute) for each attribute in order; empty ones (";;") are skipped.
template <class Take>
void forEachAttribute(std::string_view text, Take&& take) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        std::size_t end = text.find_first_of("=;", at);
        std::string_view key = text.substr(start, std::min(end, text.size()) - start);
        std::string_view value;
        if (end != std::string_view::npos && text[end] == '=') {
            const std::size_t valueStart = end + 1;
            end = text.find_first_not_of(" \t", valueStart);
            if (end != std::string_view::npos && text[end] == '{') {
                // A braced value ends at a '}' that is not doubled.
                for (++end; end < text.size(); ++end) {
                    if (text[end] != '}') continue;
                    if (end + 1 < text.size() && text[end + 1] == '}') ++end;
                    else break;
                }
            }
            end = text.find(';', end);
            value = text.substr(valueStart, std::min(end, text.size()) - valueStart);
        }
        if (end == std::string_view::npos) end = text.size();
        const std::string_view written = text.substr(start, end - start);
        if (!trim(written).empty()) take(Attribute{trim(key), written, trim(value)});
        at = end + 1;
    }
}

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

void appendAttribute(std::string& out, std::string_view text) {
    if (!out.empty()) out += ';';
    out += text;
}

}  // namespace

std::string hidePassword(std::string_view connectionString) {
    std::string shown;
    forEachAttribute(connectionString, [&](const Attribute& attribute) {
        if (isPasswordKey(attribute.key)) appendAttribute(shown, std::string(attribute.key) + "=***");
        else appendAttribute(shown, attribute.text);
    });
    return shown;
}

bool hasPassword(std::string_view connectionString) {
    bool found = false;
    forEachAttribute(connectionString, [&](const Attribute& attribute) { found = found || isPasswordKey(attribute.key); });
    return found;
}

std::string withPassword(std::string_view connectionString, std::string_view password) {
    std::string full;
    // Room for everything at once: no reallocation leaves a copy of the secret behind.
    full.reserve(connectionString.size() + 2 * password.size() + 8);
    forEachAttribute(connectionString, [&](const Attribute& attribute) {
        if (!isPasswordKey(attribute.key)) appendAttribute(full, attribute.text);
    });
    appendAttribute(full, "PWD={");
    for (const char c : password) {
        full += c;
        if (c == '}') full += '}';
    }
    full += '}';
    return full;
}

std::optional<std::string> attributeValue(std::string_view connectionString, std::string_view key) {
    std::optional<std::string> found;
    forEachAttribute(connectionString, [&](const Attribute& attribute) {
        if (!found && sameKey(attribute.key, key)) found = unbrace(attribute.value);
    });
    return found;
}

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
    explicit_bzero(text.data(), text.size());
    text.clear();
}

void wipeSecret(std::u16string& text) {
    explicit_bzero(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}

}  // namespace mmdb::db::odbc
