#include "Platform/Error/MmEvErrors.h"

// The tables are constant-initialised from the catalogue file, so they hold their values from
// the moment the library is loaded (no constructor runs).

constinit const MmEvErrorEntry MmEvErrors_KeyList[kMmEvErrorTableSize] = {
    {0, nullptr},
#define MMEV_ERROR(code, key, message) {code, key},
#define MMEV_NO_CODE(code) {code, nullptr},
#include "Platform/Error/MmEvErrors.def"
#undef MMEV_ERROR
#undef MMEV_NO_CODE
    {0, nullptr},
};

constinit const MmEvErrorEntry MmEvErrorsEnglish_MsgList[kMmEvErrorTableSize] = {
    {0, nullptr},
#define MMEV_ERROR(code, key, message) {code, message},
#define MMEV_NO_CODE(code) {code, nullptr},
#include "Platform/Error/MmEvErrors.def"
#undef MMEV_ERROR
#undef MMEV_NO_CODE
    {0, nullptr},
};

MmEvErrorEntry MmEvErrors_MsgList[kMmEvErrorTableSize] = {};

namespace {

// Lines of the catalogue, counted: an array initialiser shorter than its bound would be
// padded silently, so the count is checked against the table size.
constexpr int kCatalogueLines = 0
#define MMEV_ERROR(code, key, message) +1
#define MMEV_NO_CODE(code) +1
#include "Platform/Error/MmEvErrors.def"
#undef MMEV_ERROR
#undef MMEV_NO_CODE
    ;
static_assert(kCatalogueLines == kMmEvErrorLastCode, "the catalogue lists every number from 1 to the last code");

// Line n of the catalogue must describe number n, so that entry n holds code n.
constexpr bool linesInOrder() {
    int expected = 0;
    bool ordered = true;
#define MMEV_ERROR(code, key, message) ordered = ordered && (code) == ++expected;
#define MMEV_NO_CODE(code) ordered = ordered && (code) == ++expected;
#include "Platform/Error/MmEvErrors.def"
#undef MMEV_ERROR
#undef MMEV_NO_CODE
    return ordered;
}
static_assert(linesInOrder(), "catalogue line n describes number n");

const MmEvErrorEntry* entryOf(const MmEvErrorEntry* table, int code) {
    if (code < 1 || code > kMmEvErrorLastCode) return nullptr;
    return &table[code];
}

}  // namespace

namespace mmdb {

const char* mmEvErrorKey(int code) {
    const MmEvErrorEntry* e = entryOf(MmEvErrors_KeyList, code);
    return e != nullptr ? e->text : nullptr;
}

const char* mmEvErrorMessage(int code) {
    const MmEvErrorEntry* e = entryOf(MmEvErrorsEnglish_MsgList, code);
    return e != nullptr ? e->text : nullptr;
}

}  // namespace mmdb
