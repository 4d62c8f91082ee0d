/*
 * Keeps byte entries by key; a lookup treats an entry stored empty exactly like a key that was
 * never stored.
 */
#include "instru/InstruStorage.h"

const CInstruStorage::Entry* CInstruStorage::Find(const CInstruStorageKey& key) const
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || it->second.empty())
        return nullptr;
    return &it->second;
}

void CInstruStorage::Set(const CInstruStorageKey& key, Entry entry)
{
    m_entries[key] = std::move(entry);
}

void CInstruStorage::Clear()
{
    m_entries.clear();
}
