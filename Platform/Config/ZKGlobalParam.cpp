/*
 * Reads a GlobalParam number setting into an int, writing it only when the setting exists and
 * fits.
 */
#include "Platform/Config/ZKGlobalParam.h"

#include <climits>
#include <cstdint>

#include "Platform/Config/Settings.h"

bool ZKGlobalParam::get(const char* name, int& value, void* /*unused*/) {
    if (name == nullptr) return false;
    const auto number = mmdb::config::getNumber("GlobalParam", name);
    if (!number) return false;
    const auto signedValue = static_cast<std::int64_t>(*number);
    // A value outside the int range, such as 3000000000, answers false and leaves value as it was.
    if (signedValue < INT_MIN || signedValue > INT_MAX) return false;
    value = static_cast<int>(signedValue);
    return true;
}
