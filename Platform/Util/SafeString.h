#pragma once

// Bounded text copies used by the row records and the data-access code. Every copy keeps at
// most size - 1 bytes and always terminates the destination (when size > 0).

#include <cstddef>
#include <string>

// Copies at most min(count, size - 1) bytes of src into dst and terminates it.
// A null src copies an empty text. Answers 0, or 22 (EINVAL) when dst is null or size is 0.
int strncpy_s(char* dst, std::size_t size, const char* src, std::size_t count);

// Copies src into dst, keeping at most size - 1 bytes. Answers as strncpy_s.
int strcpy_s(char* dst, std::size_t size, const char* src);

// The row records' bounded copy: at most size - 1 bytes of src, always terminated.
char* zkstrcpy(char* dst, const char* src, std::size_t size);

// Case-insensitive comparison of two texts (as strcasecmp).
int _stricmp(const char* a, const char* b);

namespace mmdb {

// Length of the longest prefix of the first `limit` bytes of text that does not end inside a
// UTF-8 sequence. Used to cut Unicode texts without splitting a character.
std::size_t utf8PrefixLength(const char* text, std::size_t limit);

// As zkstrcpy, for UTF-8 texts: never cuts a character in two.
char* utf8BoundedCopy(char* dst, const char* src, std::size_t size);

// Appends the UTF-8 form of one code point (which the caller has checked is a valid one).
void appendUtf8(std::string& out, char32_t code);

// The text, or an empty one for a null pointer.
inline std::string textOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace mmdb
