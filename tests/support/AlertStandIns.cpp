/*
 * Replaces the alert procedures with test doubles for the life of an AlertStandIns. The
 * constructor first saves the current body of all five procedures in replaced_. It then registers
 * four doubles that answer the rows queued in the shared State, and a fifth that forwards to the
 * saved body. Every double appends its call inputs to State, and the destructor re-registers each
 * saved body. The lambdas hold state_ by shared_ptr, so State stays alive for as long as the
 * registry keeps a double.
 */
#include "tests/support/AlertStandIns.h"

#include <cstdint>

namespace mmdb::test {
namespace {

constexpr const char* kKQ = "MMS2GetKQAlerts";
constexpr const char* kAuxCopy = "archAuxCopyFallenBehindAlert";
constexpr const char* kBackupCopy = "ArchBackupCopyFallenBehindAlert";
constexpr const char* kContentIndex = "archContentIndexFallenBehindAlert";
constexpr const char* kMountPathName = "MMS2getMountPathNameGUI";

// Wraps every number as a 64-bit SqlValue, so int and long long fields fill their columns with one
// value type.
db::SqlValue n(long long value) { return std::int64_t{value}; }

}  // namespace

AlertStandIns::AlertStandIns() {
    // Saving happens before any registration, so the destructor puts back the bodies that stood
    // before this object, not the doubles.
    for (const char* name : {kKQ, kAuxCopy, kBackupCopy, kContentIndex, kMountPathName})
        replaced_.emplace_back(name, db::registeredProcedure(name));
    for (const char* name : {kKQ, kAuxCopy, kBackupCopy, kContentIndex}) {
        // operator[] creates an empty row list, so a procedure that was given no rows answers an
        // empty result.
        state_->rows[name];
        db::registerProcedure(name, [state = state_, name = std::string(name)](db::ProcedureCall& call) {
            state->inputs[name].push_back(call.inputs());
            db::ProcedureResult result;
            // The rows are copied, not taken, so each call answers every row added so far, in the
            // order added.
            result.rows = state->rows[name];
            return result;
        });
    }
    // The mount path names come from the shipped procedure; the double only watches its calls.
    db::ProcedureBody shipped = db::registeredProcedure(kMountPathName);
    db::registerProcedure(kMountPathName, [state = state_, shipped](db::ProcedureCall& call) {
        state->inputs[kMountPathName].push_back(call.inputs());
        return shipped(call);
    });
}

AlertStandIns::~AlertStandIns() {
    for (auto& [name, body] : replaced_) db::registerProcedure(name, body);
}

void AlertStandIns::addKQRow(const KQRow& r) {
    // One result row whose values follow the struct's field order.
    state_->rows[kKQ].push_back({n(r.action), r.initiator, n(r.actionId), n(r.mediaId), r.source, r.transit,
                                 r.destination, r.current, n(r.containerId), n(r.policyId), r.policyName});
}

void AlertStandIns::addAuxCopyRow(const AuxCopyRow& r) {
    state_->rows[kAuxCopy].push_back({n(r.policyId), r.policyName, n(r.copyId), r.copyName, n(r.bytesNotCopied),
                                      n(r.mediaNotCopied), n(r.jobsNotCopied), n(r.oldestJobEndTime),
                                      n(r.hoursForCopy), n(r.subClients), n(r.alertReason), n(r.onlyEvent)});
}

void AlertStandIns::addBackupCopyRow(const BackupCopyRow& r) {
    state_->rows[kBackupCopy].push_back({n(r.policyId), r.policyName, n(r.copyId), r.copyName, n(r.jobsToBeCopied)});
}

void AlertStandIns::addContentIndexRow(const ContentIndexRow& r) {
    state_->rows[kContentIndex].push_back(
        {n(r.policyId), r.policyName, n(r.bytesNotIndexed), n(r.jobsNotIndexed), n(r.oldestJobEndTime)});
}

std::vector<std::vector<db::SqlValue>> AlertStandIns::inputs(const std::string& procedure) const {
    const auto found = state_->inputs.find(procedure);
    // A procedure that was never called gives an empty list; otherwise a copy of the recorded
    // inputs.
    return found == state_->inputs.end() ? std::vector<std::vector<db::SqlValue>>{} : found->second;
}

}  // namespace mmdb::test
