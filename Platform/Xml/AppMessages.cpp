/*
 * Moves a GenericEntityNode's entries into and out of its message's field record, as one list of
 * records that each hold an id and a name.
 */
#include "Platform/Xml/AppMessages.h"

namespace App {
namespace {

// Where the entries live among the message's fields.
constexpr XBFieldKey kListKey{4, 4, 30, 962};
constexpr XBFieldKey kIdKey{1, 1, 30, 1};
constexpr XBFieldKey kNameKey{3, 3, 30, 2};

}  // namespace

void GenericEntityNode::toFields() {
    // The list is cleared first, so serialising twice does not duplicate entries.
    std::vector<XBRecord>& records = root().lists[kListKey];
    records.clear();
    for (const IdName& entry : entities_) {
        XBRecord record;
        record.values[kIdKey] = entry.id;
        record.values[kNameKey] = entry.name;
        records.push_back(std::move(record));
    }
}

int GenericEntityNode::fromFields() {
    // Entries are parsed into a local vector and replace entities_ only when every record is good;
    // on kErrBadField the old entries stay.
    std::vector<IdName> parsed;
    const auto list = root().lists.find(kListKey);
    if (list != root().lists.end()) {
        for (const XBRecord& record : list->second) {
            IdName entry;
            const auto id = record.values.find(kIdKey);
            const auto name = record.values.find(kNameKey);
            if (id == record.values.end() || !std::holds_alternative<long long>(id->second)) return kErrBadField;
            entry.id = std::get<long long>(id->second);
            // A record without a name gets an empty one.
            if (name != record.values.end()) {
                if (!std::holds_alternative<std::string>(name->second)) return kErrBadField;
                entry.name = std::get<std::string>(name->second);
            }
            parsed.push_back(std::move(entry));
        }
    }
    entities_ = std::move(parsed);
    return 0;
}

}  // namespace App
