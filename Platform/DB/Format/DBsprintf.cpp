#include "Platform/DB/Format/DBsprintf.h"

#include <climits>
#include <cstring>
#include <string>

#include "Platform/DB/Format/SqlFormat.h"

int DBsprintf(char* buffer, unsigned long capacity, const char* format, va_list args) {
    const std::string text = mmdb::db::formatSql(format, args);
    if (buffer == nullptr) return 0;
    if (text.size() > capacity) {
        buffer[0] = '\0';  // never leave a cut statement behind
        return 0;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return text.size() < static_cast<std::size_t>(INT_MAX) ? static_cast<int>(text.size() + 1) : INT_MAX;
}

int DBsizeof(const char* format, va_list args) {
    const std::string text = mmdb::db::formatSql(format, args);
    return text.size() <= static_cast<std::size_t>(INT_MAX) ? static_cast<int>(text.size()) : INT_MAX;
}
