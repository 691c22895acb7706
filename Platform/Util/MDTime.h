#pragma once

// A point in time as seconds since 1 January 1970 (UTC), as the drive rows store their times.
//
//   MDTime lastUse;
//   if (drives.getLastUseTime(driveId, lastUse, tran) == 0) idle = MDTime::now() - lastUse.getSecondsSince();
//
// A plain value: copy it freely. A default-constructed time is the epoch itself.

#include "Platform/Util/TimeSource.h"

class MDTime {
public:
    MDTime() = default;
    explicit MDTime(long long seconds) : seconds_(seconds) {}

    void init(long long seconds) { seconds_ = seconds; }
    // Seconds since the epoch.
    long long getSecondsSince() const { return seconds_; }
    // Seconds from origin to this time.
    long long getSecondsSince(const MDTime& origin) const { return seconds_ - origin.seconds_; }

    // The current time of the process's clock.
    static long long now() { return static_cast<long long>(mmdb::nowSeconds()); }

    friend bool operator==(const MDTime&, const MDTime&) = default;

private:
    long long seconds_ = 0;
};
