#include "Platform/DB/Format/DBsprintf.h"

#include <climits>
#include <cstring>
#include <string>

#include "Platform/DB/Format/SqlFormat.h"

namespace {

// The thread's formatting room, kept from one call to the next; a big text's room is let go
// when the call is done.
class FormatRoom {
public:
    FormatRoom() : text_(room()) { text_.clear(); }
    ~FormatRoom() {
        if (text_.capacity() > kKept) std::string().swap(text_);
    }
    FormatRoom(const FormatRoom&) = delete;
    FormatRoom& operator=(const FormatRoom&) = delete;
    std::string& text() { return text_; }

private:
    static constexpr std::size_t kKept = 64 * 1024;
    static std::string& room() {
        thread_local std::string text;
        return text;
    }
    std::string& text_;
};

}  // namespace

int DBsprintf(char* buffer, unsigned long capacity, const char* format, va_list args) {
    FormatRoom room;
    std::string& text = room.text();
    mmdb::db::appendSql(text, format, args);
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
    FormatRoom room;
    std::string& text = room.text();
    mmdb::db::appendSql(text, format, args);
    return text.size() <= static_cast<std::size_t>(INT_MAX) ? static_cast<int>(text.size()) : INT_MAX;
}
