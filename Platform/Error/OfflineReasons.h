#pragma once

// Reasons why a drive, a media, a mount path or a host (RevevEzuze) is out of service. The
// values are stored unchanged in the database rows; MMS2BaseError's reason-text operations give
// each its text and the number of the event that reports it. Value 0 always means "no reason".
// Callers may store and pass values not named here; those get a generic text and number 0.

// MMDrive.OfflineReason.
enum DriveOfflineReasons : int {
    DRIVE_OFFLINE_REASON_NONE = 0,
    DRIVE_OFFLINE_REASON_BROKEN = 1,
    DRIVE_OFFLINE_REASON_CLEANING_REQUIRED = 3,
    DRIVE_OFFLINE_REASON_CONTROLLER_OFFLINE = 4,
    DRIVE_OFFLINE_REASON_SOFT_DISABLED = 6,
    DRIVE_OFFLINE_REASON_DISABLED = 8,
    DRIVE_OFFLINE_REASON_CONTROLLER_ENABLED = 9,
    DRIVE_OFFLINE_REASON_CONTROLLER_DISABLED = 10,
    DRIVE_OFFLINE_REASON_SCSI_COMMAND_STUCK = 13,
    DRIVE_OFFLINE_REASON_LIBRARY_SERVER = 16,
    DRIVE_OFFLINE_REASON_LIBRARY_SERVER_DRIVE = 17,
};

// MMMedia.MediaStatusReason: why a media was marked Bad or Deprecated.
enum MediaStatusReason : int {
    MEDIA_STATUS_REASON_NONE = 0,
    MEDIA_STATUS_REASON_MARKED_BAD = 1,
    MEDIA_STATUS_REASON_USAGE_THRESHOLD = 6,
};

// MMMountPath.OfflineReason.
enum MountPathOfflineReason : int {
    MOUNTPATH_OFFLINE_REASON_NONE = 0,
    MOUNTPATH_OFFLINE_REASON_NOT_ACCESSIBLE = 1,
    MOUNTPATH_OFFLINE_REASON_DISABLED = 2,
    MOUNTPATH_OFFLINE_REASON_BY_USER = 3,
    MOUNTPATH_OFFLINE_REASON_HOST_OFFLINE = 4,
};

// MMHost.OfflineReason.
enum HostOfflineReasons : int {
    HOST_OFFLINE_REASON_NONE = 0,
    HOST_OFFLINE_REASON_NOT_REACHABLE = 1,
    HOST_OFFLINE_REASON_SOFT_DISABLED = 2,
    HOST_OFFLINE_REASON_POWER_MANAGEMENT = 7,
};
