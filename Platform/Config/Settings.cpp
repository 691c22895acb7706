/*
 * Serves settings from one process-wide Store that holds test overrides and the values of the file
 * named by MMDB_CONFIG, all under one mutex. A lookup checks the overrides first and loads the
 * file only when it has to, once until reload(). Keys go through settingKey before every map
 * access, so case never matters. The free functions forward to the Store, and getNumber runs
 * parseSettingNumber over the text that get returns.
 */
#include "Platform/Config/Settings.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "Platform/Config/KnownSettings.h"
#include "Platform/Config/SettingsFile.h"

namespace mmdb::config {
namespace {

using Key = SettingKey;

Key makeKey(std::string_view section, std::string_view key) { return settingKey(section, key); }

class Store {
public:
    std::optional<std::string> get(std::string_view section, std::string_view key) {
        const Key k = makeKey(section, key);
        std::lock_guard lock(mutex_);
        // An override hit returns before loadOnce, so a process that only uses overrides never
        // reads the file.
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
        // Clearing loaded_ and loading at once means an error in the new file shows on the next
        // fileError(); overrides are not touched.
        loaded_ = false;
        loadOnce();
    }

    std::string fileError() {
        std::lock_guard lock(mutex_);
        // Loads first, so fileError() reports on the file even when no value has been read yet.
        loadOnce();
        return fileError_;
    }

private:
    // Called with the mutex held.
    void loadOnce() {
        if (loaded_) return;
        // Set before reading, so a refused file is not read again on every lookup; only reload()
        // retries it.
        loaded_ = true;
        file_.clear();
        fileError_.clear();
        const char* path = std::getenv("MMDB_CONFIG");
        // An empty variable counts as unset: no settings and no error.
        if (path == nullptr || *path == '\0') return;
        // A file that cannot be read whole gives no settings at all, and says why.
        SettingsFile file = readSettingsFile(path);
        // values is empty whenever error is set, so a refused file leaves file_ empty.
        file_ = std::move(file.values);
        if (!file.error.empty()) fileError_ = std::move(file.error) + " (named by MMDB_CONFIG)";
    }

    std::mutex mutex_;
    bool loaded_ = false;
    std::map<Key, std::string> file_;
    std::string fileError_;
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
    return parseSettingNumber(*text);
}

std::string fileError() { return store().fileError(); }

void setOverride(std::string_view section, std::string_view key, std::string_view value) {
    store().setOverride(section, key, value);
}
void clearOverride(std::string_view section, std::string_view key) { store().clearOverride(section, key); }
void clearOverrides() { store().clearOverrides(); }
void reload() { store().reload(); }

}  // namespace mmdb::config
