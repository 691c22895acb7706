#pragma once

// A fresh database with data movers, a library with its master pool, drive pools, spare pools,
// storage policies with copies and their data paths, added the way the services would, and the
// data-access objects of the pools on one logger.

#include <string>
#include <vector>

#include "Db/Tbl/MMDataPath.h"
#include "MediaManager/DBInterface/MMDataPathDB.h"
#include "MediaManager/DBInterface/MMDrivePoolDB.h"
#include "MediaManager/DBInterface/MMMasterPoolDB.h"
#include "Platform/Events/EventSink.h"
#include "tests/support/MiscFixture.h"

namespace mmdb::test {

class PoolFixture : public MiscFixture {
protected:
    // Client 1 is the installation's own client; the clients of a test start at 2.
    void SetUp() override;

    void sql(const std::string& text);
    long long scalar(const std::string& text);

    // A client that is a data mover (MMHost row), on line unless told otherwise.
    int addHost(const std::string& name, int softState = 1, int enabled = 1);
    int addLibrary(const std::string& alias);
    int addMasterPool(int libraryId, const std::string& name = "MP", int totalDrives = 0);
    int addDrivePool(int masterPoolId, int hostClientId, const std::string& name = "DP", int type = 0,
                     int softState = 1, int enabled = 1);
    int addSpareGroup(int libraryId, const std::string& name);
    // Gives the master pool a drive of a type with a default media type and a recording format,
    // so that media groups can move to its drive pools.
    void equipMasterPool(int masterPoolId);
    // A storage policy and a copy of it; the first copy of a policy is its default copy.
    int addPolicy(const std::string& name);
    int addCopy(int policyId, const std::string& name);
    int addPath(int copyId, int drivePoolId, int hostClientId, int flag, int spareGroupId = 0, int priority = 0);
    // A link of a sub-client's component and data type to a path.
    void addLink(int componentNameId, int dataType, int dataPathId, int precedence = 0);
    // A media group of the copy (a stream of the copy writes to it) on the pool and spare pool.
    int addMediaGroup(int copyId, int drivePoolId, int spareGroupId, int dataPathId = 0);
    // The group's DrivePoolId, SpareGroupId and DataPathId.
    std::vector<long long> groupPlace(int mediaGroupId);

    MMDataPath_t path(int dataPathId);
    bool pathExists(int dataPathId);
    int flagOf(int dataPathId);
    static std::vector<int> pathIds(const MMDataPath_t* list, int count);
    // The event's text arguments, in order.
    static std::vector<std::string> texts(const events::EventRecord& event);

    MMDataPathDB paths{logger};
    MMDrivePoolDB drivePools{logger};
    MMMasterPoolDB masterPools{logger};
};

}  // namespace mmdb::test
