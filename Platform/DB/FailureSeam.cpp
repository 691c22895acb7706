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
std::atomic<bool> anyInjection{false};  // keeps the common path free of the lock
std::vector<WatchedStatement> watched;
std::atomic<bool> watching{false};

}  // namespace

void injectFailure(std::string_view object, int returnCode, FailurePlan plan) {
    std::lock_guard lock(mutex);
    injections.push_back({std::string(object), returnCode, plan});
    anyInjection.store(true, std::memory_order_release);
}

void clearInjectedFailures() {
    std::lock_guard lock(mutex);
    injections.clear();
    anyInjection.store(false, std::memory_order_release);
    watched.clear();
    watching.store(false, std::memory_order_release);
}

void watchStatements(bool on) {
    std::lock_guard lock(mutex);
    watched.clear();
    watching.store(on, std::memory_order_release);
}

std::vector<WatchedStatement> watchedStatements() {
    std::lock_guard lock(mutex);
    return watched;
}

void noteStatement(std::string_view object, Op operation, unsigned isolation) {
    if (!watching.load(std::memory_order_acquire)) return;
    std::lock_guard lock(mutex);
    watched.push_back({std::string(object), operation, isolation});
}

int injectedFailure(std::string_view object, Op operation) {
    if (!anyInjection.load(std::memory_order_acquire)) return 0;
    std::lock_guard lock(mutex);
    for (Injection& injection : injections) {
        if ((static_cast<unsigned>(injection.plan.operations) & static_cast<unsigned>(operation)) == 0) continue;
        if (injection.object.size() != object.size() ||
            ::strncasecmp(injection.object.data(), object.data(), object.size()) != 0)
            continue;
        if (injection.plan.passFirst > 0) {
            --injection.plan.passFirst;
            continue;
        }
        if (injection.plan.failCount <= 0) continue;
        --injection.plan.failCount;
        return injection.returnCode;
    }
    return 0;
}

}  // namespace mmdb::db
