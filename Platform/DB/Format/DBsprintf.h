#pragma once

// The table layer's buffer entries of the SQL formatter (see SqlFormat.h for the
// conversions and the quoting rule).
//
//     char where[4096];
//     if (DBsprintf(where, sizeof where - 1, format, args) == 0) { /* too long: size it */ }
//
// `capacity` is the number of characters the buffer holds besides its terminator: the
// buffer has capacity + 1 bytes (callers pass 4,095 for a 4,096-byte buffer).

#include <cstdarg>

// Formats into `buffer`. Answers the number of bytes written including the terminator
// (so never 0 for a text that fits, even an empty one), or 0 when the text is longer than
// `capacity` or `buffer` is null; the buffer then holds an empty text, never a cut one.
// Reads the arguments from its own copy of `args`.
int DBsprintf(char* buffer, unsigned long capacity, const char* format, va_list args);

// The length of the text DBsprintf would write, without the terminator.
int DBsizeof(const char* format, va_list args);
