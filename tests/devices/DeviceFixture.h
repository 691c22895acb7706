#pragma once

// A fresh database with helpers that add devices, their controllers, mount paths linked to them,
// hosts and credential associations with plain SQL, and a controller object on the fixture's
// logger.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "MediaManager/DBInterface/MMDeviceControllerDB.h"
#include "Platform/DB/StandIns.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RowFixture.h"

namespace mmdb::test {

class DeviceTest : public RowFixture {
protected:
    static std::string n(long long value) { return std::to_string(value); }
    // A text as one SQL literal.
    static std::string q(const std::string& text) {
        std::string quoted = "'";
        for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted + "'";
    }

    // The first column of the first row of a query (-999 when there is no row).
    static long long scalar(const std::string& query) {
        const auto rows = queryRows(query);
        return rows.empty() ? -999 : db::asInt(rows[0][0]);
    }
    static std::string text(const std::string& query) {
        const auto rows = queryRows(query);
        return rows.empty() ? "<none>" : db::asText(rows[0][0]);
    }

    void addDevice(int deviceId, int enabled = 1, int broken = 0, const std::string& name = "") {
        sql("INSERT INTO MMDevice (DeviceId, AliasName, DeviceEnabled, DeviceBroken, NumRestoresLifeTime, "
            "NumBackupsLifeTime, NumMountsLifeTime, NumErrsLifeTime, MinutesUsedLifeTime, DeviceAttributes) VALUES (" +
            n(deviceId) + ", " + q(name.empty() ? "dev" + n(deviceId) : name) + ", " + n(enabled) + ", " + n(broken) +
            ", 0, 0, 0, 0, 0, 0)");
    }
    // A host's controller of a device; answers its id.
    int addController(int hostId, int deviceId, const std::string& folder = "", int accessType = 0,
                      const std::string& user = "", int useCount = 0, int assocId = 0) {
        sql("INSERT INTO MMDeviceController (ClientId, DeviceId, Folder, DeviceAccessType, UserName, UseCount, "
            "CredentialAssocId, DeviceControllerEnabled, DeviceAccessible) VALUES (" +
            n(hostId) + ", " + n(deviceId) + ", " + q(folder) + ", " + n(accessType) + ", " + q(user) + ", " +
            n(useCount) + ", " + n(assocId) + ", 1, 1)");
        return static_cast<int>(scalar("SELECT MAX(DeviceControllerId) FROM MMDeviceController"));
    }
    // A mount path (with a side and media of its own, ids 1000 + id) linked to the device.
    void addMountPath(int id, int deviceId, const std::string& name = "", int type = 0, int attribute = 0) {
        const int side = 1000 + id;
        sql("INSERT INTO MMMedia (MediaId, MediaTypeId, LibraryId) VALUES (" + n(side) + ", 10001, 1)");
        sql("INSERT INTO MMMediaSide (MediaSideId, MediaId) VALUES (" + n(side) + ", " + n(side) + ")");
        sql("INSERT INTO MMMountPath (MountPathId, MountPathName, MediaSideId, MountPathTypeId, LibraryId, Attribute) "
            "VALUES (" +
            n(id) + ", " + q(name.empty() ? "path" + n(id) : name) + ", " + n(side) + ", " + n(type) + ", 1, " +
            n(attribute) + ")");
        if (deviceId != 0)
            sql("INSERT INTO MMMountPathToStorageDevice (MountPathId, CenteraId, DeviceId) VALUES (" + n(id) + ", 0, " +
                n(deviceId) + ")");
    }
    void addClient(int id, int releaseId, int servicePack = 0) {
        sql("INSERT INTO APP_Client (id, name, releaseId) VALUES (" + n(id) + ", 'host" + n(id) + "', " + n(releaseId) +
            ")");
        sql("INSERT INTO APP_ClientServicePack (clientId, servicePack) VALUES (" + n(id) + ", " + n(servicePack) + ")");
    }
    void addAssociation(int assocId, int entityId = 0, int entityType = 0) {
        sql("INSERT INTO APP_CredentialAssoc (id, credentialId, entityId, entityType) VALUES (" + n(assocId) + ", 1, " +
            n(entityId) + ", " + n(entityType) + ")");
    }
    long long controllerColumn(int controllerId, const std::string& column) {
        return scalar("SELECT " + column + " FROM MMDeviceController WHERE DeviceControllerId = " + n(controllerId));
    }

    MMDeviceControllerDB controllers{logger};
};

// Puts a replaced stand-in back when the test ends.
class ReplacedProcedure {
public:
    ReplacedProcedure(const char* name, db::ProcedureBody body) : name_(name), saved_(db::registeredProcedure(name)) {
        db::registerProcedure(name, std::move(body));
    }
    ~ReplacedProcedure() { db::registerProcedure(name_, saved_); }
    ReplacedProcedure(const ReplacedProcedure&) = delete;
    ReplacedProcedure& operator=(const ReplacedProcedure&) = delete;

private:
    std::string name_;
    db::ProcedureBody saved_;
};

}  // namespace mmdb::test
