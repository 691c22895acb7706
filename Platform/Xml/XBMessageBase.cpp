/*
 * Converts a message's field record to and from XML through libxml2, under an XBMessage root
 * carrying the message's group and type. Each field's four-part key becomes attributes p1, p2, k1
 * and k2; numbers become int64 elements, texts string elements, and record lists become list
 * elements of record elements. serialize calls toFields, checks every text, then writes;
 * unserialize checks root, group and type, reads into a fresh record and passes it to fromFields,
 * keeping the old record on any failure. A hook makes a chosen number of serialize calls fail.
 */
#include "Platform/Xml/XBMessageBase.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <atomic>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>

namespace mmdb::xml {
namespace {

// Count of serialize calls still to fail and the code they answer, shared by all threads.
std::atomic<int> g_failuresLeft{0};
std::atomic<int> g_failureCode{XBMessageBase::kErrLibrary};

// The compare-exchange retries, with left reloaded, whenever another thread changed the count, so
// no two threads take the same unit: a count of 2 fails exactly two calls.
bool takeInjectedFailure(int& code) {
    int left = g_failuresLeft.load();
    while (left > 0) {
        if (g_failuresLeft.compare_exchange_weak(left, left - 1)) {
            code = g_failureCode.load();
            return true;
        }
    }
    return false;
}

}  // namespace

// The code is stored before the count, so a call that takes a new unit reads the new code; a
// negative count stores 0 and cancels pending failures.
void injectSerializeFailures(int count, int code) {
    g_failureCode.store(code);
    g_failuresLeft.store(count < 0 ? 0 : count);
}

}  // namespace mmdb::xml

namespace {

constexpr const char* kRootName = "XBMessage";

// libxml2 must be initialised once before threads use it.
void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// UTF-8, and no control character other than tab, newline and carriage return (XML 1.0).
bool xmlCanHold(const std::string& text) {
    // A text holding byte 0x01 fails and one holding a tab passes; bytes of 0x80 and above pass
    // this loop and are judged by xmlCheckUTF8, which an empty text skips.
    for (unsigned char c : text)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    return text.empty() || xmlCheckUTF8(X(text.c_str())) != 0;
}

// Checks every text of the record and, recursively, of every record in its lists, so serialize
// refuses before building any XML.
bool recordCanBeWritten(const XBRecord& record) {
    for (const auto& [key, value] : record.values)
        if (const auto* text = std::get_if<std::string>(&value); text && !xmlCanHold(*text)) return false;
    for (const auto& [key, records] : record.lists)
        for (const XBRecord& inner : records)
            if (!recordCanBeWritten(inner)) return false;
    return true;
}

void setKey(xmlNode* node, const XBFieldKey& key) {
    xmlNewProp(node, X("p1"), X(std::to_string(key.path1).c_str()));
    xmlNewProp(node, X("p2"), X(std::to_string(key.path2).c_str()));
    xmlNewProp(node, X("k1"), X(std::to_string(key.key1).c_str()));
    xmlNewProp(node, X("k2"), X(std::to_string(key.key2).c_str()));
}

// Example: key {1, 1, 30, 1} with value 7 becomes an int64 element with attributes p1 1, p2 1, k1
// 30, k2 1 and content 7; any node libxml2 fails to create fails the whole write.
bool writeRecord(xmlNode* parent, const XBRecord& record) {
    for (const auto& [key, value] : record.values) {
        xmlNode* node = nullptr;
        if (const auto* number = std::get_if<long long>(&value)) {
            node = xmlNewTextChild(parent, nullptr, X("int64"), X(std::to_string(*number).c_str()));
        } else {
            // xmlNewTextChild escapes the text (<, &, > and the rest).
            node = xmlNewTextChild(parent, nullptr, X("string"), X(std::get<std::string>(value).c_str()));
        }
        if (node == nullptr) return false;
        setKey(node, key);
    }
    for (const auto& [key, records] : record.lists) {
        // An empty list still writes its list element, and readRecord creates the list for it, so
        // it reads back as a present, empty list.
        xmlNode* list = xmlNewChild(parent, nullptr, X("list"), nullptr);
        if (list == nullptr) return false;
        setKey(list, key);
        for (const XBRecord& inner : records) {
            xmlNode* item = xmlNewChild(list, nullptr, X("record"), nullptr);
            if (item == nullptr || !writeRecord(item, inner)) return false;
        }
    }
    return true;
}

template <typename T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

std::string attribute(xmlNode* node, const char* name, bool& present) {
    xmlChar* value = xmlGetProp(node, X(name));
    present = value != nullptr;
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

bool readKey(xmlNode* node, XBFieldKey& key) {
    bool p1 = false, p2 = false, k1 = false, k2 = false;
    // All four attributes must be present and numeric; key1 and key2 are unsigned, so -1 there
    // fails.
    return parseNumber(attribute(node, "p1", p1), key.path1) && p1 &&
           parseNumber(attribute(node, "p2", p2), key.path2) && p2 &&
           parseNumber(attribute(node, "k1", k1), key.key1) && k1 &&
           parseNumber(attribute(node, "k2", k2), key.key2) && k2;
}

std::string content(xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

bool isElement(xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, X(name)) == 0;
}

// Skips text, comments and unknown elements. A value seen twice under one key keeps the last,
// while two list elements with one key add to the same list; any bad key, number or nested record
// fails the whole read.
bool readRecord(xmlNode* parent, XBRecord& record) {
    for (xmlNode* node = parent->children; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        XBFieldKey key;
        if (isElement(node, "int64")) {
            long long value = 0;
            if (!readKey(node, key) || !parseNumber(content(node), value)) return false;
            record.values[key] = value;
        } else if (isElement(node, "string")) {
            if (!readKey(node, key)) return false;
            record.values[key] = content(node);
        } else if (isElement(node, "list")) {
            if (!readKey(node, key)) return false;
            std::vector<XBRecord>& records = record.lists[key];
            for (xmlNode* item = node->children; item != nullptr; item = item->next) {
                if (!isElement(item, "record")) continue;
                records.emplace_back();
                if (!readRecord(item, records.back())) return false;
            }
        }
        // Other elements belong to no field this layer knows: ignored.
    }
    return true;
}

const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

int XBMessageBase::setint64(int path1, int path2, unsigned int key1, unsigned int key2, long long value) {
    root_.values[{path1, path2, key1, key2}] = value;
    return 0;
}

int XBMessageBase::setstring(int path1, int path2, unsigned int key1, unsigned int key2, const std::string& value) {
    root_.values[{path1, path2, key1, key2}] = value;
    return 0;
}

int XBMessageBase::setstring(int path1, int path2, unsigned int key1, unsigned int key2, const char* value) {
    return setstring(path1, path2, key1, key2, std::string(value ? value : ""));
}

// A missing field and one holding a text both read as 0, so 0 does not prove the field exists.
long long XBMessageBase::getint64(int path1, int path2, unsigned int key1, unsigned int key2) const {
    const auto it = root_.values.find({path1, path2, key1, key2});
    if (it == root_.values.end()) return 0;
    const auto* number = std::get_if<long long>(&it->second);
    return number ? *number : 0;
}

// The reference points into the record and stays valid until that field is set again, the record
// is cleared or another message is read into it.
const std::string& XBMessageBase::getstringByRef(int path1, int path2, unsigned int key1, unsigned int key2) const {
    const auto it = root_.values.find({path1, path2, key1, key2});
    if (it == root_.values.end()) return emptyText();
    const auto* text = std::get_if<std::string>(&it->second);
    return text ? *text : emptyText();
}

bool XBMessageBase::hasField(int path1, int path2, unsigned int key1, unsigned int key2) const {
    const XBFieldKey key{path1, path2, key1, key2};
    return root_.values.count(key) != 0 || root_.lists.count(key) != 0;
}

// operator[] creates an empty list when none exists, so after this call hasField answers true for
// the key.
std::vector<XBRecord>& XBMessageBase::getlistByRef(int path1, int path2, unsigned int key1, unsigned int key2) {
    return root_.lists[{path1, path2, key1, key2}];
}

void XBMessageBase::clear() { root_ = {}; }

// An injected failure is taken before toFields, so such a call leaves both the record and out
// untouched.
int XBMessageBase::serialize(std::string& out, bool formatted) {
    int injected = 0;
    if (mmdb::xml::takeInjectedFailure(injected)) return injected;

    // toFields brings the subclass's members into root_ first; a text XML cannot hold then fails
    // with kErrBadText before any document exists.
    toFields();
    if (!recordCanBeWritten(root_)) return kErrBadText;

    initLibrary();
    DocPtr doc(xmlNewDoc(X("1.0")));
    if (!doc) return kErrLibrary;
    xmlNode* rootNode = xmlNewNode(nullptr, X(kRootName));
    if (rootNode == nullptr) return kErrLibrary;
    xmlDocSetRootElement(doc.get(), rootNode);
    xmlNewProp(rootNode, X("group"), X(std::to_string(group_).c_str()));
    xmlNewProp(rootNode, X("type"), X(std::to_string(type_).c_str()));
    if (!writeRecord(rootNode, root_)) return kErrLibrary;

    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &memory, &size, "UTF-8", formatted ? 1 : 0);
    if (memory == nullptr) return kErrLibrary;
    out.assign(reinterpret_cast<const char*>(memory), static_cast<std::size_t>(size));
    xmlFree(memory);
    return 0;
}

int XBMessageBase::unserialize(const char* xml) {
    // A null or empty text answers kErrNoText and, like every failure below, leaves the record as
    // it was.
    if (xml == nullptr || *xml == '\0') return kErrNoText;
    const std::size_t length = std::strlen(xml);
    if (length > static_cast<std::size_t>(INT_MAX)) return kErrMalformed;

    initLibrary();
    // No network, no messages on stderr; entities are not substituted and DTDs are refused below.
    DocPtr doc(xmlReadMemory(xml, static_cast<int>(length), nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) return kErrMalformed;
    // intSubset is set when the text carries a DOCTYPE declaration; such a message is refused.
    if (doc->intSubset != nullptr) return kErrMalformed;

    xmlNode* rootNode = xmlDocGetRootElement(doc.get());
    if (rootNode == nullptr || !isElement(rootNode, kRootName)) return kErrWrongMessage;
    bool present = false;
    int group = 0, type = 0;
    // A missing, non-numeric or differing group or type answers kErrWrongMessage, so a message of
    // another class is never read into this one.
    if (!parseNumber(attribute(rootNode, "group", present), group) || !present ||
        !parseNumber(attribute(rootNode, "type", present), type) || !present || group != group_ || type != type_)
        return kErrWrongMessage;

    XBRecord parsed;
    // Fields go into a fresh record, so a read that fails halfway leaves root_ untouched.
    if (!readRecord(rootNode, parsed)) return kErrBadField;
    // The new record is installed before fromFields runs and the old one kept aside, so a refusal
    // by fromFields restores the message as it was.
    XBRecord previous = std::move(root_);
    root_ = std::move(parsed);
    if (const int rc = fromFields(); rc != 0) {
        root_ = std::move(previous);
        return rc;
    }
    return 0;
}
