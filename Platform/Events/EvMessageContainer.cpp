/*
 * Holds a message id, a second number, a 16-byte entity block and typed arguments. Clear resets
 * all four, SetMessageID may keep the earlier arguments, and << appends unsigned 64-bit arguments.
 */
#include "Platform/Events/EvMessageContainer.h"

#include <cstring>

void EvMessageContainer::Clear() {
    arguments_.Clear();
    messageId_ = 0;
    secondNumber_ = 0;
    std::memset(entity_, 0, sizeof entity_);
}

void EvMessageContainer::SetMessageID(int messageId, bool clearArguments) {
    messageId_ = messageId;
    if (clearArguments) arguments_.Clear();
}

EvMessageContainer& EvMessageContainer::operator<<(unsigned long value) {
    const EvArgument argument = EvArgument::uint64(value);
    arguments_.AddArgument(argument.type, argument.bytes.data(), argument.bytes.size());
    return *this;
}
