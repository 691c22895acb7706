#pragma once

#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/Log/MMDebug.h"

namespace mmdb::test {

// The data-access base with its protected members open to the tests.
class TestBase : public MMBaseDB {
public:
    explicit TestBase(MMDebug& logger) { initBase(logger, "TestBaseDB"); }
};

}  // namespace mmdb::test
