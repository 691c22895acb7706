#pragma once

// The exported catalogue of media-management error codes: for each code its symbolic key
// ("EV_E_MM_...") and its English message. Programs that link the library read the tables
// directly; the library itself reads them only to answer status texts (MMS2BaseError).
//
//   const MmEvErrorEntry& e = MmEvErrorsEnglish_MsgList[code];   // e.code == code
//   if (e.text != nullptr) puts(e.text);
//
// Entry n of the key and English tables holds code n. Entry 0 (no code) and entry
// kMmEvErrorTableSize - 1 (the terminator) hold code 0 and a null text. A number between that
// the catalogue does not assign holds its own number and a null text, so it never reads as the
// terminator. Messages may hold argument places ("[^1%s]"); they are not printf formats.

#include <cstdint>

// One entry of the tables: a code and its key or message (null where there is none).
struct MmEvErrorEntry {
    std::int64_t code;
    const char* text;
};

inline constexpr int kMmEvErrorTableSize = 3128;
inline constexpr int kMmEvErrorLastCode = 3126;

extern "C" {
// Keys by code, filled at load time.
extern const MmEvErrorEntry MmEvErrors_KeyList[kMmEvErrorTableSize];
// English messages by code, filled at load time.
extern const MmEvErrorEntry MmEvErrorsEnglish_MsgList[kMmEvErrorTableSize];
// Room for localised messages; every entry is code 0 with a null text until a user fills it.
extern MmEvErrorEntry MmEvErrors_MsgList[kMmEvErrorTableSize];
}

namespace mmdb {

// Key of a code, or null when the catalogue does not assign the code.
const char* mmEvErrorKey(int code);

// English message of a code, or null when the catalogue does not assign the code.
const char* mmEvErrorMessage(int code);

}  // namespace mmdb
