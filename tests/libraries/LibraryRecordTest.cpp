// Libraries: the insert checks in their order, add, remove and rename, and the owning record.
#include <cstring>
#include <string>

#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "tests/libraries/LibraryFixture.h"

namespace mmdb::test {
namespace {

// Fixture holding an MMLibraryDB that logs through the shared logger. Tests call its methods and
// count the stored rows with countOf.
class LibraryRecord : public LibraryTest {
protected:
    MMLibraryDB libraries{logger};
};

// The cases run in sequence against one table. Each accepted case adds exactly one row and each
// refusal adds none, so the row count must equal stored after every step.
TEST_F(LibraryRecord, InsertChecksRunInOrderAndWriteNothingOnARefusal) {
    struct Case {
        const char* what;
        void (*change)(MMLibrary_t&);
        int status;  // 0: accepted
    };
    // Order matters. The last case has both an empty name (111) and type 0 (103) and is answered
    // 111, so the name check comes before the type check. The accepted limits shown are name 128,
    // alias 512, serial 32 and GUID 33. The type 8 case needs no vendor or model; the cases
    // labelled type 1 need both.
    const Case cases[] = {
        {"name of 128", [](MMLibrary_t& r) { std::memset(r.LibraryName, 'n', 128); r.LibraryName[128] = 0; }, 0},
        {"empty name", [](MMLibrary_t& r) { r.LibraryName[0] = 0; }, 111},
        {"alias of 512 bytes", [](MMLibrary_t& r) { std::memset(r.AliasName, 'a', 512); r.AliasName[512] = 0; }, 0},
        {"empty alias", [](MMLibrary_t& r) { r.AliasName[0] = 0; }, 0},
        {"type 8 without vendor and model", [](MMLibrary_t& r) { r.LibraryTypeId = 8; r.LibraryVendor[0] = 0; r.LibraryModel[0] = 0; }, 0},
        {"type 1 without vendor", [](MMLibrary_t& r) { r.LibraryVendor[0] = 0; }, 111},
        {"type 1 without model", [](MMLibrary_t& r) { r.LibraryModel[0] = 0; }, 111},
        {"empty firmware", [](MMLibrary_t& r) { r.FirmwareRevision[0] = 0; }, 0},
        {"serial of 32", [](MMLibrary_t& r) { std::memset(r.SerialNumber, 's', 32); r.SerialNumber[32] = 0; }, 0},
        {"GUID of 33", [](MMLibrary_t& r) { std::memset(r.ExternalGUID, 'g', 33); r.ExternalGUID[33] = 0; }, 0},
        {"id already set", [](MMLibrary_t& r) { r.LibraryId = 7; }, 103},
        {"type 0", [](MMLibrary_t& r) { r.LibraryTypeId = 0; }, 103},
        {"empty name before type 0", [](MMLibrary_t& r) { r.LibraryName[0] = 0; r.LibraryTypeId = 0; }, 111},
    };
    // Counts accepted inserts. It also numbers the names L100, L101 and so on, so each attempt
    // uses a name not yet stored.
    int stored = 0;
    for (const Case& c : cases) {
        MMLibrary_t rec = libraryRecord("L");
        // Written before the case's change, so cases that rewrite LibraryName override this name.
        std::snprintf(rec.LibraryName, sizeof rec.LibraryName, "L%d", stored + 100);
        c.change(rec);
        // -5 is a sentinel. A refusal must leave id as it was, while success writes the new id
        // both here and into rec.LibraryId.
        int id = -5;
        const int answer = libraries.addLibrary(rec, id, nullptr);
        if (c.status == 0) {
            EXPECT_EQ(answer, 0) << c.what << ": " << libraries.getErrorCode();
            EXPECT_GT(id, 0) << c.what;
            EXPECT_EQ(rec.LibraryId, id) << c.what;
            ++stored;
        } else {
            EXPECT_EQ(answer, -1) << c.what;
            EXPECT_EQ(libraries.getErrorCode(), c.status) << c.what;
            EXPECT_EQ(id, -5) << c.what;
        }
        EXPECT_EQ(countOf<MMLibrary>(), stored) << c.what;
    }
}

// Fields of the record that a too-long text cannot reach through snprintf: the checks read the
// texts as the caller left them, unterminated within their arrays included.
TEST_F(LibraryRecord, TooLongTextsAreRefusedWith112) {
    // Each case fills a field one byte past its accepted length with no terminator inside the
    // array. It then clears the first byte of the field beside it, so a read through the
    // unterminated text stops one byte over the limit. Vendor gets a one-letter model so only the
    // vendor length is at fault.
    struct Case {
        const char* what;
        void (*change)(MMLibrary_t&);
    };
    const Case cases[] = {
        {"name of 129", [](MMLibrary_t& r) { std::memset(r.LibraryName, 'n', 129); r.AliasName[0] = 0; }},
        {"alias of 513 bytes", [](MMLibrary_t& r) { std::memset(r.AliasName, 'a', 513); r.ConfigParams[0] = 0; }},
        {"serial of 33", [](MMLibrary_t& r) { std::memset(r.SerialNumber, 's', 33); r.WWNNumber[0] = 0; }},
        {"GUID of 34", [](MMLibrary_t& r) { std::memset(r.ExternalGUID, 'g', 34); r.PrivateData[0] = 0; }},
        {"vendor of 17", [](MMLibrary_t& r) { std::memset(r.LibraryVendor, 'v', 17); r.LibraryModel[0] = 'm'; r.LibraryModel[1] = 0; }},
    };
    for (const Case& c : cases) {
        MMLibrary_t rec = libraryRecord("L");
        c.change(rec);
        int id = 0;
        // checkValues alone gives -1, code 112 and the error flag. addLibrary refuses the same
        // record, and the final count shows nothing was written.
        EXPECT_EQ(libraries.checkValues(rec), -1) << c.what;
        EXPECT_EQ(libraries.getErrorCode(), 112) << c.what;
        EXPECT_TRUE(libraries.getErrorFlag()) << c.what;
        EXPECT_EQ(libraries.addLibrary(rec, id, nullptr), -1) << c.what;
    }
    EXPECT_EQ(countOf<MMLibrary>(), 0);
}

TEST_F(LibraryRecord, RemoveSucceedsForIdZeroAndForAMissingRow) {
    const int id = library("L1");
    const int other = library("L2");
    // Deletes on MMLibrary are made to fail, yet removing id 0 still returns 0. So for id 0 no
    // delete statement reaches the table.
    db::injectFailure("MMLibrary", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(libraries.removeLibrary(0, nullptr), 0) << "no statement for id 0";
    db::clearInjectedFailures();
    // Removing the same id twice succeeds both times; a delete that matches no row is not an
    // error.
    EXPECT_EQ(libraries.removeLibrary(id, nullptr), 0);
    EXPECT_EQ(libraries.removeLibrary(id, nullptr), 0);
    EXPECT_EQ(countOf<MMLibrary>(), 1);
    MMLibrary_t rec;
    EXPECT_EQ(libraries.getInfo(other, rec, nullptr), 0);
    // With the failure injected again, removing a row that exists returns -1 with
    // MM_STATUS_DELETE_FAILED.
    db::injectFailure("MMLibrary", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(libraries.removeLibrary(other, nullptr), -1);
    EXPECT_EQ(libraries.getErrorCode(), MM_STATUS_DELETE_FAILED);
}

TEST_F(LibraryRecord, RenameChecksTheAliasAndStoresItAsUnicodeData) {
    const int id = library("L1");
    struct Case {
        const char* alias;
        int status;
    };
    const std::string longest(512, 'x');
    const std::string tooLong(513, 'x');
    // Refusals by input: null 109, empty 111, 513 bytes 112. getInfo afterwards shows the alias
    // still "L1", so no refused rename reaches the row.
    for (const Case& c : {Case{nullptr, 109}, Case{"", 111}, Case{tooLong.c_str(), 112}}) {
        EXPECT_EQ(libraries.renameLibrary(id, c.alias, nullptr), -1);
        EXPECT_EQ(libraries.getErrorCode(), c.status);
    }
    MMLibrary_t rec;
    ASSERT_EQ(libraries.getInfo(id, rec, nullptr), 0);
    EXPECT_STREQ(rec.AliasName, "L1");

    EXPECT_EQ(libraries.renameLibrary(id, longest.c_str(), nullptr), 0);
    // Non-ASCII UTF-8 bytes, a quote and a percent sign. Looking the alias up by the same bytes
    // finds this library, so they are stored unaltered.
    EXPECT_EQ(libraries.renameLibrary(id, "Bibliothe\xCC\x80que d'A 100%", nullptr), 0);
    ASSERT_EQ(libraries.getInfoByAliasName("Bibliothe\xCC\x80que d'A 100%", rec, nullptr), 0);
    EXPECT_EQ(rec.LibraryId, id);
    // A rename of an id with no row returns 0.
    EXPECT_EQ(libraries.renameLibrary(id + 50, "nobody", nullptr), 0) << "no row matched is success";
}

TEST_F(LibraryRecord, UpdateStateHistoryTouchesNoTable) {
    const int id = library("L1");
    // Every statement on both tables is set to fail. Error code 0 afterwards shows
    // updateStateHistory issued none.
    db::injectFailure("MMLibraryStateHistory", 1105, {});
    db::injectFailure("MMLibrary", 1105, {});
    libraries.updateStateHistory(id, 1, 46001);
    EXPECT_EQ(libraries.getErrorCode(), 0);
}

TEST_F(LibraryRecord, TheRecordOwnsItsHeapTexts) {
    auto text = [](const char* s) {
        char* t = new char[std::strlen(s) + 1];
        std::strcpy(t, s);
        return t;
    };
    MMLibrary_t source;
    source.Descript = text("description");
    MMLibrary_t target;
    target.LibSvrConfig = text("<config/>");
    // Assignment gives target its own copy of Descript at a new address. Target's LibSvrConfig
    // takes the source's null, and the previous text is released.
    target = source;
    ASSERT_NE(target.Descript, nullptr);
    EXPECT_NE(target.Descript, source.Descript);
    EXPECT_STREQ(target.Descript, "description");
    EXPECT_EQ(target.LibSvrConfig, nullptr);

    {
        // The copy constructor also duplicates the text. Destroying the copy at the end of the
        // block leaves target's text readable, so each record frees only its own buffers.
        MMLibrary_t copy(target);
        EXPECT_NE(copy.Descript, target.Descript);
    }
    EXPECT_STREQ(target.Descript, "description");

    MMLibrary_t& same = target;
    // Self-assignment through a reference must not free the text before copying it.
    target = same;
    EXPECT_STREQ(target.Descript, "description") << "self-assignment keeps the text";

    MMLibrary_t empty;
    // Assigning a record with no text clears the pointer instead of keeping the old buffer.
    target = empty;
    EXPECT_EQ(target.Descript, nullptr);

    // A list read hands out its own copies.
    MMLibrary_t rec = libraryRecord("L1");
    rec.Descript = text("listed");
    int id = 0;
    ASSERT_EQ(libraries.addLibrary(rec, id, nullptr), 0);
    // With three null arguments, GetVectorForQuery returns every row. Copying the vector gives
    // each record a separate Descript buffer.
    auto [status, rowsRead] = libraries.GetVectorForQuery(nullptr, nullptr, nullptr);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(rowsRead.size(), 1u);
    std::vector<MMLibrary_t> copies = rowsRead;
    EXPECT_STREQ(copies[0].Descript, "listed");
    EXPECT_NE(copies[0].Descript, rowsRead[0].Descript);
}

}  // namespace
}  // namespace mmdb::test
