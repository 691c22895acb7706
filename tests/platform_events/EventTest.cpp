/*
 * Covers the event layer. EvEvent gathers ids and typed arguments through setters and operator<<.
 * A severity call then posts them with a message id, job id and flags, and the event starts empty
 * again. evPrintf renders a catalogue message from the pending arguments and consumes them.
 * EvMessageContainer manages its id, argument list and entity block. EvGetLocText writes catalogue
 * text into a caller's buffer. Events reach CaptureEvents when one exists, otherwise the log read
 * by CaptureLog.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/Events/EvEvent.h"
#include "Platform/Events/EvMessageContainer.h"
#include "Platform/Events/MessageCatalogue.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/CaptureLog.h"

namespace {

using mmdb::events::EventSeverity;

TEST(Event, PostCarriesIdsAndTypedArgumentsInOrderThenStartsEmpty) {
    mmdb::test::CaptureEvents captured;
    MMDebug logger;
    // MMDebug is used through an EvEvent reference, so the logger is itself an event.
    EvEvent& event = logger;  // a data-access object's logger taken as an event

    event.setLibraryId(3);
    event.setMediaId(9);
    // Each value keeps its type. 7u becomes type 6 with 4 little-endian bytes, the string becomes
    // type 11 with its bytes and no terminator, and -2L becomes type 9 with 8 bytes (fe then seven
    // ff).
    event << 7u << "policy" << -2L;
    // Posting consumes the gathered ids and arguments, so the Info event after it carries none of
    // them.
    event.CriticalEvent(0x0D0000B8, 55, 256);
    event.InfoEvent(0x200001FD, 0, 0);

    const auto events = captured.events();
    ASSERT_EQ(events.size(), 2u);
    const auto& first = events[0];
    EXPECT_EQ(first.messageId, 0x0D0000B8);
    EXPECT_EQ(first.severity, EventSeverity::Critical);
    EXPECT_EQ(first.jobId, 55);
    EXPECT_EQ(first.flags, 256);
    EXPECT_EQ(first.libraryId, 3);
    EXPECT_EQ(first.mediaId, 9);
    EXPECT_FALSE(first.driveId.has_value());
    EXPECT_FALSE(first.maClientId.has_value());
    ASSERT_EQ(first.arguments.size(), 3u);
    EXPECT_EQ(first.arguments[0].type, 6);
    EXPECT_EQ(first.arguments[0].bytes, std::string("\x07\0\0\0", 4));
    EXPECT_EQ(first.arguments[1].type, 11);
    EXPECT_EQ(first.arguments[1].bytes, "policy");
    EXPECT_EQ(first.arguments[2].type, 9);
    EXPECT_EQ(first.arguments[2].bytes, std::string("\xfe\xff\xff\xff\xff\xff\xff\xff", 8));  // little-endian -2
    EXPECT_EQ(first.arguments[2].number(), -2);
    EXPECT_NE(first.text.find("[7/policy] has -2 of data"), std::string::npos) << first.text;

    // What was gathered belonged to the first event only.
    EXPECT_EQ(events[1].severity, EventSeverity::Info);
    EXPECT_TRUE(events[1].arguments.empty());
    EXPECT_FALSE(events[1].libraryId.has_value());
    EXPECT_FALSE(events[1].mediaId.has_value());
}

TEST(Event, SeveritiesMapToTheirMembers) {
    mmdb::test::CaptureEvents captured;
    EvEvent event;
    event.setDriveId(4);
    // The drive id is set before the Minor post and the client id before the Major post, so each
    // post carries the id set just before it.
    event.MinorEvent(1, 0, 0);
    event.setMAClientId(6);
    event.MajorEvent(2, 0, 0);
    const auto events = captured.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].severity, EventSeverity::Minor);
    EXPECT_EQ(events[0].driveId, 4);
    EXPECT_EQ(events[1].severity, EventSeverity::Major);
    EXPECT_EQ(events[1].maClientId, 6);
}

TEST(Event, EvPrintfConsumesOnlyTheArgumentsBeforeIt) {
    mmdb::test::CaptureEvents captured;
    EvEvent event;
    char size[256];

    event << "1.50";
    // evPrintf takes only the argument already pending ("1.50") and returns 0 for a known id. The
    // event posted next therefore has 4 arguments, not 5.
    EXPECT_EQ(event.evPrintf(0x4A00031A, size, 255, event.getLocaleId()), 0);
    EXPECT_STREQ(size, "1.50 GB");

    event << "copy" << "policy" << size << "reason";
    event.CriticalEvent(0x0D0000D2, 0, 256);
    const auto events = captured.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].arguments.size(), 4u);
    EXPECT_EQ(events[0].text,
              "Copy [copy] of storage policy [policy] has 1.50 GB of data yet to be copied. Reason: reason");

    char small[5];
    event << "1023";
    event.evPrintf(0x4A00031B, small, sizeof small, 0);
    EXPECT_STREQ(small, "1023");  // cut to size - 1, terminated

    event << "x";
    // An unknown id returns -1 and writes a fallback that names the id in hex and lists the
    // arguments. The pending list is still emptied.
    EXPECT_EQ(event.evPrintf(0x12345678, size, 255, 0), -1);
    EXPECT_STREQ(size, "Message 0x12345678 [x]");
    EXPECT_TRUE(event.pendingArguments().empty());
}

TEST(Event, DefaultSinkWritesEventsToTheLog) {
    mmdb::test::CaptureLog log;
    EvEvent event;
    event.setLibraryId(12);
    event << "BAR001";
    // The log line carries the job id 77 as its own field, and the hex message id, library id and
    // argument in its text.
    event.InfoEvent(0x2000005D, 77, 0);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    const auto& line = lines[0];
    EXPECT_EQ(line.jobId, 77);
    EXPECT_NE(line.text.find("0x2000005D"), std::string::npos) << line.text;
    EXPECT_NE(line.text.find("library 12"), std::string::npos) << line.text;
    EXPECT_NE(line.text.find("BAR001"), std::string::npos) << line.text;
}

TEST(MessageContainer, ClearAndSetMessageIdManageTheArguments) {
    EvMessageContainer message;
    EXPECT_EQ(message.GetMessageID(), 0);
    EXPECT_TRUE(message.arguments().empty());

    // 5UL is stored as type 8. 0xFFFFFFFFFF renders as 1099511627775, which shows 64-bit values
    // are not truncated.
    message << 5UL << 0xFFFFFFFFFFUL;
    ASSERT_EQ(message.arguments().size(), 2u);
    EXPECT_EQ(message.arguments()[0].type, 8);
    EXPECT_EQ(message.arguments()[1].text(), "1099511627775");

    // The second argument decides whether the arguments go: false keeps both, true empties the
    // list.
    message.SetMessageID(7, false);
    EXPECT_EQ(message.GetMessageID(), 7);
    EXPECT_EQ(message.arguments().size(), 2u);
    message.SetMessageID(8, true);
    EXPECT_EQ(message.GetMessageID(), 8);
    EXPECT_TRUE(message.arguments().empty());

    message << 1UL;
    // Clear zeroes the id, empties the arguments and zeroes the 16-byte entity block.
    message.Clear();
    EXPECT_EQ(message.GetMessageID(), 0);
    EXPECT_TRUE(message.arguments().empty());
    const unsigned char zero[16] = {};
    EXPECT_EQ(std::memcmp(message.entityBlock(), zero, sizeof zero), 0);
}

TEST(LocText, FillsTheCatalogueTextWithinTheBuffer) {
    char buffer[2048];
    // The trailing values 12 and 10 fill the message's placeholders, and the call returns the
    // buffer it filled.
    EXPECT_EQ(EvGetLocText(0x200000CF, buffer, sizeof buffer, 0, 12, 10), buffer);
    EXPECT_STREQ(buffer, "The media has been reused 12 times, above its threshold of 10");
    // The lower-case hex literal is the same id value; the texts must still contain the
    // substituted 31.
    EvGetLocText(0x200000d1, buffer, sizeof buffer, 0, 31, 30);
    EXPECT_NE(std::string(buffer).find("31"), std::string::npos);

    // The three fallen-behind reasons are distinct texts.
    char a[1024], b[1024], c[1024];
    EvGetLocText(0x0D0000A4, a, sizeof a, 0);
    EvGetLocText(0x0D0000A5, b, sizeof b, 0);
    EvGetLocText(0x0D0000A6, c, sizeof c, 0);
    EXPECT_STRNE(a, "");
    EXPECT_STRNE(a, b);
    EXPECT_STRNE(b, c);

    char small[10];
    EvGetLocText(0x0D0000A4, small, sizeof small, 0);
    // A 10-byte buffer holds 9 characters and the terminator.
    EXPECT_EQ(std::strlen(small), 9u);

    // An unknown id falls back to "Message 0x" plus the id in upper-case hex.
    EvGetLocText(0x7ABCDEF0, buffer, sizeof buffer, 0);
    EXPECT_STREQ(buffer, "Message 0x7ABCDEF0");
}

}  // namespace
