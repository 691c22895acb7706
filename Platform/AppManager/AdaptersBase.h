#pragma once

// The base of the application manager's adapter classes (the credential manager helper and the
// other adapters this library uses). It keeps the text of the last failure of its adapter.
//
//   CredentialMgrHelper helper;              // an adapter, made on the stack for one call
//   if (helper.someCall(...) != 0) log(helper.getErrorString());
//
// One object belongs to one thread at a time.

#include <string>

class AdaptersBase {
public:
    AdaptersBase() = default;
    virtual ~AdaptersBase();
    AdaptersBase(const AdaptersBase&) = delete;
    AdaptersBase& operator=(const AdaptersBase&) = delete;

    // The adapter itself, as the interface its callers talk to.
    virtual void* getAdaptersInterface();
    // The text of the last failure ("" when nothing failed); never holds a secret.
    virtual const char* getErrorString();
    // Which application of a client is active. This library keeps no application registry, so
    // the answer is always non-zero with the outputs untouched.
    virtual int getActiveApplicationInfo(unsigned long clientId, const std::string& applicationName,
                                         unsigned long& applicationId, unsigned long& instanceId,
                                         std::string& instanceName, void* tran);

protected:
    void setErrorString(std::string text) { m_errorString = std::move(text); }

private:
    std::string m_errorString;
};
