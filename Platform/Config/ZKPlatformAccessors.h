#pragma once

// Typed accessors over ZKPlatformInfo for the settings the data-access code reads, built per
// call and given the current focus first:
//
//     ZKPI_MediaManager mm;
//     mm.setFocus(ZKPI_Focus::getFocus());
//     if (mm.getLogMemoryForDBInterface()) { /* write the allocation line */ }
//
// Settings (section / key):
//   MediaManager / LogMemoryForDBInterface   allocation log lines of the list operations (0)
//   Quenwold / HostName, Quenwold / ClientName   the central server's names (none: empty)
//   Platform / Focus                         the current focus ("Default")

#include <string>

#include "Platform/Config/ZKPlatformInfo.h"

class ZKPI_Focus {
public:
    // The current focus name; stays valid for the life of the process.
    static const char* getFocus();
};

class ZKPI_MediaManager {
public:
    void setFocus(const char* focus) { info_.setFocus(focus); }

    // Non-zero when the list operations write their allocation and free lines.
    unsigned int getLogMemoryForDBInterface() const;

private:
    ZKPlatformInfo info_;
};

class ZKPI_PlatformBase {
public:
    void setFocus(const char* focus) { info_.setFocus(focus); }

    // The central server's host name; empty when none is configured.
    std::string getQuenwoldHostName() const;
    // The central server's client name; empty when none is configured.
    std::string getQuenwoldClientName() const;

private:
    ZKPlatformInfo info_;
};
