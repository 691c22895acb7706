#pragma once

// Properties of a client as the application manager knows them. The one this library asks for is
// the hypervisor word of a client that runs as a virtual machine: bits naming the hypervisor or
// cloud the machine runs on.
//
//   ClientProperties props(clientId);
//   int word = 0;
//   props.getVMAHyperVisorProp(word, nullptr);
//
// Source: the settings (Platform/Config/Settings.h), section "VMAHyperVisor", key the client id in
// decimal, value the word (decimal or 0x-hexadecimal). A client without an entry, or with a value
// that is not a number, has the word 0. Tests set entries with settings overrides.

class ClientProperties {
public:
    explicit ClientProperties(unsigned long clientId) : clientId_(clientId) {}

    // Sets word to the client's hypervisor word (0 when unknown). The second argument is not
    // used. Answers 0, or -1 when the client has no entry.
    int getVMAHyperVisorProp(int& word, void* reserved);

private:
    unsigned long clientId_;
};
