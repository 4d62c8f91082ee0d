// The store of copies behind the "..." rule: byte copies of traced (or read)
// buffers under a key, so that a buffer seen again unchanged can be written
// (or read back) as "...". Not locked: the owner serialises access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

struct CInstruStorageKey {
    int32_t kind = 0;     // trace kind of the unit
    int32_t code = 0;     // command code (low byte)
    int32_t section = 0;  // section kind (6, 7, 8 or 9)
    int32_t tag = 0;      // item tag (48, 52, 54 or an element writer's own)

    friend auto operator<=>(const CInstruStorageKey&, const CInstruStorageKey&) = default;
};

class CInstruStorage {
public:
    using Entry = std::vector<uint8_t>;

    virtual ~CInstruStorage() = default;

    // The copy stored under the key, or null when absent or of length 0.
    const Entry* Find(const CInstruStorageKey& key) const;
    void Set(const CInstruStorageKey& key, Entry entry);
    void Clear();
    bool IsEmpty() const { return m_entries.empty(); }

private:
    std::map<CInstruStorageKey, Entry> m_entries;
};
