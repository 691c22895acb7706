#pragma once

// The error state of a data-access object: the reason of the last failure (status code), the
// table layer's text and return code of the failing statement, the object's context name and
// the caller's logger. MMBaseDB and the other objects whose failures callers take over derive
// from it.
//
//   if (media.getInfo(id, row, nullptr) != 0) {
//       if (media.getDBError() == 100) { /* no such row */ }
//       char text[2048];
//       log("%d: %s", media.getErrorCode(), media.getLastError(text, sizeof text));
//   }
//
// Nothing clears the state on success: it keeps the last failure until another overwrites it.
// Not thread-safe; one object belongs to one thread at a time. The logger is not owned.

#include <string>

#include "Platform/Error/OfflineReasons.h"

class MMDebug;

class MMS2BaseError {
public:
    static constexpr int kErrorTextSize = 2048;   // bytes, terminator included
    static constexpr int kContextNameSize = 64;   // bytes, terminator included

    MMS2BaseError() = default;
    // Keeps the logger (may be null) and the context name, bounded to 63 characters.
    explicit MMS2BaseError(MMDebug* logger, const char* contextName = nullptr);
    virtual ~MMS2BaseError() = default;

    MMS2BaseError(const MMS2BaseError&) = default;
    MMS2BaseError& operator=(const MMS2BaseError&) = default;

    // --- Reading the state --------------------------------------------------------------------

    // Status code of the last failure; 0 when nothing failed yet.
    int getErrorCode() const { return m_statusCode; }
    // Table layer's return code of the last statement run; 100 tells "no row" from a failure.
    int getDBError() const { return m_lastDBReturnCode; }
    // True once a failure has set a status code.
    bool getErrorFlag() const { return m_errorFlag; }
    // Copies the error text into buffer (at most size - 1 bytes, terminated) and answers buffer.
    // A null buffer or a size below 1 copies nothing.
    char* getLastError(char* buffer, int size) const;
    // The error text itself; valid while the object lives and its error is not rewritten.
    const char* getLastErrorText() const { return m_errorText; }
    const char* getContextName() const { return m_contextName; }
    MMDebug* getLogger() const { return m_logger; }

    // --- Writing the state --------------------------------------------------------------------

    // Takes over the status code and error text of another error object.
    void getErrCodeAndString(MMS2BaseError& other);
    // Sets the status code only: the error flag and the text stay as they are.
    void setErrorCode(int code) { m_statusCode = code; }
    // Records a failure: status code, error flag and text (null keeps the current text).
    void setError(int status, const char* text = nullptr);
    // Replaces the error text, bounded to 2,047 bytes; null clears it.
    void setErrorText(const char* text);
    void setErrorFlag(bool flag) { m_errorFlag = flag; }
    void setDBError(int returnCode) { m_lastDBReturnCode = returnCode; }
    // Bounded to 63 characters; null clears the name.
    void setContextName(const char* name);
    void setLogger(MMDebug* logger) { m_logger = logger; }

    // --- Texts of codes and reasons -----------------------------------------------------------

    // Writes the catalogue message of a code into buffer (bounded, terminated). Answers 0 when
    // the catalogue knows the code, -1 otherwise (the buffer then names the unknown code).
    int getErrorStringForCode(int code, char* buffer, int size, int localeId = 0) const;
    // Event message id that reports a code: the code itself when the catalogue knows it, else 0.
    int getEvEventErrorCodeID(int code) const;

    // Text and event number of a reason. Each answers 0 for a known reason and -1 for an unknown
    // one (text names the reason, number 0). The last argument (locale) is not used.
    int GetDriveOfflineString(DriveOfflineReasons reason, std::string& text, int& eventNumber, int localeId = 0) const;
    int GetMediaStatusReasonString(MediaStatusReason reason, std::string& text, int& messageId, int localeId = 0) const;
    int GetMountPathOfflineString(MountPathOfflineReason reason, std::string& text, int& eventId, int localeId = 0) const;
    int GetRevevEzuzeOfflineString(HostOfflineReasons reason, std::string& text, int& messageNumber, int localeId = 0) const;

protected:
    int m_statusCode = 0;
    char m_errorText[kErrorTextSize] = {};
    char m_contextName[kContextNameSize] = {};
    bool m_errorFlag = false;
    int m_lastDBReturnCode = 0;
    MMDebug* m_logger = nullptr;
};
