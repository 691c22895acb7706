/*
 * Pins down the error holder's observable behaviour. A fresh object is empty, and the context name
 * and error text are cut to fixed capacities. setErrorCode and setError each touch only their own
 * fields, and getErrCodeAndString copies code and text but not identity or the DB error. The
 * code-to-text and reason-to-text helpers read the shared error catalogue. Every object is built
 * locally with a null logger, so tests share nothing but the read-only catalogue tables.
 */
#include "Platform/Error/MMS2BaseError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/Error/MmEvErrors.h"

namespace {

TEST(MMS2BaseError, StartsClean) {
    MMS2BaseError e;
    EXPECT_EQ(e.getErrorCode(), 0);
    EXPECT_EQ(e.getDBError(), 0);
    EXPECT_FALSE(e.getErrorFlag());
    EXPECT_STREQ(e.getLastErrorText(), "");
    EXPECT_STREQ(e.getContextName(), "");
    EXPECT_EQ(e.getLogger(), nullptr);
}

// 63 characters is the stored limit. The 66-character name "ccc…XYZ" comes back as exactly its
// first 63, so the excess is dropped rather than rejected.
TEST(MMS2BaseError, ContextNameKeepsAtMost63Characters) {
    const std::string name63(63, 'c');
    EXPECT_STREQ(MMS2BaseError(nullptr, name63.c_str()).getContextName(), name63.c_str());
    EXPECT_STREQ(MMS2BaseError(nullptr, (name63 + "XYZ").c_str()).getContextName(), name63.c_str());
    MMS2BaseError e(nullptr, "IdxSIDBStoreDB");
    EXPECT_STREQ(e.getContextName(), "IdxSIDBStoreDB");
    // A null name resets the context to empty instead of keeping "IdxSIDBStoreDB".
    e.setContextName(nullptr);
    EXPECT_STREQ(e.getContextName(), "");
}

TEST(MMS2BaseError, ErrorTextKeeps2047BytesAndATerminator) {
    const std::string text(5000, 't');
    MMS2BaseError e;
    // 5000 bytes in, 2047 kept: the internal buffer holds 2047 characters plus the terminator.
    e.setError(261, text.c_str());
    EXPECT_EQ(std::strlen(e.getLastErrorText()), 2047u);

    char big[4096];
    std::memset(big, 'x', sizeof big);
    // getLastError returns the caller's buffer. The buffer is pre-filled with 'x', so a missing
    // terminator would show up as trailing x's in the comparison below.
    EXPECT_EQ(e.getLastError(big, sizeof big), big);
    EXPECT_EQ(std::string(big), std::string(2047, 't'));

    char small[8];
    // An 8-byte buffer receives 7 characters and the terminator, so copies truncate to size - 1.
    e.getLastError(small, sizeof small);
    EXPECT_STREQ(small, "ttttttt");

    char untouched[4] = "abc";
    e.getLastError(untouched, 0);  // no room: nothing written
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(e.getLastError(nullptr, 10), nullptr);
}

// setErrorCode alone never raises the flag. Only setError does, and a later setErrorCode leaves
// the flag, text and DB error as they were.
TEST(MMS2BaseError, SetErrorCodeLeavesFlagAndText) {
    MMS2BaseError e;
    e.setErrorCode(103);
    EXPECT_EQ(e.getErrorCode(), 103);
    EXPECT_FALSE(e.getErrorFlag());

    e.setError(288, "insert failed");
    e.setDBError(101);
    e.setErrorCode(264);
    EXPECT_EQ(e.getErrorCode(), 264);
    EXPECT_TRUE(e.getErrorFlag());
    EXPECT_STREQ(e.getLastErrorText(), "insert failed");
    EXPECT_EQ(e.getDBError(), 101);
}

TEST(MMS2BaseError, SetErrorWithoutTextKeepsTheText) {
    MMS2BaseError e;
    e.setError(290, "lock time-out");
    // Without a text argument, setError replaces the code but keeps the previous text.
    e.setError(109);
    EXPECT_EQ(e.getErrorCode(), 109);
    EXPECT_STREQ(e.getLastErrorText(), "lock time-out");
}

TEST(MMS2BaseError, GetErrCodeAndStringTakesOverCodeAndText) {
    MMS2BaseError source(nullptr, "MMDriveDB");
    source.setError(277, "no active controller");
    source.setDBError(100);

    MMS2BaseError target(nullptr, "MMMediaDB");
    target.setError(1, "old text that is longer than the new one");
    target.setDBError(7);
    // The target's longer old text must be fully replaced, with no tail of it left after the new
    // terminator. Its context name and DB error 7 stay its own.
    target.getErrCodeAndString(source);

    EXPECT_EQ(target.getErrorCode(), 277);
    EXPECT_STREQ(target.getLastErrorText(), "no active controller");
    EXPECT_STREQ(target.getContextName(), "MMMediaDB");  // identity stays
    EXPECT_EQ(target.getDBError(), 7);

    target.getErrCodeAndString(target);  // taking over itself changes nothing
    EXPECT_STREQ(target.getLastErrorText(), "no active controller");
}

TEST(MMS2BaseError, DerivedObjectsDestroyThroughTheBase) {
    struct Derived : MMS2BaseError {
        explicit Derived(bool& destroyed) : flag(destroyed) {}
        // The destructor is reached through a base pointer, which holds only if the base
        // destructor is virtual.
        ~Derived() override { flag = true; }
        bool& flag;
    };
    bool destroyed = false;
    MMS2BaseError* base = new Derived(destroyed);
    delete base;
    EXPECT_TRUE(destroyed);
}

TEST(MMS2BaseError, StatusTextsComeFromTheCatalogue) {
    MMS2BaseError e;
    char buffer[256];
    // A known code returns 0 and copies the catalogue's English message.
    EXPECT_EQ(e.getErrorStringForCode(2, buffer, sizeof buffer, 0), 0);
    EXPECT_STREQ(buffer, MmEvErrorsEnglish_MsgList[2].text);

    char small[10];
    EXPECT_EQ(e.getErrorStringForCode(2, small, sizeof small, 0), 0);
    // A 10-byte buffer gets the first 9 characters, "Failed to", and a terminator.
    EXPECT_STREQ(small, "Failed to");

    // Zero, an unassigned number (120), one past the last code (3127), a far code and a negative
    // all return -1 with the same fallback text.
    for (int code : {0, 120, 3127, 20134, -1}) {
        EXPECT_EQ(e.getErrorStringForCode(code, buffer, sizeof buffer, 0), -1) << code;
        EXPECT_EQ(std::string(buffer), "Unknown error code [" + std::to_string(code) + "].");
    }

    // Catalogue codes pass through unchanged, and anything unknown maps to 0.
    EXPECT_EQ(e.getEvEventErrorCodeID(332), 332);
    EXPECT_EQ(e.getEvEventErrorCodeID(120), 0);
    EXPECT_EQ(e.getEvEventErrorCodeID(20134), 0);
}

TEST(MMS2BaseError, ReasonTextsGiveTextAndCatalogueNumber) {
    MMS2BaseError e;
    std::string text;
    int number = -5;

    // Reason 0 means "no reason": number 0.
    EXPECT_EQ(e.GetMountPathOfflineString(MOUNTPATH_OFFLINE_REASON_NONE, text, number, 0), 0);
    EXPECT_EQ(number, 0);
    EXPECT_FALSE(text.empty());

    // Every named drive reason reports a real catalogue code.
    for (int reason : {1, 3, 4, 6, 10, 13, 16, 17}) {
        number = 0;
        EXPECT_EQ(e.GetDriveOfflineString(static_cast<DriveOfflineReasons>(reason), text, number, 0), 0) << reason;
        EXPECT_NE(mmdb::mmEvErrorKey(number), nullptr) << reason;
    }
    e.GetDriveOfflineString(DRIVE_OFFLINE_REASON_CLEANING_REQUIRED, text, number, 0);
    EXPECT_STREQ(mmdb::mmEvErrorKey(number), "EV_E_MM_DRIVE_NEEDS_CLEANING");

    number = 99;
    // An unknown reason returns -1, resets the number from 99 to 0, and still names the reason in
    // the text.
    EXPECT_EQ(e.GetDriveOfflineString(static_cast<DriveOfflineReasons>(55), text, number, 0), -1);
    EXPECT_EQ(number, 0);
    EXPECT_NE(text.find("55"), std::string::npos);

    EXPECT_EQ(e.GetMediaStatusReasonString(MEDIA_STATUS_REASON_USAGE_THRESHOLD, text, number, 0), 0);
    EXPECT_NE(mmdb::mmEvErrorKey(number), nullptr);
    EXPECT_EQ(e.GetRevevEzuzeOfflineString(HOST_OFFLINE_REASON_POWER_MANAGEMENT, text, number, 0), 0);
    EXPECT_NE(mmdb::mmEvErrorKey(number), nullptr);
}

}  // namespace
