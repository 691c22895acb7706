#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/DB/StandIns.h"

namespace mmdb::test {

// A test double for the procedures the alert senders read, in force while the object lives (the
// shipped stand-ins come back afterwards). The off-site tracking and fallen-behind procedures
// answer the rows a test added, in the order added (the senders group and clear by that order);
// MMS2getMountPathNameGUI stays the shipped one. Each records the inputs of its calls.
//
//   AlertStandIns standIns;
//   standIns.addKQRow({.action = 3, .initiator = "admin", .actionId = 9, .mediaId = 5});
//   alerts.SendKQAlerts();
//   EXPECT_EQ(standIns.inputs("MMS2GetKQAlerts"), (std::vector<std::vector<db::SqlValue>>{{std::int64_t{2}}}));
class AlertStandIns {
public:
    struct KQRow {
        int action = 0;
        std::string initiator;
        int actionId = 0;
        int mediaId = 0;
        std::string source, transit, destination, current;
        int containerId = 0;
        int policyId = 0;
        std::string policyName;
    };
    struct AuxCopyRow {
        int policyId = 0;
        std::string policyName;
        int copyId = 0;
        std::string copyName;
        long long bytesNotCopied = 0;
        int mediaNotCopied = 0;
        int jobsNotCopied = 0;
        int oldestJobEndTime = 0;
        int hoursForCopy = 0;
        int subClients = 0;
        int alertReason = 0;
        int onlyEvent = 0;
    };
    struct BackupCopyRow {
        int policyId = 0;
        std::string policyName;
        int copyId = 0;
        std::string copyName;
        int jobsToBeCopied = 0;
    };
    struct ContentIndexRow {
        int policyId = 0;
        std::string policyName;
        long long bytesNotIndexed = 0;
        int jobsNotIndexed = 0;
        int oldestJobEndTime = 0;
    };

    AlertStandIns();
    ~AlertStandIns();
    AlertStandIns(const AlertStandIns&) = delete;
    AlertStandIns& operator=(const AlertStandIns&) = delete;

    void addKQRow(const KQRow& row);
    void addAuxCopyRow(const AuxCopyRow& row);
    void addBackupCopyRow(const BackupCopyRow& row);
    void addContentIndexRow(const ContentIndexRow& row);

    // The inputs of every call of the procedure (database name), in call order.
    std::vector<std::vector<db::SqlValue>> inputs(const std::string& procedure) const;

private:
    struct State {
        std::map<std::string, std::vector<db::ResultRow>> rows;
        std::map<std::string, std::vector<std::vector<db::SqlValue>>> inputs;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::vector<std::pair<std::string, db::ProcedureBody>> replaced_;
};

}  // namespace mmdb::test
