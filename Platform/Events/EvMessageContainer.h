#pragma once

// An event message built on the stack: a message id, a second number, a 16-byte entity block
// and a typed argument list.
//
//   EvMessageContainer message;
//   message.SetMessageID(id, true);
//   message << static_cast<unsigned long>(count);   // type code 8

#include <cstdint>

#include "Platform/Events/ArgumentInfo.h"

class EvMessageContainer {
public:
    EvMessageContainer() { Clear(); }

    // Empties the arguments and zeroes the id, the second number and the entity block.
    void Clear();

    // Sets the message id; with clearArguments the arguments added before are dropped.
    void SetMessageID(int messageId, bool clearArguments);

    // Appends an unsigned 64-bit argument (type code 8).
    EvMessageContainer& operator<<(unsigned long value);

    int GetMessageID() const { return messageId_; }
    int secondNumber() const { return secondNumber_; }
    const unsigned char* entityBlock() const { return entity_; }
    const ArgumentInfo& arguments() const { return arguments_; }

private:
    ArgumentInfo arguments_;
    int messageId_ = 0;
    int secondNumber_ = 0;
    unsigned char entity_[16] = {};
};
