/*
 * Holds the fixed tables of sections and keys that the settings reader accepts, the lookups over
 * them, and the number parser shared with getNumber. Section and key names match without regard to
 * case. A section's open flag decides whether keys missing from kKeys may stand there. A listed
 * key's kind decides whether its value must parse as a number.
 */
#include "Platform/Config/KnownSettings.h"

#include <strings.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace mmdb::config {
namespace {

struct KnownKey {
    std::string_view section;
    std::string_view key;
    SettingKind kind;
};

struct KnownSection {
    std::string_view name;
    bool open;  // the callers' keys may stand there too
};

// The library's own sections are closed; the product's, which the callers read too, are open.
constexpr std::array kSections{
    KnownSection{"Database", false},     KnownSection{"Locks", false},       KnownSection{"Log", false},
    KnownSection{"Platform", false},     KnownSection{"MediaManager", true}, KnownSection{"GlobalParam", true},
    KnownSection{"Quenwold", true},      KnownSection{"VMAHyperVisor", true},
};

// Every key the library reads, with what its value must be.
constexpr std::array kKeys{
    KnownKey{"Database", "Backend", SettingKind::Text},
    KnownKey{"Database", "ConnectionString", SettingKind::Text},
    KnownKey{"Database", "PasswordFile", SettingKind::Text},
    KnownKey{"Database", "BusyTimeoutMs", SettingKind::Number},
    KnownKey{"Database", "AnswerTimeoutMs", SettingKind::Number},
    KnownKey{"Database", "MainDB", SettingKind::Text},
    KnownKey{"Database", "HistoryDB", SettingKind::Text},
    KnownKey{"Database", "CountersDB", SettingKind::Text},
    KnownKey{"Locks", "Directory", SettingKind::Text},
    KnownKey{"Log", "File", SettingKind::Text},
    KnownKey{"Platform", "Focus", SettingKind::Text},
    KnownKey{"MediaManager", "DB_MAX_RETRY_TIMES", SettingKind::Number},
    KnownKey{"MediaManager", "LogMemoryForDBInterface", SettingKind::Number},
    KnownKey{"MediaManager", "MMRefreshVolumeSizeInDays", SettingKind::Number},
    KnownKey{"MediaManager", "MMCIPruneFastOnly", SettingKind::Number},
    KnownKey{"MediaManager", "PelmarKeepMagInfoHourlyOnly", SettingKind::Number},
    KnownKey{"MediaManager", "bEnableExtraSnapMetaDataCheck", SettingKind::Number},
    KnownKey{"GlobalParam", "EnableStoragePool", SettingKind::Number},
    KnownKey{"Quenwold", "HostName", SettingKind::Text},
    KnownKey{"Quenwold", "ClientName", SettingKind::Text},
    KnownKey{"Quenwold", "nAllowedDRBackupAgeInDays", SettingKind::Number},
};

// The sizes are compared first because the views need not end in a zero and strncasecmp must not
// read past either one; "Log" against "Logs" fails on size alone.
bool same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A linear scan over the eight sections that returns the first match, or null when none matches.
const KnownSection* findSection(std::string_view name) {
    for (const KnownSection& section : kSections)
        if (same(section.name, name)) return &section;
    return nullptr;
}

}  // namespace

bool isKnownSection(std::string_view section) { return findSection(section) != nullptr; }

bool isOpenSection(std::string_view section) {
    const KnownSection* known = findSection(section);
    return known != nullptr && known->open;
}

// A key missing from kKeys answers Unknown even in an open section, so callers combine this with
// isOpenSection.
SettingKind settingKind(std::string_view section, std::string_view key) {
    for (const KnownKey& known : kKeys)
        if (same(known.section, section) && same(known.key, key)) return known.kind;
    return SettingKind::Unknown;
}

std::string knownSectionList() {
    std::string list;
    // Builds, for example, "[Database], [Locks]", with the separator left out before the first
    // entry.
    for (const KnownSection& section : kSections) list += (list.empty() ? "[" : ", [") + std::string(section.name) + "]";
    return list;
}

std::string knownKeyList(std::string_view section) {
    std::string list;
    for (const KnownKey& known : kKeys)
        if (same(known.section, section)) list += (list.empty() ? "" : ", ") + std::string(known.key);
    return list;
}

std::optional<std::uint64_t> parseSettingNumber(std::string_view text) {
    const std::string copy(text);  // strtoull needs the terminating zero
    const char* p = copy.c_str();
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // The sign is taken before the hexadecimal prefix, so "-0x10" is read as minus sixteen.
    const bool negative = *p == '-';
    if (negative || *p == '+') ++p;
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    // Requiring a digit here keeps strtoull from accepting a second sign or more blanks, as in
    // "--5" or "- 5", and refuses a bare "0x". A letter in a decimal number passes this test but
    // is caught by the end check.
    if (!std::isxdigit(static_cast<unsigned char>(*p))) return std::nullopt;
    char* end = nullptr;
    // errno is cleared so that an ERANGE seen afterwards comes from this call.
    errno = 0;
    const unsigned long long magnitude = std::strtoull(p, &end, base);
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (errno == ERANGE || *end != '\0') return std::nullopt;
    // Allows magnitudes up to 2^63, so "-9223372036854775808" is the lowest accepted value.
    if (negative && magnitude > (1ULL << 63)) return std::nullopt;  // below the signed range
    // Unsigned negation gives the two's complement: "-1" becomes 2^64-1, which reads back as -1
    // when cast to int64_t.
    return negative ? std::uint64_t{0} - magnitude : std::uint64_t{magnitude};
}

}  // namespace mmdb::config
