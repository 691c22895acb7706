// Control hosts: credentials resolved on every read, the vendor look-up, the flag rule and the
// read-and-update frame, text look-ups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MediaManager/DBInterface/SMControlHostDB.h"
#include "Platform/AppManager/CredentialMgrHelper.h"
#include "Platform/DB/DBtran.h"
#include "tests/snapshots/SnapshotFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Adds a host helper and the object under test to the snapshot fixture, which supplies the logger,
// credentials, SQL helpers and n.
class ControlHosts : public SnapshotFixture {
protected:
    // Host name copies the engine name, and every host stores "stored-user"/"stored-secret", so
    // tests can tell resolved credentials from the row's own. addControlHost reports the new id
    // both in id and in row.ControlHostId.
    int addHost(const char* engineName, const char* vendorName, int credentialId = 0, int flags = 0,
                const char* uniqueId = "") {
        SMControlHost_t row;
        std::strcpy(row.SnapShotEngineName, engineName);
        std::strcpy(row.SnapVendorName, vendorName);
        std::strcpy(row.SMHostName, engineName);
        std::strcpy(row.UniqueIdentifier, uniqueId);
        std::strcpy(row.SMHostUserName, "stored-user");
        std::strcpy(row.SMHostPassword, "stored-secret");
        row.CredentialId = credentialId;
        row.SMHostFlags = flags;
        int id = 0;
        EXPECT_EQ(hosts.addControlHost(row, id, nullptr), 0);
        EXPECT_EQ(id, row.ControlHostId);
        return id;
    }
    std::vector<int> ids(SMControlHost_t*& list, int count) {
        return listed(hosts, list, count, &SMControlHost_t::ControlHostId);
    }
    // A null name is passed through unchanged, and the message prints "(null)" because streaming a
    // null char pointer is undefined.
    std::vector<int> byVendor(const char* name) {
        SMControlHost_t* list = nullptr;
        int count = 0;
        EXPECT_EQ(hosts.getListBySnapEngineVendorName(name, list, count, nullptr), 0) << (name ? name : "(null)");
        return ids(list, count);
    }

    SMControlHostDB hosts{logger};
};

// Credential ids 0 and -1 mean no association. A readable association replaces user and password
// in what is read, while the table keeps the stored pair.
TEST_F(ControlHosts, ReadsCarryTheAssociationsCredentialsWhileTheRowKeepsItsOwn) {
    const int assoc = addCredential("vault-user", "vault-secret");
    const struct {
        int credentialId;
        bool resolves;
    } cases[] = {{0, false}, {-1, false}, {assoc, true}};
    for (const auto& c : cases) {
        const int id = addHost("engine", "vendor", c.credentialId);
        SMControlHost_t row;
        ASSERT_EQ(hosts.getInfo(id, row, nullptr), 0) << c.credentialId;
        EXPECT_STREQ(row.SMHostUserName, c.resolves ? "vault-user" : "stored-user");
        EXPECT_STREQ(row.SMHostPassword, c.resolves ? "vault-secret" : "stored-secret");

        SMControlHost_t* list = nullptr;
        int count = 0;
        ASSERT_EQ(hosts.getListBySnapEngineId(0, list, count, nullptr), 0);
        // The last entry is taken to be the host just added, so the list is expected in insertion
        // order.
        EXPECT_STREQ(list[count - 1].SMHostPassword, c.resolves ? "vault-secret" : "stored-secret");
        hosts.DeleteList(list, __FILE__, __LINE__);
    }
    // A single distinct pair shows that no read wrote the resolved credentials back into the
    // table.
    EXPECT_EQ(rowText(queryRows("SELECT DISTINCT SMHostUserName, SMHostPassword FROM SMControlHost")[0]),
              "stored-user,stored-secret");
}

TEST_F(ControlHosts, AnUnreadableAssociationAnswersMinusOneWithTheStoredValuesAndNoStatus) {
    const int assoc = addCredential("vault-user", "vault-secret");
    const int missing = addHost("engine", "vendor", assoc + 100);
    const int readable = addHost("engine", "vendor", assoc);
    SMControlHost_t row;
    // A missing association still fills the record with the stored values; -1 is the only sign,
    // with no error code or flag set.
    EXPECT_EQ(hosts.getInfo(missing, row, nullptr), -1);
    EXPECT_EQ(row.ControlHostId, missing);
    EXPECT_STREQ(row.SMHostPassword, "stored-secret");
    EXPECT_EQ(hosts.getErrorCode(), 0);
    EXPECT_FALSE(hosts.getErrorFlag());

    // The injected failure hits the next read of APP_Credentials only, so the read after it
    // resolves normally.
    db::injectFailure("APP_Credentials", 1105);
    EXPECT_EQ(hosts.getInfo(readable, row, nullptr), -1);
    EXPECT_STREQ(row.SMHostPassword, "stored-secret");
    EXPECT_EQ(hosts.getErrorCode(), 0);
    ASSERT_EQ(hosts.getInfo(readable, row, nullptr), 0);
    EXPECT_STREQ(row.SMHostPassword, "vault-secret");
}

// The third host's association does not exist, so resolving stops there: hosts 0 and 1 are
// resolved, and hosts 2 to 4 keep stored values even where readable. The call still answers -1
// with all five records.
TEST_F(ControlHosts, AListStopsResolvingAtTheFirstUnreadableAssociationAndKeepsItsRecords) {
    std::vector<int> assocs;
    for (int i = 0; i < 5; ++i) assocs.push_back(addCredential("user" + n(i), "secret" + n(i)));
    for (int i = 0; i < 5; ++i) addHost("engine", "vendor", i == 2 ? assocs[4] + 50 : assocs[i]);
    SMControlHost_t* list = nullptr;
    int count = 0;
    EXPECT_EQ(hosts.getList(list, count, nullptr), -1);
    ASSERT_EQ(count, 5);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(list[i].SMHostUserName, i < 2 ? ("user" + n(i)).c_str() : "stored-user") << i;
    hosts.DeleteList(list, __FILE__, __LINE__);
    // DeleteList also sets the caller's pointer to null.
    EXPECT_EQ(list, nullptr);
}

// Adding stores the given password without resolving the association, and checks login field
// lengths before writing.
TEST_F(ControlHosts, AddingNeverResolvesAndChecksTheLoginLengths) {
    const int assoc = addCredential("vault-user", "vault-secret");
    SMControlHost_t row;
    row.CredentialId = assoc;
    std::strcpy(row.SMHostPassword, "given");
    // 4096 characters plus the terminator fill the IP field and are accepted.
    std::memset(row.SMHostIP, '1', 4096);
    row.SMHostIP[4096] = '\0';
    int id = -3;
    ASSERT_EQ(hosts.addControlHost(row, id, nullptr), 0);
    EXPECT_EQ(id, row.ControlHostId);
    EXPECT_GT(id, 0);
    EXPECT_STREQ(row.SMHostPassword, "given");

    const int before = id;
    // 8193 bytes with no terminator cannot be a stored text, so the add is refused with the
    // too-long status.
    std::memset(row.SMHostPassword, 'p', 8193);  // no terminator within the field
    EXPECT_EQ(hosts.addControlHost(row, id, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    row.SMHostPassword[8192] = '\0';
    // This time the IP field has no terminator. A failed add leaves id at the last successful
    // value.
    row.SMHostIP[4096] = '1';
    EXPECT_EQ(hosts.addControlHost(row, id, nullptr), -1);
    EXPECT_EQ(id, before);
}

TEST_F(ControlHosts, TheVendorLookUpFindsOldAndNewNamesInEitherColumnAndAnyCase) {
    const int hds = addHost("HDS", "x");
    const int vantara = addHost("y", "hitachi VANTARA");
    const int lowerHds = addHost("z", "hds");
    const int native = addHost("Native Snap", "w");
    const int nativeOld = addHost("v", "NATIVESNAP");
    const int quoted = addHost("O'Brien 100%", "u");
    const std::vector<int> all = {hds, vantara, lowerHds, native, nativeOld, quoted};
    // The look-up matches the name in either the engine or the vendor column, ignoring case. An
    // old vendor name also finds hosts stored under its new name, but the new name finds only
    // itself. Quotes and percent signs match literally, and null or empty returns every host.
    const struct {
        const char* name;
        std::vector<int> ids;
    } cases[] = {
        {"HDS", {hds, vantara, lowerHds}},
        {"Hitachi Vantara", {vantara}},
        {"hds", {hds, lowerHds}},
        {"NativeSnap", {native, nativeOld}},
        {"O'Brien 100%", {quoted}},
        {nullptr, all},
        {"", all},
    };
    for (const auto& c : cases) EXPECT_EQ(byVendor(c.name), c.ids) << (c.name ? c.name : "(null)");
}

// Selected hosts have an empty unique id, the one vendor name in either column in any case, and
// flag bit 1 clear: flags 2 pass, flags 1 do not.
TEST_F(ControlHosts, HostsWithoutAUniqueIdAreTheNetAppOnesWithoutFlag1) {
    const int listedByEngine = addHost("NETAPP", "x", 0, 0);
    const int listedByVendor = addHost("y", "netapp", 0, 2);
    addHost("NetApp", "x", 0, 1);
    addHost("NetApp", "x", 0, 0, "unique");
    addHost("Other", "x", 0, 0);
    SMControlHost_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(hosts.getInfoWithoutUniqueId(list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{listedByEngine, listedByVendor}));
}

// A given value of 4 or more is stored ORed with the old value's two low bits: 8|2 = 10, 5|3 = 7,
// 4|1 = 5. Smaller values, including -1, replace the flags outright.
TEST_F(ControlHosts, FlagsOfFourOrMoreKeepTheTwoLowOldBits) {
    const struct {
        int old, given, stored;
    } cases[] = {{2, 8, 10}, {3, 5, 7}, {1, 4, 5}, {12, 3, 3}, {7, -1, -1}};
    for (const auto& c : cases) {
        const int id = addHost("e", "v", 0, c.old);
        ASSERT_EQ(hosts.updateHostFlags(id, c.given, nullptr), 0);
        SMControlHost_t row;
        ASSERT_EQ(hosts.getInfo(id, row, nullptr), 0);
        EXPECT_EQ(row.SMHostFlags, c.stored) << c.old << ", " << c.given;
    }
}

// Each update reads the row first. A failed read, update or commit returns -1 with its own status
// and leaves the row as it was.
TEST_F(ControlHosts, ReadAndUpdateWritesNothingWhenTheReadOrTheUpdateFails) {
    const int assoc = addCredential("vault-user", "vault-secret");
    // The association id points past any existing credential, so the read before the update fails.
    const int id = addHost("e", "v", assoc + 7, 1);  // its association cannot be read
    EXPECT_EQ(hosts.updateCredentialAssocId(id, assoc, nullptr), -1);
    // id + 1 was never added, so the read finds no row.
    EXPECT_EQ(hosts.updateHostFlags(id + 1, 8, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    const int plain = addHost("e", "v", 0, 1);
    // Each injected failure hits one matching operation only, which is why the same updates
    // succeed further down.
    db::injectFailure("SMControlHost", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(hosts.updateClientId(plain, 9, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(hosts.updateHostFlags(plain, 8, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_COMMIT_FAILED);
    // The stored credential id, flags and client id are unchanged after all four failures.
    EXPECT_EQ(rowText(queryRows("SELECT CredentialId, SMHostFlags, ClientId FROM SMControlHost WHERE ControlHostId = " +
                                n(id))[0]),
              n(assoc + 7) + ",1,0");
    EXPECT_EQ(rowText(queryRows("SELECT SMHostFlags, ClientId FROM SMControlHost WHERE ControlHostId = " +
                                n(plain))[0]),
              "1,0");

    // After a successful association update, reads resolve through the new association.
    ASSERT_EQ(hosts.updateCredentialAssocId(plain, assoc, nullptr), 0);
    ASSERT_EQ(hosts.updateClientId(plain, 9, nullptr), 0);
    SMControlHost_t row;
    ASSERT_EQ(hosts.getInfo(plain, row, nullptr), 0);
    EXPECT_EQ(row.ClientId, 9);
    EXPECT_STREQ(row.SMHostUserName, "vault-user");
}

// Quotes, percent signs and 4096-character values reach the database as data. A null argument is
// refused before any statement runs.
TEST_F(ControlHosts, TextLookUpsFindQuotesPercentsAndLongValuesAndRefuseNull) {
    SMControlHost_t row;
    std::string arrayId(4096, 'a');
    arrayId.replace(0, 6, "it's%d");
    const std::string uniqueId(4096, 'u');
    std::strcpy(row.SMArrayId, arrayId.c_str());
    std::strcpy(row.UniqueIdentifier, uniqueId.c_str());
    std::strcpy(row.SMHostName, "host 'one' 5%");
    int id = 0;
    ASSERT_EQ(hosts.addControlHost(row, id, nullptr), 0);
    // The doubled quotes store the client name as client 'q', which getInfoByClientName must find.
    sql("INSERT INTO APP_Client (id, name) VALUES (77, 'client ''q''')");
    ASSERT_EQ(hosts.setIntValueForField(id, "ClientId", 77, nullptr), 0);

    SMControlHost_t read;
    ASSERT_EQ(hosts.getInfoByArrayIdAndUniqueId(arrayId.c_str(), uniqueId.c_str(), read, nullptr), 0);
    EXPECT_EQ(read.ControlHostId, id);
    ASSERT_EQ(hosts.getInfoByArrayId(arrayId.c_str(), read, nullptr), 0);
    ASSERT_EQ(hosts.getInfoByHostName("host 'one' 5%", read, nullptr), 0);
    ASSERT_EQ(hosts.getInfoByClientName("client 'q'", read, nullptr), 0);
    ASSERT_EQ(hosts.getInfoByClientId(77, read, nullptr), 0);
    EXPECT_EQ(hosts.getInfoByHostName("host", read, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // Watching statements shows that none of the null-argument calls reached the database.
    db::watchStatements(true);
    EXPECT_EQ(hosts.getInfoByHostName(nullptr, read, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(hosts.getInfoByArrayId(nullptr, read, nullptr), -1);
    EXPECT_EQ(hosts.getInfoByClientName(nullptr, read, nullptr), -1);
    EXPECT_EQ(hosts.getInfoByArrayIdAndUniqueId(arrayId.c_str(), nullptr, read, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_TRUE(db::watchedStatements().empty());

    ASSERT_EQ(hosts.removeControlHost(id, nullptr), 0);
    // Removing an id that is already gone still answers 0; only getDBError (100) differs.
    EXPECT_EQ(hosts.removeControlHost(id, nullptr), 0);
    EXPECT_EQ(hosts.getDBError(), 100);
}

// The map holds only old names as exact-case keys. The case-insensitive vendor look-up therefore
// does its folding outside the map.
TEST(VendorNames, TheMapHoldsTheOldNamesOnly) {
    EXPECT_EQ(SMControlHostDB::m_oldVendorToNewVendor.size(), 23u);
    EXPECT_EQ(SMControlHostDB::m_oldVendorToNewVendor.at("Kaminario"), "Silk");
    EXPECT_EQ(SMControlHostDB::m_oldVendorToNewVendor.count("Hitachi Vantara"), 0u);
    EXPECT_EQ(SMControlHostDB::m_oldVendorToNewVendor.count("hds"), 0u);
}

TEST_F(SnapshotFixture, TheCredentialManagerDeletesOnlyTheEntitysAssociation) {
    sql("INSERT INTO APP_CredentialAssoc (id, credentialId, entityId, entityType) VALUES (5, 1, 60, 186)");
    CredentialMgrHelper helper;
    // Association id, entity id and entity type must all match; a mismatch in either answers 100
    // and deletes nothing.
    EXPECT_EQ(helper.deleteAssocIdForEntity(5, 61, 186, nullptr), 100);
    EXPECT_EQ(helper.deleteAssocIdForEntity(5, 60, 185, nullptr), 100);
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    // Given a transaction, the delete joins it, so the rollback below restores the row.
    EXPECT_EQ(helper.deleteAssocIdForEntity(5, 60, 186, &tran), 0);
    tran.rollbackTran();
    EXPECT_EQ(queryRows("SELECT id FROM APP_CredentialAssoc").size(), 1u);
    EXPECT_EQ(helper.deleteAssocIdForEntity(5, 60, 186, nullptr), 0);
    EXPECT_TRUE(queryRows("SELECT id FROM APP_CredentialAssoc").empty());
    // The message set by the earlier mismatches stays after the later successful delete.
    EXPECT_STREQ(helper.getErrorString(), "no such credential association of the entity");
}

}  // namespace
}  // namespace mmdb::test
