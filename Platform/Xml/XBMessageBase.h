#pragma once

// An XML message of the platform's message library: a message group and type, and fields
// addressed by a key of four numbers (two path numbers and a two-part member key). A field
// holds a 64-bit number or a text; a list field holds records, each a set of such fields.
//
//   App::AuxcopyFallenBehindAlertInfo info;            // group 30, type 444
//   info.setint64(1, 1, 518406003, 5073023, hours);
//   info.setstring(3, 3, 518406003, 15110848, reason);
//   std::string xml;
//   if (info.serialize(xml, false) != 0) { /* not written */ }
//
//   EVGui::DeletedMPDetails details;
//   if (details.unserialize(text) == 0) use(details.getstringByRef(3, 3, 0x0D011346, 0x00AE7FBE));
//
// The XML is written and parsed by libxml2, which escapes every text. Not thread-safe per
// object; different objects may be used concurrently.

#include <compare>
#include <map>
#include <string>
#include <variant>
#include <vector>

struct XBFieldKey {
    int path1 = 0;
    int path2 = 0;
    unsigned int key1 = 0;
    unsigned int key2 = 0;
    auto operator<=>(const XBFieldKey&) const = default;
};

// One level of fields: numbers and texts, and lists of nested records.
struct XBRecord {
    std::map<XBFieldKey, std::variant<long long, std::string>> values;
    std::map<XBFieldKey, std::vector<XBRecord>> lists;
};

class XBMessageBase {
public:
    // Result codes of serialize and unserialize other than 0.
    static constexpr int kErrNoText = 1;        // unserialize of a null or empty text
    static constexpr int kErrMalformed = 2;     // not well-formed XML
    static constexpr int kErrWrongMessage = 3;  // another message group or type, or not a message
    static constexpr int kErrBadField = 4;      // a field without its key or with a bad value
    static constexpr int kErrBadText = 5;       // serialize: a text that XML cannot hold
    static constexpr int kErrLibrary = 6;       // the XML library failed

    XBMessageBase(int group, int type) : group_(group), type_(type) {}
    virtual ~XBMessageBase() = default;
    XBMessageBase(const XBMessageBase&) = default;
    XBMessageBase& operator=(const XBMessageBase&) = default;

    int group() const { return group_; }
    int type() const { return type_; }

    // Fields. Setting replaces the field's value; answers 0.
    int setint64(int path1, int path2, unsigned int key1, unsigned int key2, long long value);
    int setstring(int path1, int path2, unsigned int key1, unsigned int key2, const std::string& value);
    int setstring(int path1, int path2, unsigned int key1, unsigned int key2, const char* value);  // null: empty

    // The field's value; 0 or an empty text when the field is missing or of the other kind.
    long long getint64(int path1, int path2, unsigned int key1, unsigned int key2) const;
    const std::string& getstringByRef(int path1, int path2, unsigned int key1, unsigned int key2) const;
    bool hasField(int path1, int path2, unsigned int key1, unsigned int key2) const;

    // The records of a list field (created empty on first use).
    std::vector<XBRecord>& getlistByRef(int path1, int path2, unsigned int key1, unsigned int key2);

    // Writes the message as XML text into out (formatted: indented). 0 when written; otherwise a
    // code above and out is left as it was. A text that is not UTF-8 or holds a control character
    // XML cannot carry fails with kErrBadText.
    int serialize(std::string& out, bool formatted);

    // Replaces every field with those of the XML text. 0 on success; otherwise a code above and
    // the message is left as it was. The text must be a message of this group and type;
    // elements this layer does not know are ignored.
    int unserialize(const char* xml);

    // Removes every field.
    void clear();

protected:
    // Message classes with members of their own move them into the fields before writing and
    // back after reading. fromFields answers 0 or kErrBadField.
    virtual void toFields() {}
    virtual int fromFields() { return 0; }

    XBRecord& root() { return root_; }
    const XBRecord& root() const { return root_; }

private:
    int group_;
    int type_;
    XBRecord root_;
};

namespace mmdb::xml {

// Test seam: the next `count` calls of XBMessageBase::serialize (any object, any thread) fail
// with `code` and write nothing. count 0 ends it.
void injectSerializeFailures(int count, int code = XBMessageBase::kErrLibrary);

}  // namespace mmdb::xml
