/*
 * Tests the XML form of XBMessageBase messages, whose fields are addressed by four integers and
 * typed as int64 or string. Each test sets fields, serializes with or without formatting,
 * unserializes into a fresh or reused message, and reads the fields back with getint64 and
 * getstringByRef. Error cases check the returned codes. They also check that a failed unserialize
 * keeps the message, and a failed serialize keeps the output string. injectSerializeFailures makes
 * the serialize that follows return a chosen code.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Platform/Xml/AppMessages.h"
#include "Platform/Xml/XBMessageBase.h"

namespace {

// The field keys of the fallen-behind alert description.
constexpr int kHours[] = {1, 1, 518406003, 5073023};
constexpr int kReason[] = {3, 3, 518406003, 15110848};

// Both helpers pass the four keys in order. A field that was never set reads as 0 or as an empty
// string, as the second test shows.
long long hoursOf(const XBMessageBase& m) { return m.getint64(kHours[0], kHours[1], kHours[2], kHours[3]); }
const std::string& reasonOf(const XBMessageBase& m) {
    return m.getstringByRef(kReason[0], kReason[1], kReason[2], kReason[3]);
}

TEST(XmlMessage, RoundTripKeepsNumbersAndTextsThatNeedEscaping) {
    const std::string reasons[] = {
        R"(<a href="x">Tom & 'Jerry'</a> ]]> &amp;)",
        "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac",  // UTF-8 passes unchanged
        "  line one\r\nline two\t ",             // white space and CR kept
        "",
    };
    // Each text goes through both the compact and the formatted form, so formatting must add no
    // white space that parsing then keeps inside a value.
    for (bool formatted : {false, true}) {
        for (const std::string& reason : reasons) {
            SCOPED_TRACE(reason);
            App::AuxcopyFallenBehindAlertInfo info;
            // LLONG_MIN, the most negative int64, checks that neither sign nor digits are lost.
            info.setint64(kHours[0], kHours[1], kHours[2], kHours[3], LLONG_MIN);
            info.setstring(kReason[0], kReason[1], kReason[2], kReason[3], reason);
            std::string xml;
            ASSERT_EQ(info.serialize(xml, formatted), 0);
            // The first text holds a real a element; finding it in the output would mean the text
            // went out as markup rather than escaped.
            EXPECT_EQ(xml.find("<a href"), std::string::npos) << xml;  // escaped, not markup

            App::AuxcopyFallenBehindAlertInfo parsed;
            ASSERT_EQ(parsed.unserialize(xml.c_str()), 0) << xml;
            EXPECT_EQ(hoursOf(parsed), LLONG_MIN);
            // The reasons include "]]>", CR LF, tabs and surrounding spaces, and each must come
            // back byte for byte.
            EXPECT_EQ(reasonOf(parsed), reason);
        }
    }
}

TEST(XmlMessage, SettingAgainReplacesAndMissingFieldsReadEmpty) {
    App::AuxcopyFallenBehindAlertInfo info;
    EXPECT_FALSE(info.hasField(kHours[0], kHours[1], kHours[2], kHours[3]));
    // A field never set reads 0 as a number and empty as text.
    EXPECT_EQ(hoursOf(info), 0);
    EXPECT_EQ(reasonOf(info), "");
    info.setint64(kHours[0], kHours[1], kHours[2], kHours[3], 5);
    info.setint64(kHours[0], kHours[1], kHours[2], kHours[3], 6);
    // A null string still creates the field, as hasField confirms below.
    info.setstring(kReason[0], kReason[1], kReason[2], kReason[3], static_cast<const char*>(nullptr));
    EXPECT_EQ(hoursOf(info), 6);
    EXPECT_TRUE(info.hasField(kReason[0], kReason[1], kReason[2], kReason[3]));
    // A number read as text (and the reverse) answers empty.
    EXPECT_EQ(info.getstringByRef(kHours[0], kHours[1], kHours[2], kHours[3]), "");
}

TEST(XmlMessage, EntityListRoundTripsInOrder) {
    App::GenericEntityNode node;
    // (7 << 32) | 3 is 30064771075, a value that needs more than 32 bits. The list also holds an
    // empty name and the id -1, and parsing must keep the order.
    node.entities() = {{(7LL << 32) | 3, "seq <1>"}, {3, ""}, {-1, "last & final"}};
    std::string xml;
    ASSERT_EQ(node.serialize(xml, false), 0);

    App::GenericEntityNode parsed;
    ASSERT_EQ(parsed.unserialize(xml.c_str()), 0) << xml;
    EXPECT_EQ(parsed.entities(), node.entities());

    App::GenericEntityNode empty;
    ASSERT_EQ(empty.serialize(xml, true), 0);
    // Parsing the empty node's text into parsed, which still holds three entities, must leave the
    // list empty, so unserialize replaces the list and does not append to it.
    ASSERT_EQ(parsed.unserialize(xml.c_str()), 0);
    EXPECT_TRUE(parsed.entities().empty());
}

TEST(XmlMessage, UnserializeRefusesBadTextAndKeepsTheMessage) {
    std::string good;
    {
        EVGui::DeletedMPDetails details;
        details.setstring(3, 3, 0x0D011346, 0x00AE7FBE, "/mnt/path1");
        ASSERT_EQ(details.serialize(good, false), 0);
    }
    struct Case {
        const char* name;
        const char* xml;
        int code;
    };
    const Case cases[] = {
        {"null", nullptr, XBMessageBase::kErrNoText},
        {"empty", "", XBMessageBase::kErrNoText},
        {"not well-formed", "<XBMessage group=\"13\" type=\"1097\"><string", XBMessageBase::kErrMalformed},
        {"other message type", "<XBMessage group=\"30\" type=\"444\"/>", XBMessageBase::kErrWrongMessage},
        {"other root", "<Message group=\"13\" type=\"1097\"/>", XBMessageBase::kErrWrongMessage},
        {"no type", "<XBMessage group=\"13\"/>", XBMessageBase::kErrWrongMessage},
        {"bad number",
         "<XBMessage group=\"13\" type=\"1097\"><int64 p1=\"1\" p2=\"1\" k1=\"1\" k2=\"1\">12x</int64></XBMessage>",
         XBMessageBase::kErrBadField},
        {"number too big",
         "<XBMessage group=\"13\" type=\"1097\"><int64 p1=\"1\" p2=\"1\" k1=\"1\" k2=\"1\">9223372036854775808</int64>"
         "</XBMessage>",
         XBMessageBase::kErrBadField},
        {"missing key", "<XBMessage group=\"13\" type=\"1097\"><string p1=\"3\" p2=\"3\" k1=\"1\">t</string></XBMessage>",
         XBMessageBase::kErrBadField},
        {"entity declarations",
         "<!DOCTYPE XBMessage [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
         "<XBMessage group=\"13\" type=\"1097\"><string p1=\"3\" p2=\"3\" k1=\"1\" k2=\"1\">&b;</string></XBMessage>",
         XBMessageBase::kErrMalformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EVGui::DeletedMPDetails details;
        // Each case starts from a message holding /mnt/path1, so the check below shows that a
        // refused text changed nothing.
        ASSERT_EQ(details.unserialize(good.c_str()), 0);
        // 9223372036854775808 is one more than the largest int64, so it must be refused and not
        // wrapped. The missing-key case lacks k2. The DOCTYPE case declares entities that expand
        // into one another and is refused as malformed.
        EXPECT_EQ(details.unserialize(c.xml), c.code);
        EXPECT_EQ(details.getstringByRef(3, 3, 0x0D011346, 0x00AE7FBE), "/mnt/path1");
    }
}

TEST(XmlMessage, UnknownElementsAreIgnored) {
    MediaManager::WSPlatformHwInfo info;
    // The root uses the message's own group and type, so the unknown cpu element is the only thing
    // not in the message's schema.
    const std::string xml = "<?xml version=\"1.0\"?><XBMessage group=\"" + std::to_string(info.group()) +
                            "\" type=\"" + std::to_string(info.type()) +
                            "\"><cpu cores=\"8\"/><string p1=\"3\" p2=\"3\" k1=\"5\" k2=\"6\">node-1</string></XBMessage>";
    // The cpu element is skipped, and the known string field after it is still read.
    ASSERT_EQ(info.unserialize(xml.c_str()), 0);
    EXPECT_EQ(info.getstringByRef(3, 3, 5, 6), "node-1");
}

TEST(XmlMessage, SerializeFailsForTextsXmlCannotHoldAndOnInjection) {
    struct Case {
        const char* name;
        std::string text;
    };
    // \x01 is a control character that XML 1.0 cannot hold, and a lone \xe9 byte is not valid
    // UTF-8.
    const Case bad[] = {{"control character", std::string("a\x01z")}, {"not UTF-8", "caf\xe9"}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        App::AuxcopyFallenBehindAlertInfo info;
        info.setstring(kReason[0], kReason[1], kReason[2], kReason[3], c.text);
        std::string xml = "unchanged";
        EXPECT_EQ(info.serialize(xml, false), XBMessageBase::kErrBadText);
        // A failed serialize leaves the output string as it was.
        EXPECT_EQ(xml, "unchanged");
    }

    App::AuxcopyFallenBehindAlertInfo info;
    std::string xml;
    // As the calls below show, the next serialize returns 77 and leaves xml empty, and the one
    // after it succeeds again.
    mmdb::xml::injectSerializeFailures(1, 77);
    EXPECT_EQ(info.serialize(xml, false), 77);
    EXPECT_TRUE(xml.empty());
    EXPECT_EQ(info.serialize(xml, false), 0);
}

}  // namespace
