/*
 * Implements the settings reader's lookups: each one refuses null arguments, asks the settings for
 * the section and key, and writes its output only when the setting is found.
 */
#include "Platform/Config/ZKPlatformInfo.h"

#include <utility>

#include "Platform/Config/Settings.h"

bool ZKPlatformInfo::getNumber(const char* section, const char* key, unsigned long* value) const {
    if (section == nullptr || key == nullptr || value == nullptr) return false;
    const auto number = mmdb::config::getNumber(section, key);
    if (!number) return false;
    *value = static_cast<unsigned long>(*number);
    return true;
}

bool ZKPlatformInfo::getString(const char* section, const char* key, std::string& value) const {
    if (section == nullptr || key == nullptr) return false;
    auto text = mmdb::config::get(section, key);
    if (!text) return false;
    // The optional is a local that is not read again, so its text is moved out.
    value = std::move(*text);
    return true;
}
