#pragma once

// The installation's global parameters (section "GlobalParam" of the settings):
//
//     int enabled = 0;                                    // stays 0 when the parameter is absent
//     ZKGlobalParam::get("EnableStoragePool", enabled, nullptr);

class ZKGlobalParam {
public:
    // Answers whether the parameter exists as a 32-bit integer, and only then writes it to
    // value. The last argument is unused (callers pass null).
    static bool get(const char* name, int& value, void* unused);
};
