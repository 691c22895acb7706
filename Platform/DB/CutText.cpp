#include "Platform/DB/CutText.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace mmdb::db {
namespace {

// Few buffers are cut at a time; a short list per thread is all it takes.
thread_local std::vector<std::pair<const char*, std::string>> cutBuffers;

}  // namespace

void markCutText(const char* buffer) {
    clearCutText(buffer);
    cutBuffers.emplace_back(buffer, buffer);
}

void clearCutText(const char* buffer) {
    std::erase_if(cutBuffers, [buffer](const auto& entry) { return entry.first == buffer; });
}

bool isCutText(const char* text) {
    if (text == nullptr || cutBuffers.empty()) return false;
    return std::any_of(cutBuffers.begin(), cutBuffers.end(),
                       [text](const auto& entry) { return entry.first == text && entry.second == text; });
}

}  // namespace mmdb::db
