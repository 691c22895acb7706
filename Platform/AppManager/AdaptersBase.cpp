/*
 * Implements the adapter base: the adapter hands itself out as its interface, reports the text of
 * its last failure, and answers the active-application query with -1 and a reason.
 */
#include "Platform/AppManager/AdaptersBase.h"

AdaptersBase::~AdaptersBase() = default;

void* AdaptersBase::getAdaptersInterface() { return this; }

const char* AdaptersBase::getErrorString() { return m_errorString.c_str(); }

int AdaptersBase::getActiveApplicationInfo(unsigned long, const std::string&, unsigned long&, unsigned long&,
                                           std::string&, void*) {
    setErrorString("active application information is not kept by this library");
    return -1;
}
