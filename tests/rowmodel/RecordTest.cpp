#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Db/Tbl/IdxSIDBStore.h"
#include "tests/rowmodel/TestDeclarations.h"

// The records' layout is checked while compiling: declaring IdxSIDBStore's first column as
// C(SIDBStoreId, b, 0) stops the build with "IdxSIDBStore: the record's columns do not match
// its struct schema text", and a letter with no field type (C(X, q, 0)) or a width on a number
// column (C(X, i, 4)) names no type. So no test here builds a wrong record.

namespace {

TEST(RecordTest, DefaultConstructionZeroesEmptiesAndAppliesDefaults) {
    IdxSIDBStore_t store;
    EXPECT_EQ(store.SIDBStoreId, 0);
    EXPECT_EQ(store.FullTime, 0);
    EXPECT_STREQ(store.SIDBStoreName, "");
    EXPECT_STREQ(store.SIDBSnapPath, "");

    TestLoose_t loose;
    EXPECT_EQ(loose.When.year, 0);
    EXPECT_EQ(loose.Path, nullptr);
    EXPECT_EQ(loose.Name, nullptr);
    EXPECT_EQ(loose.Count, 7) << "declared default";
    EXPECT_STREQ(loose.Code, "ab") << "declared default";
    EXPECT_EQ(loose.Ratio, 0.0f);
}

TEST(RecordTest, TextsOfNOrMoreBytesAreCutToNMinusOne) {
    IdxSIDBStore_t source;
    const std::string exact(1024, 'a');
    const std::string longer(1025, 'b');
    const std::string muchLonger(4000, 'c');
    for (const std::string* text : {&exact, &longer, &muchLonger}) {
        std::memcpy(source.SIDBSnapPath, text->data(), 1024);  // fill the field to its end
        source.SIDBSnapPath[1024] = '\0';
        IdxSIDBStore_t assigned;
        assigned = source;
        const IdxSIDBStore_t copied(source);
        EXPECT_EQ(std::strlen(assigned.SIDBSnapPath), 1024u);
        EXPECT_EQ(std::strlen(copied.SIDBSnapPath), 1024u);
        EXPECT_EQ(assigned.SIDBSnapPath[1023], (*text)[1023]);
    }
}

TEST(RecordTest, UnicodeFieldIsNeverCutInsideACharacter) {
    TestLoose_t source;
    // Label is u8: at most 7 bytes. "aé€" is 1 + 2 + 3 = 6 bytes; one more "é" would end at 8.
    std::strcpy(source.Label, "a\xC3\xA9\xE2\x82\xAC");
    TestLoose_t copy(source);
    EXPECT_STREQ(copy.Label, "a\xC3\xA9\xE2\x82\xAC");

    // A source longer than the field (as a fetch may leave it unterminated) keeps whole characters.
    std::memcpy(source.Label, "ab\xE2\x82\xAC\xE2\x82\xAC", 8);  // "ab€€" without terminator
    TestLoose_t cut;
    cut = source;
    EXPECT_STREQ(cut.Label, "ab\xE2\x82\xAC");
    TestLoose_t plain;
    std::memcpy(source.Code, "wxyz!", 5);  // s5, unterminated
    plain = source;
    EXPECT_STREQ(plain.Code, "wxyz");
}

TEST(RecordTest, OwnedTextsAreCopiedDeeplyAndFreed) {
    TestLoose_t source;
    source.Path = mmdb::rowmodel::duplicateText("/mnt/lib1");
    // source.Name stays null.

    TestLoose_t copy(source);
    ASSERT_NE(copy.Path, nullptr);
    EXPECT_NE(copy.Path, source.Path) << "no sharing";
    EXPECT_STREQ(copy.Path, "/mnt/lib1");
    EXPECT_EQ(copy.Name, nullptr) << "null stays null";

    TestLoose_t target;
    target.Name = mmdb::rowmodel::duplicateText("old name");
    target.Path = mmdb::rowmodel::duplicateText("old path");
    target = source;  // old texts freed (ASan reports a leak otherwise)
    EXPECT_EQ(target.Name, nullptr);
    EXPECT_STREQ(target.Path, "/mnt/lib1");
    EXPECT_NE(target.Path, source.Path);

    target = target;  // self-assignment keeps the text
    EXPECT_STREQ(target.Path, "/mnt/lib1");

    std::vector<TestLoose_t> rows(3, source);  // copies in a container; each freed once
    rows.push_back(copy);
    rows.erase(rows.begin());
    EXPECT_STREQ(rows.back().Path, "/mnt/lib1");
}

TEST(RecordTest, TimeStampFieldsCopyTimeAndFlag) {
    TestLoose_t source;
    source.When = tagTIMESTAMP_STRUCT{2024, 5, 6, 7, 8, 9, 10};
    source.When.flag = 1;
    std::strcpy(source.When.text, "x");
    source.Big = -5;
    source.Stamp = 1'700'000'000'000LL;
    source.Ratio = 0.5f;
    TestLoose_t copy(source);
    EXPECT_EQ(copy.When.day, 6);
    EXPECT_EQ(copy.When.fraction, 10u);
    EXPECT_EQ(copy.When.flag, 1);
    EXPECT_STREQ(copy.When.text, "");
    EXPECT_EQ(copy.Big, -5);
    EXPECT_EQ(copy.Stamp, 1'700'000'000'000LL);
    EXPECT_EQ(copy.Ratio, 0.5f);
}

}  // namespace
