// Records that own heap texts are copied deeply: a copy shares nothing with its source.
#include <gtest/gtest.h>

#include <cstring>

#include "Db/Tbl/APP_Client.h"
#include "Db/Tbl/JMBkpJobInfo.h"
#include "Db/Tbl/JMJobInfo.h"

namespace mmdb::test {
namespace {

char* heapText(const char* text) {
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

// Copy construction and assignment of a record with one owned text field.
template <class Record, char* Record::*Text>
void expectDeepCopies() {
    Record source;
    source.*Text = heapText("owned 'text' 100%");

    Record constructed(source);
    Record assigned;
    assigned.*Text = heapText("replaced");  // freed by the assignment
    assigned = source;
    Record empty;
    Record fromEmpty(empty);

    for (Record* copy : {&constructed, &assigned}) {
        ASSERT_NE(copy->*Text, nullptr);
        EXPECT_NE(copy->*Text, source.*Text);
        EXPECT_STREQ(copy->*Text, "owned 'text' 100%");
    }
    EXPECT_EQ(fromEmpty.*Text, nullptr);
    assigned = assigned;  // self-assignment keeps the text
    EXPECT_STREQ(assigned.*Text, "owned 'text' 100%");

    // Changing the source (and later destroying it) leaves the copies alone.
    (source.*Text)[0] = 'X';
    EXPECT_STREQ(constructed.*Text, "owned 'text' 100%");
    assigned = empty;  // an absent text becomes absent
    EXPECT_EQ(assigned.*Text, nullptr);
}

TEST(OwnedTextRecords, CopiesShareNothing) {
    expectDeepCopies<JMJobInfo_t, &JMJobInfo_t::phaseParams>();
    expectDeepCopies<JMJobInfo_t, &JMJobInfo_t::xmlJobInfo>();
    expectDeepCopies<APP_Client_t, &APP_Client_t::clientDescription>();
    expectDeepCopies<JMBkpJobInfo_t, &JMBkpJobInfo_t::targetCopyList>();
    expectDeepCopies<JMBkpJobInfo_t, &JMBkpJobInfo_t::revevEzuzeName>();
}

TEST(OwnedTextRecords, InlineTextsAndNumbersAreCopiedToo) {
    JMJobInfo_t job;
    job.jobId = 7;
    std::strcpy(job.failureReason, "disk full");
    job.activeFile = heapText("file");
    JMJobInfo_t copy(job);
    EXPECT_EQ(copy.jobId, 7);
    EXPECT_STREQ(copy.failureReason, "disk full");
    EXPECT_NE(copy.activeFile, job.activeFile);
    EXPECT_STREQ(copy.activeFile, "file");
}

}  // namespace
}  // namespace mmdb::test
