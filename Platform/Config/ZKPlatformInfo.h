#pragma once

// The platform's settings reader: number and text settings by section and key (see
// Settings.h for where they come from). Callers build one for the reads they make:
//
//     unsigned long retries = 3;                  // the default stays when the setting is absent
//     ZKPlatformInfo().getNumber("MediaManager", "DB_MAX_RETRY_TIMES", &retries);
//
// Cheap to build; one object is used by one thread at a time.

#include <string>

class MMDebug;

class ZKPlatformInfo {
public:
    ZKPlatformInfo() = default;
    // The logger is the caller's; it is kept for the caller's sake and never owned.
    explicit ZKPlatformInfo(MMDebug* logger) : logger_(logger) {}
    explicit ZKPlatformInfo(MMDebug& logger) : logger_(&logger) {}

    // Answers whether the setting exists as a number, and only then writes it to *value.
    // A negative setting is written as its two's complement (read it back as signed).
    bool getNumber(const char* section, const char* key, unsigned long* value) const;

    // The 32-bit form: the low 32 bits of the 64-bit value, written only when it exists.
    bool getNumber(const char* section, const char* key, unsigned int* value) const {
        unsigned long wide = 0;
        if (!getNumber(section, key, &wide)) return false;
        *value = static_cast<unsigned int>(wide);
        return true;
    }

    // Answers whether the setting exists, and only then writes it to value.
    bool getString(const char* section, const char* key, std::string& value) const;

    // The focus (configuration instance) the reads are made for. Every focus reads the same
    // settings; the name is kept for callers that pass it on.
    void setFocus(const char* focus) { focus_ = focus ? focus : ""; }
    const std::string& getFocus() const { return focus_; }

    MMDebug* logger() const { return logger_; }

private:
    MMDebug* logger_ = nullptr;
    std::string focus_;
};
