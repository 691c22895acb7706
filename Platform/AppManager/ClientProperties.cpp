/*
 * Looks up the client's hypervisor word in settings section VMAHyperVisor under the decimal client
 * id and parses it with strtol base 0, which also reads a leading 0 as octal; an absent or partly
 * numeric value gives -1 with word 0.
 */
#include "Platform/AppManager/ClientProperties.h"

#include <cstdlib>
#include <string>

#include "Platform/Config/Settings.h"

int ClientProperties::getVMAHyperVisorProp(int& word, void*) {
    word = 0;
    const auto value = mmdb::config::get("VMAHyperVisor", std::to_string(clientId_));
    if (!value) return -1;
    char* end = nullptr;
    const long parsed = std::strtol(value->c_str(), &end, 0);
    if (end == value->c_str() || *end != '\0') return -1;
    word = static_cast<int>(parsed);
    return 0;
}
