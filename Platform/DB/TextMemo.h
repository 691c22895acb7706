#pragma once

// Remembers the map entries last found for texts by the texts' addresses, so a text passed again
// from the same place (most often a constant) is found without hashing it. A remembered entry
// counts only while its key still reads as the text does: a text changed in place is looked up
// anew. Entries must stay where they are while remembered (node-based maps that never erase).
//
//   TextMemo<std::pair<const std::string, Value>, 16> recent;
//   auto* found = recent.find(text);
//   if (found == nullptr) { found = &*map.find(text); recent.remember(text, found); }

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mmdb::db {

template <class Entry, std::size_t Slots>
class TextMemo {
public:
    Entry* find(std::string_view text) const {
        const Slot& slot = slots_[slotOf(text)];
        if (slot.text != text.data() || slot.entry == nullptr) return nullptr;
        const auto& key = slot.entry->first;
        return key.size() == text.size() && std::memcmp(key.data(), text.data(), text.size()) == 0 ? slot.entry : nullptr;
    }

    void remember(std::string_view text, Entry* entry) { slots_[slotOf(text)] = Slot{text.data(), entry}; }

private:
    struct Slot {
        const char* text = nullptr;
        Entry* entry = nullptr;
    };
    static std::size_t slotOf(std::string_view text) {
        return (reinterpret_cast<std::uintptr_t>(text.data()) >> 3) % Slots;
    }
    std::array<Slot, Slots> slots_{};
};

}  // namespace mmdb::db
