#include "Platform/DB/CutText.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace mmdb::db {
namespace {

// Marks held by all threads: while there are none (nearly always), no thread's list is looked at.
std::atomic<long> marks{0};

// Few buffers are cut at a time; a short list per thread is all it takes.
struct CutBuffers : std::vector<std::pair<const char*, std::string>> {
    ~CutBuffers() { marks.fetch_sub(static_cast<long>(size()), std::memory_order_relaxed); }
};
thread_local CutBuffers cutBuffers;

}  // namespace

void markCutText(const char* buffer) {
    clearCutText(buffer);
    cutBuffers.emplace_back(buffer, buffer);
    marks.fetch_add(1, std::memory_order_relaxed);
}

void clearCutText(const char* buffer) {
    if (marks.load(std::memory_order_relaxed) == 0) return;
    const auto cleared = std::erase_if(cutBuffers, [buffer](const auto& entry) { return entry.first == buffer; });
    if (cleared != 0) marks.fetch_sub(static_cast<long>(cleared), std::memory_order_relaxed);
}

bool isCutText(const char* text) {
    if (text == nullptr || marks.load(std::memory_order_relaxed) == 0 || cutBuffers.empty()) return false;
    return std::any_of(cutBuffers.begin(), cutBuffers.end(),
                       [text](const auto& entry) { return entry.first == text && entry.second == text; });
}

}  // namespace mmdb::db
