#pragma once

// Reads the value of a command-line option given as "NAME VALUE".

#include <cstring>
#include <string>

// True, with `value` set and `i` moved onto it, when argv[i] is `name` and a value follows.
inline bool optionValue(int& i, int argc, char** argv, const char* name, std::string& value) {
    if (std::strcmp(argv[i], name) != 0 || i + 1 >= argc) return false;
    value = argv[++i];
    return true;
}
