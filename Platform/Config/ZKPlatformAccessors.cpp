/*
 * Implements the typed accessors: the focus is read once from the settings, and the other settings
 * through each object's ZKPlatformInfo, giving 0 or empty when absent.
 */
#include "Platform/Config/ZKPlatformAccessors.h"

#include "Platform/Config/Settings.h"

const char* ZKPI_Focus::getFocus() {
    // Read once: callers keep the pointer, so the text must never change under them.
    static const std::string focus = mmdb::config::get("Platform", "Focus").value_or("Default");
    return focus.c_str();
}

unsigned int ZKPI_MediaManager::getLogMemoryForDBInterface() const {
    unsigned int value = 0;
    // getNumber writes only when the setting exists, so value keeps its 0 otherwise.
    info_.getNumber("MediaManager", "LogMemoryForDBInterface", &value);
    return value;
}

std::string ZKPI_PlatformBase::getQuenwoldHostName() const {
    std::string name;
    info_.getString("Quenwold", "HostName", name);
    return name;
}

std::string ZKPI_PlatformBase::getQuenwoldClientName() const {
    std::string name;
    info_.getString("Quenwold", "ClientName", name);
    return name;
}
