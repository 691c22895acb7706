/*
 * Seeds the pool tests' database through plain SQL with the values inlined, then returns each new
 * row's id as the table's largest id, so a helper's result is the row it just added only while ids
 * grow with each insert. Text goes through q() and numbers through n(). Data paths are added
 * through the data-path object's base row insert and read back through MMDataPathDB. Rows that
 * refer to others need those added first: a library before its master pool, a master pool and host
 * before a drive pool, and a copy before its media group.
 */
#include "tests/pools/PoolFixture.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/Schema.h"
#include "tests/support/QueryRows.h"

namespace mmdb::test {

void PoolFixture::SetUp() {
    MiscFixture::SetUp();
    // If addClient returns any id other than 1, set-up fails and the test body is skipped.
    ASSERT_EQ(addClient("commcell", "commcell.lab", 16), 1);
}

// ASSERT in a helper returns only from the helper, so the failing statement is reported with its
// text and the test goes on.
void PoolFixture::sql(const std::string& text) { ASSERT_EQ(db::executeSql(text), 0) << text; }

// Reads the first column of the first row. No rows, an empty row or NULL give -1; for example, MAX
// over an empty table is NULL, so callers that cast to int get -1 rather than an id.
long long PoolFixture::scalar(const std::string& text) {
    const std::vector<db::ResultRow> rows = queryRows(text);
    if (rows.empty() || rows[0].empty() || db::isNull(rows[0][0])) return -1;
    return db::asInt(rows[0][0]);
}

namespace {
// Wraps text in single quotes and doubles each quote inside, e.g. Pool's becomes 'Pool''s', so
// names with quotes stay valid SQL.
std::string q(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}
std::string n(int value) { return std::to_string(value); }
}  // namespace

// The client's host name is its name with ".lab" added, and its id keys the MMHost row that
// carries the given switches.
int PoolFixture::addHost(const std::string& name, int softState, int enabled) {
    const int id = addClient(name, name + ".lab", 16);
    sql("INSERT INTO MMHost (ClientId, MmHostSoftState, MmHostEnabled) VALUES (" + n(id) + ", " + n(softState) +
        ", " + n(enabled) + ")");
    return id;
}

int PoolFixture::addLibrary(const std::string& alias) {
    sql("INSERT INTO MMLibrary (AliasName) VALUES (" + q(alias) + ")");
    return static_cast<int>(scalar("SELECT MAX(LibraryId) FROM MMLibrary"));
}

int PoolFixture::addMasterPool(int libraryId, const std::string& name, int totalDrives) {
    sql("INSERT INTO MMMasterPool (MasterPoolName, MasterPoolSoftState, MasterPoolEnabled, LibraryId, TotalDrives) "
        "VALUES (" + q(name) + ", 1, 1, " + n(libraryId) + ", " + n(totalDrives) + ")");
    return static_cast<int>(scalar("SELECT MAX(MasterPoolId) FROM MMMasterPool"));
}

int PoolFixture::addDrivePool(int masterPoolId, int hostClientId, const std::string& name, int type, int softState,
                              int enabled) {
    sql("INSERT INTO MMDrivePool (DrivePoolName, DrivePoolSoftState, DrivePoolEnabled, DrivePoolType, ClientId, "
        "MasterPoolId) VALUES (" + q(name) + ", " + n(softState) + ", " + n(enabled) + ", " + n(type) + ", " +
        n(hostClientId) + ", " + n(masterPoolId) + ")");
    return static_cast<int>(scalar("SELECT MAX(DrivePoolId) FROM MMDrivePool"));
}

int PoolFixture::addSpareGroup(int libraryId, const std::string& name) {
    sql("INSERT INTO MMSpareGroup (SpareGroupName, LibraryId) VALUES (" + q(name) + ", " + n(libraryId) + ")");
    return static_cast<int>(scalar("SELECT MAX(SpareGroupId) FROM MMSpareGroup"));
}

// The media type, drive type 51, recording format and their link are inserted only when missing,
// so several master pools in one test share them. Each call adds a new drive 'D' of type 51 to the
// given pool.
void PoolFixture::equipMasterPool(int masterPoolId) {
    sql("INSERT INTO MMMediaType (MediaTypeId, MediaTypeName) SELECT 1, 'Tape' "
        "WHERE NOT EXISTS (SELECT 1 FROM MMMediaType WHERE MediaTypeId = 1)");
    sql("INSERT INTO MMDriveType (DriveTypeId, DriveTypeName, DefaultMediaTypeId) SELECT 51, 'DT', 1 "
        "WHERE NOT EXISTS (SELECT 1 FROM MMDriveType WHERE DriveTypeId = 51)");
    sql("INSERT INTO MMRecordingFormats (RecordingFormatId, RecordingFormatName) SELECT 1, 'F1' "
        "WHERE NOT EXISTS (SELECT 1 FROM MMRecordingFormats WHERE RecordingFormatId = 1)");
    if (scalar("SELECT COUNT(*) FROM MMRecFmtMedTyp") == 0)
        sql("INSERT INTO MMRecFmtMedTyp (RecordingFormatId, MediaTypeId, DriveTypeId) VALUES (1, 1, 51)");
    sql("INSERT INTO MMDrive (DriveName, MasterPoolId, DriveTypeId) VALUES ('D', " + n(masterPoolId) + ", 51)");
}

// A defaultCopy of 0 means the policy has no default yet; addCopy fills it in.
int PoolFixture::addPolicy(const std::string& name) {
    sql("INSERT INTO archGroup (name, type, defaultCopy) VALUES (" + q(name) + ", 1, 0)");
    return static_cast<int>(scalar("SELECT MAX(id) FROM archGroup"));
}

int PoolFixture::addCopy(int policyId, const std::string& name) {
    sql("INSERT INTO archGroupCopy (archGroupId, name) VALUES (" + n(policyId) + ", " + q(name) + ")");
    const int id = static_cast<int>(scalar("SELECT MAX(id) FROM archGroupCopy"));
    // The AND defaultCopy = 0 condition keeps the policy's first copy as its default when later
    // copies are added.
    sql("UPDATE archGroup SET defaultCopy = " + n(id) + " WHERE id = " + n(policyId) + " AND defaultCopy = 0");
    return id;
}

int PoolFixture::addPath(int copyId, int drivePoolId, int hostClientId, int flag, int spareGroupId, int priority) {
    MMDataPath_t row;
    row.CopyId = copyId;
    row.DrivePoolId = drivePoolId;
    row.HostClientId = hostClientId;
    row.Flag = flag;
    row.SpareGroupId = spareGroupId;
    row.Priority = priority;
    MMDataPath* selector = nullptr;
    int rc = 0;
    // rc is printed on failure, and the returned id is the one the insert left in the row.
    EXPECT_EQ(paths.baseRowInsert(selector, row, rc, nullptr), 0) << rc;
    return row.DataPathId;
}

void PoolFixture::addLink(int componentNameId, int dataType, int dataPathId, int precedence) {
    sql("INSERT INTO APP_AppToDataPath (componentNameId, dataType, dataPathId, precedence, flags, backupType) "
        "VALUES (" + n(componentNameId) + ", " + n(dataType) + ", " + n(dataPathId) + ", " + n(precedence) +
        ", 0, 0)");
}

int PoolFixture::addMediaGroup(int copyId, int drivePoolId, int spareGroupId, int dataPathId) {
    // The new group id serves both as the stream number and as the stream's media group. The
    // policy id is looked up from the copy, so the copy must already exist.
    sql("INSERT INTO MMMediaGroup (MediaGroupName, DrivePoolId, SpareGroupId, DataPathId) VALUES ('MG', " +
        n(drivePoolId) + ", " + n(spareGroupId) + ", " + n(dataPathId) + ")");
    const int id = static_cast<int>(scalar("SELECT MAX(MediaGroupId) FROM MMMediaGroup"));
    sql("INSERT INTO archStream (archGroupId, archGroupCopyId, stream, mediaGroupId, flags) VALUES ((SELECT "
        "archGroupId FROM archGroupCopy WHERE id = " + n(copyId) + "), " + n(copyId) + ", " + n(id) + ", " + n(id) +
        ", 0)");
    return id;
}

std::vector<long long> PoolFixture::groupPlace(int mediaGroupId) {
    const std::vector<db::ResultRow> rows = queryRows(
        "SELECT DrivePoolId, SpareGroupId, DataPathId FROM MMMediaGroup WHERE MediaGroupId = " + n(mediaGroupId));
    // An unknown group gives an empty vector, so callers compare it against {} rather than index
    // into it.
    if (rows.empty()) return {};
    return {db::asInt(rows[0][0]), db::asInt(rows[0][1]), db::asInt(rows[0][2])};
}

MMDataPath_t PoolFixture::path(int dataPathId) {
    // Uses a reader of its own on the fixture's logger. A missing path is reported and the default
    // row is returned.
    MMDataPathDB reader(logger);
    MMDataPath_t row;
    EXPECT_EQ(reader.getInfoByDataPathId(dataPathId, row, nullptr), 0) << "no data path " << dataPathId;
    return row;
}

bool PoolFixture::pathExists(int dataPathId) {
    // A path counts as existing only when exactly one row matches.
    return scalar("SELECT COUNT(*) FROM MMDataPath WHERE DataPathId = " + n(dataPathId)) == 1;
}

int PoolFixture::flagOf(int dataPathId) { return path(dataPathId).Flag; }

std::vector<int> PoolFixture::pathIds(const MMDataPath_t* list, int count) {
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) ids.push_back(list[i].DataPathId);
    return ids;
}

std::vector<std::string> PoolFixture::texts(const events::EventRecord& event) {
    std::vector<std::string> out;
    // Each argument is cut at its first NUL byte, so a zero-padded buffer compares as its text.
    // Without a NUL the whole bytes are kept.
    for (const auto& argument : event.arguments)
        out.push_back(argument.bytes.substr(0, argument.bytes.find('\0')));
    return out;
}

}  // namespace mmdb::test
