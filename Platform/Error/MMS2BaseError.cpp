/*
 * Implements the out-of-line parts of the error state: bounded copies of text and context name
 * into their fixed arrays, taking over another object's code and text, and catalogue lookups that
 * turn a code into a message or an event id.
 */
#include "Platform/Error/MMS2BaseError.h"

#include <cstdio>

#include "Platform/Error/MmEvErrors.h"
#include "Platform/Util/SafeString.h"

MMS2BaseError::MMS2BaseError(MMDebug* logger, const char* contextName) : m_logger(logger) {
    setContextName(contextName);
}

char* MMS2BaseError::getLastError(char* buffer, int size) const {
    if (buffer == nullptr || size < 1) return buffer;
    zkstrcpy(buffer, m_errorText, static_cast<std::size_t>(size));
    return buffer;
}

void MMS2BaseError::getErrCodeAndString(MMS2BaseError& other) {
    // Copying its own text onto itself would be an overlapping copy, so taking over from itself
    // does nothing.
    if (&other == this) return;
    m_statusCode = other.m_statusCode;
    setErrorText(other.m_errorText);
}

void MMS2BaseError::setError(int status, const char* text) {
    m_statusCode = status;
    m_errorFlag = true;
    if (text != nullptr) setErrorText(text);
}

void MMS2BaseError::setErrorText(const char* text) {
    zkstrcpy(m_errorText, text != nullptr ? text : "", sizeof m_errorText);
}

void MMS2BaseError::setContextName(const char* name) {
    zkstrcpy(m_contextName, name != nullptr ? name : "", sizeof m_contextName);
}

// The unnamed fourth parameter is ignored; the message always comes from the English table.
int MMS2BaseError::getErrorStringForCode(int code, char* buffer, int size, int) const {
    const char* message = mmdb::mmEvErrorMessage(code);
    if (buffer != nullptr && size > 0) {
        if (message != nullptr) {
            zkstrcpy(buffer, message, static_cast<std::size_t>(size));
        } else {
            std::snprintf(buffer, static_cast<std::size_t>(size), "Unknown error code [%d].", code);
        }
    }
    // The answer follows the catalogue alone: a known code answers 0 even when no buffer was
    // given.
    return message != nullptr ? 0 : -1;
}

int MMS2BaseError::getEvEventErrorCodeID(int code) const {
    // Code 0, numbers above 3126 and numbers the catalogue leaves unassigned all have no key and
    // so give 0.
    return mmdb::mmEvErrorKey(code) != nullptr ? code : 0;
}
