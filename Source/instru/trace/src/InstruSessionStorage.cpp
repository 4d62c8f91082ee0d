// The session's store of copies behind the "..." rule, under its own lock.
#include "instru/InstruSession.h"

#include <cstring>

// A null `bytes` is stored as an empty entry whatever `size` says. CInstruStorage::Find reports
// empty entries as absent, so this also hides what the key held before.
void CInstruSession::StoreData(const void* bytes, size_t size, const CInstruStorageKey& key)
{
    std::lock_guard lock(m_storageLock);
    const auto* begin = static_cast<const uint8_t*>(bytes);
    m_storage.Set(key, bytes ? CInstruStorage::Entry(begin, begin + size) : CInstruStorage::Entry());
}

bool CInstruSession::GetStoredSize(const CInstruStorageKey& key, size_t* size)
{
    std::lock_guard lock(m_storageLock);
    const auto* entry = m_storage.Find(key);
    if (size)
        *size = entry ? entry->size() : 0;
    return entry != nullptr;
}

// Returns the entry's full size even when nothing was copied: 10 stored bytes and a capacity of 4
// return 10 and leave `destination` untouched.
size_t CInstruSession::ReadStored(void* destination, size_t capacity, const CInstruStorageKey& key)
{
    std::lock_guard lock(m_storageLock);
    const auto* entry = m_storage.Find(key);
    if (!entry)
        return 0;
    if (destination && entry->size() <= capacity)
        std::memcpy(destination, entry->data(), entry->size());
    return entry->size();
}

void CInstruSession::ClearStorage()
{
    std::lock_guard lock(m_storageLock);
    m_storage.Clear();
}

// 3 means nothing is stored, 2 different, 0 equal. With `compare` other than 1, 0 says only that
// an entry exists.
int CInstruSession::CompareStored(const void* bytes, size_t size, const CInstruStorageKey& key, int compare)
{
    std::lock_guard lock(m_storageLock);
    const auto* entry = m_storage.Find(key);
    if (!entry)
        return 3;
    if (compare != 1)
        return 0;
    // The sizes must match first, or memcmp could read past the shorter buffer.
    if (entry->size() != size || !bytes)
        return 2;
    return std::memcmp(entry->data(), bytes, size) == 0 ? 0 : 2;
}
