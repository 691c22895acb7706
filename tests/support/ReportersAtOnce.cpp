/*
 * Starts reporters on separate threads and counts every failed report and transaction step in one
 * atomic. reportAtOnce holds each thread at a spin barrier until all have started.
 */
#include "tests/support/ReportersAtOnce.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Platform/DB/DBtran.h"

namespace mmdb::test {

int reportAtOnce(int count, const std::function<int()>& report) {
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> reporters;
    for (int i = 0; i < count; ++i)
        reporters.emplace_back([&, inTransaction = i % 2 == 0] {
            ++ready;
            while (ready < count) std::this_thread::yield();
            if (!inTransaction) {
                if (report() != 0) ++failures;
                return;
            }
            DBtran tran(false);
            // A failed start is counted, but the report and commit still run.
            if (tran.startTran() != 0) ++failures;
            if (report() != 0) ++failures;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (tran.commitTran() != 0) ++failures;
        });
    for (std::thread& reporter : reporters) reporter.join();
    return failures;
}

int reportWhileAnotherRollsBack(const std::function<int()>& report) {
    std::atomic<bool> reported{false};
    std::atomic<int> failures{0};
    std::thread rollingBack([&] {
        DBtran tran(false);
        if (tran.startTran() != 0) ++failures;
        if (report() != 0) ++failures;
        reported = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (tran.rollbackTran() != 0) ++failures;
    });
    while (!reported) std::this_thread::yield();
    if (report() != 0) ++failures;
    rollingBack.join();
    return failures;
}

}  // namespace mmdb::test
