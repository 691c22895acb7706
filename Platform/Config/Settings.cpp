#include "Platform/Config/Settings.h"

#include <ini.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace mmdb::config {
namespace {

using Key = std::pair<std::string, std::string>;  // lower-case section and key

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

Key makeKey(std::string_view section, std::string_view key) { return {lower(section), lower(key)}; }

class Store {
public:
    std::optional<std::string> get(std::string_view section, std::string_view key) {
        const Key k = makeKey(section, key);
        std::lock_guard lock(mutex_);
        if (auto it = overrides_.find(k); it != overrides_.end()) return it->second;
        loadOnce();
        if (auto it = file_.find(k); it != file_.end()) return it->second;
        return std::nullopt;
    }

    void setOverride(std::string_view section, std::string_view key, std::string_view value) {
        std::lock_guard lock(mutex_);
        overrides_[makeKey(section, key)] = std::string(value);
    }

    void clearOverride(std::string_view section, std::string_view key) {
        std::lock_guard lock(mutex_);
        overrides_.erase(makeKey(section, key));
    }

    void clearOverrides() {
        std::lock_guard lock(mutex_);
        overrides_.clear();
    }

    void reload() {
        std::lock_guard lock(mutex_);
        loaded_ = false;
        loadOnce();
    }

private:
    // Called with the mutex held.
    void loadOnce() {
        if (loaded_) return;
        loaded_ = true;
        file_.clear();
        const char* path = std::getenv("MMDB_CONFIG");
        if (path == nullptr || *path == '\0') return;
        // A file that cannot be opened gives no settings; a malformed line is skipped and
        // the rest of the file still counts.
        ini_parse(path, &Store::onValue, &file_);
    }

    static int onValue(void* user, const char* section, const char* name, const char* value) {
        auto& values = *static_cast<std::map<Key, std::string>*>(user);
        values[makeKey(section, name)] = value;
        return 1;
    }

    std::mutex mutex_;
    bool loaded_ = false;
    std::map<Key, std::string> file_;
    std::map<Key, std::string> overrides_;
};

Store& store() {
    // Built on first use, so callers during static initialisation are safe, and never
    // destroyed, so callers during static destruction are too.
    static Store& instance = *new Store;
    return instance;
}

}  // namespace

std::optional<std::string> get(std::string_view section, std::string_view key) { return store().get(section, key); }

std::optional<std::uint64_t> getNumber(std::string_view section, std::string_view key) {
    const std::optional<std::string> text = get(section, key);
    if (!text) return std::nullopt;
    const char* p = text->c_str();
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    const bool negative = *p == '-';
    if (negative || *p == '+') ++p;
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (!std::isxdigit(static_cast<unsigned char>(*p))) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long magnitude = std::strtoull(p, &end, base);
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (errno == ERANGE || *end != '\0') return std::nullopt;
    if (negative && magnitude > (1ULL << 63)) return std::nullopt;  // below the signed range
    return negative ? std::uint64_t{0} - magnitude : std::uint64_t{magnitude};
}

void setOverride(std::string_view section, std::string_view key, std::string_view value) {
    store().setOverride(section, key, value);
}
void clearOverride(std::string_view section, std::string_view key) { store().clearOverride(section, key); }
void clearOverrides() { store().clearOverrides(); }
void reload() { store().reload(); }

}  // namespace mmdb::config
