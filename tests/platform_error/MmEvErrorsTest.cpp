/*
 * Checks the error catalogue tables. The key table and the English message table are indexed by
 * code, so entry n holds code n. Entry 0 and the last entry are empty sentinels, and the localised
 * table starts all zero. Keys and messages follow fixed naming and wording conventions, family by
 * family. mmEvErrorKey and mmEvErrorMessage must return null outside the assigned codes. The
 * tables are global arrays that these tests only read.
 */
#include "Platform/Error/MmEvErrors.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

// Index of the terminator entry; the table size counts it, so the last real code sits just below.
constexpr int kLast = kMmEvErrorTableSize - 1;

TEST(MmEvErrors, EntryNHoldsCodeNInBothFilledTables) {
    int keyed = 0;
    // Starts at 1 to skip the empty entry 0, and stops at the last code, before the terminator.
    for (int n = 1; n <= kMmEvErrorLastCode; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(MmEvErrors_KeyList[n].code, n);
        EXPECT_EQ(MmEvErrorsEnglish_MsgList[n].code, n);
        // A code with a key has a message and the other way round.
        EXPECT_EQ(MmEvErrors_KeyList[n].text == nullptr, MmEvErrorsEnglish_MsgList[n].text == nullptr);
        if (MmEvErrors_KeyList[n].text != nullptr) ++keyed;
    }
    EXPECT_EQ(keyed, 2998);  // numbers 1..3126 less the 128 the catalogue does not assign
}

TEST(MmEvErrors, FirstAndTerminatingEntriesAreEmpty) {
    // Building an initializer list needs one element type, so the third table is cast to the const
    // pointer type of the other two.
    for (const MmEvErrorEntry* table : {MmEvErrors_KeyList, MmEvErrorsEnglish_MsgList,
                                        static_cast<const MmEvErrorEntry*>(MmEvErrors_MsgList)}) {
        EXPECT_EQ(table[0].code, 0);
        EXPECT_EQ(table[0].text, nullptr);
        EXPECT_EQ(table[kLast].code, 0);
        EXPECT_EQ(table[kLast].text, nullptr);
    }
}

// Every entry, sentinels included, must be zero code and null text. ASSERT stops at the first bad
// index so that a wrong table reports one entry, not thousands.
TEST(MmEvErrors, LocalisedTableIsEmptyAtLoad) {
    for (int n = 0; n < kMmEvErrorTableSize; ++n) {
        ASSERT_EQ(MmEvErrors_MsgList[n].code, 0) << n;
        ASSERT_EQ(MmEvErrors_MsgList[n].text, nullptr) << n;
    }
}

// Unassigned numbers keep code n with null texts. Their non-zero code is what stops a walking
// reader from mistaking them for the terminator.
TEST(MmEvErrors, UnassignedNumbersKeepTheirNumberAndNoText) {
    for (int n : {120, 125, 362, 545, 551, 1054, 2326, 3000, 3078}) {
        EXPECT_EQ(MmEvErrors_KeyList[n].code, n);
        EXPECT_EQ(MmEvErrors_KeyList[n].text, nullptr) << n;
        EXPECT_EQ(MmEvErrorsEnglish_MsgList[n].text, nullptr) << n;
    }
}

// A reader walks from entry 1 to the terminator (code 0 with a null text).
int walk(const MmEvErrorEntry* table) {
    int n = 1;
    while (!(table[n].code == 0 && table[n].text == nullptr)) ++n;
    return n;
}

TEST(MmEvErrors, WalkingReaderStopsAtTheTerminator) {
    // Reaching kLast proves no earlier entry looks like a terminator.
    EXPECT_EQ(walk(MmEvErrors_KeyList), kLast);
    EXPECT_EQ(walk(MmEvErrorsEnglish_MsgList), kLast);
}

TEST(MmEvErrors, KeysAreUniqueAsciiAndPrefixed) {
    std::set<std::string> seen;
    for (int n = 1; n <= kMmEvErrorLastCode; ++n) {
        const char* key = MmEvErrors_KeyList[n].text;
        const char* message = MmEvErrorsEnglish_MsgList[n].text;
        if (key == nullptr) continue;
        SCOPED_TRACE(key);
        // insert returns false in second when the key is already in the set, which flags a
        // duplicate.
        EXPECT_TRUE(seen.insert(key).second) << "duplicate key";
        const std::string k(key);
        EXPECT_TRUE(k.starts_with("EV_") || k.starts_with("MM_DDB_RECON_"));
        // The comma is allowed because some keys carry a suffix such as ",CLIENT".
        for (const char* p = key; *p != '\0'; ++p) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(*p)) || *p == '_' || *p == ',');
        EXPECT_GT(std::strlen(message), 0u);
        for (const char* p = message; *p != '\0'; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            // Messages are limited to printable ASCII plus newline; entry 332 is one that holds a
            // newline.
            EXPECT_TRUE((c >= 0x20 && c < 0x7f) || c == '\n') << n;
        }
    }
}

// One expected catalogue row. A null message means only the key is checked, as for the ",CLIENT"
// keys.
struct Row {
    int code;
    const char* key;
    const char* message;
};

// Rows whose key and English message are fixed exactly.
const Row kFixedRows[] = {
    {1, "EV_E_MM_NOERROR", "Undefined software error occurred."},
    {2, "EV_E_MM_API_FAILURE", "Failed to contact RevevEzuze Service."},
    {4, "EV_E_MM_INVALID_ARGUMENT", "Invalid argument passed to a function."},
    {9, "EV_E_MM_NULL_PTR", "Invalid argument passed to a function."},
    {11, "EV_E_MM_STRING_LENGTH_IS_ZERO", "Invalid argument passed to a function."},
    {12, "EV_E_MM_STRING_LENGTH_TOO_LONG", "Invalid argument passed to a function."},
    {184, "EV_E_MM_WRONG_LIBRARYTYPE,CLIENT", nullptr},
    {282, "EV_E_MM_JOB_RUNNING_FOR_DRIVEPOOL_NOUSED70", "The Drive Pool is being used by Job %%d."},
    {332, "EV_E_MM_ZKMA_OML_MISSING_AFTER_WRITE_OML",
     "Attempt to read back the OML just written to the media failed. \nCheck if the media is compatible for the drive."},
    {448, "EV_E_MM_MARK_FULL_STREAM_INUSE_NOTUSED61",
     "Cannot mark Active Volume for Arch Group [^1%s] as Full. The Active Volume is already being used by other job[s]."},
    {449, "EV_E_MM_RESERVE_NO_STREAMS_AVAILABLE_NOTUSED61",
     "Not enough streams available for Storage Policy [^1%s]. Need ^2%d streams and ^3%d stream(s) are available."},
    {450, "EV_E_MM_DATAPATH_NOTUSED70", "Library [^1%s], RevevEzuze [^2%s], Drive Pool [^3%s], Media[^4%s]: ^5%a"},
    {552, "EV_E_MM_SCSI_00_00_NO_ADDITIONAL_INFO",
     "No Additional SCSI Information regarding the error. SCSI Error - ASC[0x00], ASCQ[0x00]"},
    {807, "EV_E_MM_SCSI_40_B1_ASSESSOR_HOME_FAILED_ON_HORZ_AXIS",
     "The SCSI device reported that the accessor could not home the horizontal axis (Scalar 1000). SCSI Error - ASC[0x40], ASCQ[0xB1]"},
    {1050, "EV_E_MM_SCSI_87_26_ERROR_IN_COMMAND_ISSUED_TO_DRIVE",
     "The SCSI device reported an error in the command issued to the drive. SCSI Error - ASC[0x87], ASCQ[0x26]"},
    {1080, "EV_E_MLMMSG_SendToMediaManager_FAIL", "Error sending message to Media and Library Manager service."},
    {1109, "EV_E_DM_INVALID_DATA_WRITER_STATE",
     "Data Mover is in an invalid state and will be destroyed and recreated. This could be due to a mount failure."},
    {1119, "EV_E_ZKMT_VOLUME_IS_NULL", "Volume has not been specified."},
    {1120, "EV_E_ZKMT_MEDIAMANAGER_ERROR", "Quenwold Media Manager service error has occurred."},
    {1147, "EV_E_MM_RESERVE_NO_STREAMS_AVAILABLE,CLIENT", nullptr},
    {1205, "EV_E_MM_VOL_FULL_MEDIA_TRM_FOREIGN_MEDIA",
     "Marked full as the Media was inherited from a Foreign Tarrovin during Tarrovin Migration Merge operation."},
    {1243, "EV_E_MM_SIDB_CONNECT_ZKD_FAILED", "Could not connect to the ZKD on the target RevevEzuze to launch the DDB engine."},
    {1257, "EV_E_MM_SIDB_INCORRECT_PARAMETER,CLIENT", nullptr},
    {1361, "EV_E_DM_QW_VERSION_LOOKUP_FAILED", "Qw version lookup failed"},
    {1423, "EV_E_MM_SCSI_26_10_DATA_DECRYPT_KEY_FAIL_LIMIT", "Data Decryption Key Fail Limit"},
    {1446, "EV_REMOVABLE_MEDIA_MOUNT_FAILED", "Failed to Mount. Either media format is not supported or the mount path is busy."},
    {1504, "EV_E_MM_INTERRUPTED", "[Cloud] The operation is interrupted."},
    {1505, "EV_E_MM_INVALID_S3_BUCKET_NAME", "[Cloud] Invalid Amazon S3 bucket name."},
    {1718, "EV_E_MM_ERROR_ATMOS_1001", "[Cloud] The server encountered an internal error. Please try again."},
    {1750, "EV_E_MM_SIDB_STORE_INUSE,CLIENT", nullptr},
    {2064, "EV_E_MM_SM_HARDWARE_RETURNED_ERROR",
     "The operation cannot be completed as the hardware returned an error. Error Code [^1%d], Error String [^2%s]."},
    {2065, "EV_E_MM_ERROR_IRARCH_1000", "[Cloud] An error occurred on the Archive Services Platform server."},
    {2199, "EV_E_MM_TARROVININFO_BY_QWHOSTNAME",
     "Failed to get Tarrovin info by Quenwold hostname. Please check if Quenwold hostname in registry and database match."},
    {2301, "EV_E_MM_ACCESS_LIB_XBET2_QW_PREVENTED", "Deprecated message."},
    {2441, "EV_E_MM_SM_SB_PREPOST_CMD_FAILED",
     "Failed to execute [^1%s]-snap command [^2%s] on [^3%s] client. Error [^4%S]. Please check if 1) The specified batch file "
     "exists. 2) Access credentials are valid."},
    {2442, "EV_E_MM_SM_SB_PREPOST_CMD_RETURNED_ERROR",
     "Command [^1%s] executed for [^2%s]-snap on [^3%s] client returned failure error code[^4%d]."},
    {2488, "EV_E_DDB_VERIFY_FAILED_ON_DDB_STOP_REQUEST",
     "Unable to run Data Verification job because Deduplication Database [^1%s] stop request failed. Error: [^2%s]"},
    {2500, "EV_E_MM_MARKING_DDB_FOR_RESYNC_SUCCESS",
     "Marked [^1%d] Deduplication Engines for resync. Note that engines hosted by RevevEzuzes of an older release are not "
     "eligible for resync."},
    {2731, "EV_E_MM_HPSTOREONCE_CLTERR_ABANDONED_ACTIVE_TRANSACTIONS", "-3109 OSCLT_CLTERR_ABANDONED_ACTIVE_TRANSACTIONS"},
    {2919, "EV_E_MM_HPSTOREONCE_OSCLT_ERR_INTERNAL_ERROR", "-1000 OSCLT_ERR_INTERNAL_ERROR"},
    {2981, "MM_DDB_RECON_FAILED_FOR_VALIDATION",
     "Deduplication database reconstruction job [^1%d] has found DDB Store [^2%s] out of sync with Quenwold database."},
    {3028, "EV_E_MM_DB_OPERATION_WINDOW_QW", "The blackout window on Quenwold prevents the job from running right now"},
    {3029, "EV_E_MM_DB_OPERATION_WINDOW_VNT", "The blackout window on Varnolt prevents the job from running right now"},
    {3080, "EV_DA_TROUBLESHOOT_DONOTAGE_ACTIVECLONE", "Active clone running on these snap jobs."},
    {3126, "EV_E_MM_SM_SB_LVM_MOUNT_TO_SOURCE_CLIENT_INVALID",
     "Unable to mount the snaps on given host using LVM as the host is source client for one or more snaps present in current "
     "operation."},
};

TEST(MmEvErrors, FixedRowsStandExactly) {
    for (const Row& row : kFixedRows) {
        SCOPED_TRACE(row.code);
        EXPECT_STREQ(MmEvErrors_KeyList[row.code].text, row.key);
        // A row with a null message skips the message check rather than demanding a null text.
        if (row.message != nullptr) {
            EXPECT_STREQ(MmEvErrorsEnglish_MsgList[row.code].text, row.message);
        }
    }
}

// Family conventions of the messages that are worded here rather than fixed.
TEST(MmEvErrors, FamiliesFollowTheirConventions) {
    // Every assigned code from 552 to 1050 is a SCSI entry whose message ends with the codes
    // spelled in its key.
    for (int n = 552; n <= 1050; ++n) {
        if (MmEvErrors_KeyList[n].text == nullptr) continue;
        const std::string key = MmEvErrors_KeyList[n].text;
        const std::string message = MmEvErrorsEnglish_MsgList[n].text;
        ASSERT_TRUE(key.starts_with("EV_E_MM_SCSI_")) << n;
        // "EV_E_MM_SCSI_" is 13 characters long. For 807, key "EV_E_MM_SCSI_40_B1_…", substr(13,2)
        // is "40" and substr(16,2) is "B1", which gives ". SCSI Error - ASC[0x40], ASCQ[0xB1]".
        const std::string suffix = ". SCSI Error - ASC[0x" + key.substr(13, 2) + "], ASCQ[0x" + key.substr(16, 2) + "]";
        EXPECT_TRUE(message.ends_with(suffix)) << n << ": " << message;
    }
    // These SCSI-keyed entries lie outside that range and must not carry the suffix.
    for (int n : {1424, 1432, 1439, 1441}) {
        EXPECT_TRUE(std::string(MmEvErrors_KeyList[n].text).starts_with("EV_E_MM_SCSI_")) << n;
        EXPECT_EQ(std::string(MmEvErrorsEnglish_MsgList[n].text).find("SCSI Error"), std::string::npos) << n;
    }
    auto cloud = [](int n) { return (n >= 1504 && n <= 1749) || (n >= 2065 && n <= 2101); };
    auto appliance = [](int n) { return (n >= 2731 && n <= 2919) || (n >= 2995 && n <= 2997); };
    std::set<std::string> applianceNumbers;
    for (int n = 1; n <= kMmEvErrorLastCode; ++n) {
        if (MmEvErrors_KeyList[n].text == nullptr) continue;
        const std::string key = MmEvErrors_KeyList[n].text;
        const std::string message = MmEvErrorsEnglish_MsgList[n].text;
        // Comparing equality works both ways: codes in the ranges must start with "[Cloud] ", and
        // no other message may.
        EXPECT_EQ(cloud(n), message.starts_with("[Cloud] ")) << n;
        if (!appliance(n)) continue;
        // "-<number> OSCLT_<name>", the key being the name after "EV_E_MM_HPSTOREONCE_" (with
        // or without its "OSCLT_").
        const auto blank = message.find(' ');
        ASSERT_NE(blank, std::string::npos) << n;
        EXPECT_EQ(message[0], '-') << n;
        // The leading "-<number>" must be unique across the whole family.
        EXPECT_TRUE(applianceNumbers.insert(message.substr(0, blank)).second) << n;
        const std::string name = message.substr(blank + 1);
        ASSERT_TRUE(name.starts_with("OSCLT_")) << n;
        // substr(6) drops "OSCLT_". For 2731, "-3109 OSCLT_CLTERR_ABANDONED_ACTIVE_TRANSACTIONS"
        // matches the key without it. For 2919, "-1000 OSCLT_ERR_INTERNAL_ERROR" matches the key
        // with it.
        EXPECT_TRUE(key == "EV_E_MM_HPSTOREONCE_" + name || key == "EV_E_MM_HPSTOREONCE_" + name.substr(6)) << n;
    }
}

TEST(MmEvErrors, LookUpByCode) {
    EXPECT_STREQ(mmdb::mmEvErrorKey(3126), "EV_E_MM_SM_SB_LVM_MOUNT_TO_SOURCE_CLIENT_INVALID");
    EXPECT_STREQ(mmdb::mmEvErrorMessage(2), "Failed to contact RevevEzuze Service.");
    // Negative, zero, unassigned, one past the last, and far codes all give null rather than
    // reading past the table or returning a sentinel.
    for (int n : {-1, 0, 120, 3127, 3128, 20134}) {
        EXPECT_EQ(mmdb::mmEvErrorKey(n), nullptr) << n;
        EXPECT_EQ(mmdb::mmEvErrorMessage(n), nullptr) << n;
    }
}

}  // namespace
