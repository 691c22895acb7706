/*
 * Keeps the process-wide lists of injected failures and watched statements under one mutex.
 * seamArmed stays true while either is in use, so the inline checks in the header take no lock
 * otherwise. injectedArmed() walks the injections in the order they were added: each matching one
 * that still lets statements pass uses up one pass, and the first with failures left answers its
 * code.
 */
#include "Platform/DB/FailureSeam.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <strings.h>

namespace mmdb::db {
namespace {

struct Injection {
    std::string object;
    int returnCode;
    FailurePlan plan;
};

std::mutex mutex;
std::vector<Injection> injections;
std::vector<WatchedStatement> watched;
bool watching = false;

// Called with the lock held, after injections or watching changed.
void updateArmed() { seamArmed.store(watching || !injections.empty(), std::memory_order_release); }

}  // namespace

// A release store, paired with the acquire loads in the header's inline checks.
std::atomic<bool> seamArmed{false};

void injectFailure(std::string_view object, int returnCode, FailurePlan plan) {
    std::lock_guard lock(mutex);
    injections.push_back({std::string(object), returnCode, plan});
    updateArmed();
}

void clearInjectedFailures() {
    std::lock_guard lock(mutex);
    injections.clear();
    watched.clear();
    watching = false;
    updateArmed();
}

void watchStatements(bool on) {
    std::lock_guard lock(mutex);
    // Turning watching on or off drops the earlier record.
    watched.clear();
    watching = on;
    updateArmed();
}

std::vector<WatchedStatement> watchedStatements() {
    std::lock_guard lock(mutex);
    return watched;
}

void noteArmed(std::string_view object, Op operation, unsigned isolation) {
    std::lock_guard lock(mutex);
    if (watching) watched.push_back({std::string(object), operation, isolation});
}

int injectedArmed(std::string_view object, Op operation) {
    std::lock_guard lock(mutex);
    for (Injection& injection : injections) {
        // `operations` is a bit mask; Op::Any matches every operation.
        if ((static_cast<unsigned>(injection.plan.operations) & static_cast<unsigned>(operation)) == 0) continue;
        // Object names compare without regard to case, and only when their lengths are equal.
        if (injection.object.size() != object.size() ||
            ::strncasecmp(injection.object.data(), object.data(), object.size()) != 0)
            continue;
        // With passFirst 2 and failCount 1, the third matching statement fails and the fourth and
        // later pass.
        if (injection.plan.passFirst > 0) {
            --injection.plan.passFirst;
            continue;
        }
        // A spent injection stays in the list but answers nothing.
        if (injection.plan.failCount <= 0) continue;
        --injection.plan.failCount;
        return injection.returnCode;
    }
    return 0;
}

}  // namespace mmdb::db
