// Texts and event numbers of the offline and status reasons. The event number of a reason is
// the catalogue code that reports it (MmEvErrors.def); reason 0 has number 0.

#include <span>
#include <string>

#include "Platform/Error/MMS2BaseError.h"

namespace {

// One row of a reason table: the reason value as an int (each reason enum converts to it), the
// catalogue code reported for it, and its English text.
struct ReasonText {
    int reason;
    int eventNumber;
    const char* text;
};

// Two reasons may share an event number (6 and 8 both give 164), and reason 9 gives number 0
// though it is a known reason, so a caller must test the answer of lookUp, not the number, to tell
// known from unknown.
constexpr ReasonText kDriveReasons[] = {
    {DRIVE_OFFLINE_REASON_NONE, 0, "The drive is online."},
    {DRIVE_OFFLINE_REASON_BROKEN, 163, "The drive is marked broken."},
    {DRIVE_OFFLINE_REASON_CLEANING_REQUIRED, 320, "The drive needs cleaning."},
    {DRIVE_OFFLINE_REASON_CONTROLLER_OFFLINE, 80, "The drive has no active controller, or its active controller is offline."},
    {DRIVE_OFFLINE_REASON_SOFT_DISABLED, 164, "The drive is disabled for use (soft state)."},
    {DRIVE_OFFLINE_REASON_DISABLED, 164, "The drive is disabled."},
    {DRIVE_OFFLINE_REASON_CONTROLLER_ENABLED, 0, "A controller of the drive is enabled and accessible."},
    {DRIVE_OFFLINE_REASON_CONTROLLER_DISABLED, 171, "A controller of the drive is disabled or not accessible."},
    {DRIVE_OFFLINE_REASON_SCSI_COMMAND_STUCK, 1089, "SCSI commands to the drive are stuck on the host."},
    {DRIVE_OFFLINE_REASON_LIBRARY_SERVER, 2298, "The library server has taken the drive offline."},
    {DRIVE_OFFLINE_REASON_LIBRARY_SERVER_DRIVE, 2287, "The library server does not offer the drive."},
};

// The two named status values are far apart (1 and 6); the values between them get the unknown
// text.
constexpr ReasonText kMediaReasons[] = {
    {MEDIA_STATUS_REASON_NONE, 0, "The media is good."},
    {MEDIA_STATUS_REASON_MARKED_BAD, 1216, "The media was marked bad."},
    {MEDIA_STATUS_REASON_USAGE_THRESHOLD, 368, "The media exceeded a usage threshold of its media type and is deprecated."},
};

constexpr ReasonText kMountPathReasons[] = {
    {MOUNTPATH_OFFLINE_REASON_NONE, 0, "The mount path is online."},
    {MOUNTPATH_OFFLINE_REASON_NOT_ACCESSIBLE, 117, "The mount path is not accessible."},
    {MOUNTPATH_OFFLINE_REASON_DISABLED, 190, "The mount path is disabled."},
    {MOUNTPATH_OFFLINE_REASON_BY_USER, 2941, "The mount path was marked offline by a user."},
    {MOUNTPATH_OFFLINE_REASON_HOST_OFFLINE, 2532, "The RevevEzuze of the mount path's device controller is offline."},
};

// Reasons 1 and 7 both report event 158; only the text tells them apart.
constexpr ReasonText kHostReasons[] = {
    {HOST_OFFLINE_REASON_NONE, 0, "The RevevEzuze is online."},
    {HOST_OFFLINE_REASON_NOT_REACHABLE, 158, "The RevevEzuze cannot be reached."},
    {HOST_OFFLINE_REASON_SOFT_DISABLED, 173, "The RevevEzuze is disabled for use (soft state)."},
    {HOST_OFFLINE_REASON_POWER_MANAGEMENT, 158, "The RevevEzuze was taken offline by power management."},
};

// Scans the table in order and stops at the first row whose reason matches, copying its text and
// number.
int lookUp(std::span<const ReasonText> table, int reason, const char* what, std::string& text, int& number) {
    for (const ReasonText& r : table) {
        if (r.reason == reason) {
            text = r.text;
            number = r.eventNumber;
            return 0;
        }
    }
    // An unmatched value, e.g. reason 5 given to GetDriveOfflineString, yields "Unknown drive
    // offline reason [5]." with number 0 and answer -1; both out-parameters are written on every
    // path.
    text = std::string("Unknown ") + what + " reason [" + std::to_string(reason) + "].";
    number = 0;
    return -1;
}

}  // namespace

// The unnamed last parameter is the locale, which no lookup uses; every text is English.
int MMS2BaseError::GetDriveOfflineString(DriveOfflineReasons reason, std::string& text, int& eventNumber, int) const {
    return lookUp(kDriveReasons, reason, "drive offline", text, eventNumber);
}

int MMS2BaseError::GetMediaStatusReasonString(MediaStatusReason reason, std::string& text, int& messageId, int) const {
    return lookUp(kMediaReasons, reason, "media status", text, messageId);
}

int MMS2BaseError::GetMountPathOfflineString(MountPathOfflineReason reason, std::string& text, int& eventId, int) const {
    return lookUp(kMountPathReasons, reason, "mount path offline", text, eventId);
}

int MMS2BaseError::GetRevevEzuzeOfflineString(HostOfflineReasons reason, std::string& text, int& messageNumber, int) const {
    return lookUp(kHostReasons, reason, "RevevEzuze offline", text, messageNumber);
}
