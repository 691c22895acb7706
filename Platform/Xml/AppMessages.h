#pragma once

// The XML message classes this library builds or reads, each an XBMessageBase of a fixed
// message group and type.
//
//   App::GenericEntityNode node;               // group 30, type 962
//   node.entities().push_back({7, "seq-0042"});
//   node.serialize(xml, false);
//   …
//   App::GenericEntityNode parsed;
//   if (parsed.unserialize(xml.c_str()) == 0) for (const App::IdName& e : parsed.entities()) …

#include <string>
#include <vector>

#include "Platform/Xml/XBMessageBase.h"

namespace App {

// Alert description of a copy whose auxiliary copying has fallen behind.
class AuxcopyFallenBehindAlertInfo : public XBMessageBase {
public:
    AuxcopyFallenBehindAlertInfo() : XBMessageBase(30, 444) {}
};

// One entry of an entity list: a 64-bit id and a name.
struct IdName {
    long long id = 0;
    std::string name;
    bool operator==(const IdName&) const = default;
};

// A list of IdName entries, in order.
class GenericEntityNode : public XBMessageBase {
public:
    GenericEntityNode() : XBMessageBase(30, 962) {}

    std::vector<IdName>& entities() { return entities_; }
    const std::vector<IdName>& entities() const { return entities_; }

protected:
    void toFields() override;
    int fromFields() override;

private:
    std::vector<IdName> entities_;
};

}  // namespace App

namespace EVGui {

// Details of a deleted mount path, kept as a task's metadata.
class DeletedMPDetails : public XBMessageBase {
public:
    DeletedMPDetails() : XBMessageBase(13, 1097) {}
};

}  // namespace EVGui

namespace MediaManager {

// Hardware description of a scale-out storage node; the library only moves it between the
// database and the caller.
class WSPlatformHwInfo : public XBMessageBase {
public:
    WSPlatformHwInfo() : XBMessageBase(30, 1200) {}
};

}  // namespace MediaManager
