// The state of the one load in progress: the maps from stored ids to loaded
// objects, the unresolved lists, the macro keys and the objects the load
// created (the only ones a failed load may delete).
#pragma once

#include "base/BaseAbonne.h"
#include "base/BaseDocument.h"
#include "base/BaseGestObjet.h"

#include <QStringList>
#include <QVarLengthArray>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// A map from a stored id to an owned list, walked in the order of insertion.
template <typename List>
class CBaseLoadListMap {
public:
    // A second list under the same key replaces the first.
    void Put(uint32_t key, std::unique_ptr<List> list)
    {
        const auto it = m_index.find(key);
        if (it != m_index.end()) {
            m_entries[it->second].second = std::move(list);
            return;
        }
        m_index[key] = m_entries.size();
        m_entries.emplace_back(key, std::move(list));
    }
    List* Get(uint32_t key) const
    {
        const auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : m_entries[it->second].second.get();
    }
    void Remove(uint32_t key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return;
        m_entries[it->second].second.reset();
        m_index.erase(it);
    }
    std::vector<uint32_t> KeysInOrder() const
    {
        std::vector<uint32_t> keys;
        for (const auto& [key, list] : m_entries) {
            if (list)
                keys.push_back(key);
        }
        return keys;
    }
    void Clear()
    {
        m_index.clear();
        m_entries.clear();
    }

private:
    std::vector<std::pair<uint32_t, std::unique_ptr<List>>> m_entries;
    std::unordered_map<uint32_t, std::size_t> m_index;
};

class CBaseLoadContext {
public:
    static CBaseLoadContext& Get();

    uint32_t mode = 0;
    IBaseDocument* document = nullptr;
    CBaseLoadListMap<CBaseListAbonne> subscriberLists;   // by stored publisher id
    CBaseLoadListMap<CBaseSerialiseList> memberLists;    // by stored owner id
    std::unordered_map<uint16_t, CBaseObjet*> macroKeys;
    std::unordered_map<uint32_t, CBaseObjet*> macroOfBlock;  // block's new id -> definition
    std::vector<uint32_t> deletionQueue;
    // The stored owners whose member-list record was read.
    std::unordered_set<uint32_t> listedOwners;
    QStringList messages;
    std::vector<uint16_t> reservedKeys;

    // --- object map: stored id -> object, in record order --------------------
    void Register(uint32_t storedId, CBaseObjet* object);
    CBaseObjet* Find(uint32_t storedId) const;
    bool Contains(uint32_t storedId) const { return m_objects.count(storedId) != 0; }
    CBaseObjet* Detach(uint32_t storedId);
    void DetachObject(const CBaseObjet* object);
    std::vector<uint32_t> StoredIdsInOrder() const;
    std::vector<CBaseObjet*> ObjectsInOrder() const;

    // --- the objects this load made ------------------------------------------
    void NoteCreated(CBaseObjet* object);
    void ForgetCreated(const CBaseObjet* object);
    bool IsCreated(const CBaseObjet* object) const;
    // The created objects still alive, in creation order.
    std::vector<CBaseObjet*> LiveCreatedObjects() const;

    // --- records that an object of the load took for its own -------------------
    // False when another object claimed it first.
    bool Claim(const CBaseObjet* object);
    bool IsClaimed(const CBaseObjet* object) const;

    // --- the lists that member-list records filled -----------------------------
    // Such a list holds its members by pointer alone, and its owner only
    // takes them over in the post-load: a member deleted before then (a link
    // left loose, a block a step removed) must leave it, else the list hands
    // on a freed object.
    void NoteListMember(CBaseGestObjet* list, const CBaseObjet* member);
    // Takes a member being deleted out of every such list still alive.
    void LeaveLists(const CBaseObjet* member);

    // Empties every map; unresolved lists are deleted, objects are not.
    void Clear();

private:
    struct Entry {
        CBaseObjet* object = nullptr;
        uint64_t order = 0;
    };
    std::unordered_map<uint32_t, Entry> m_objects;
    // An object nearly always has one stored id: held in place, not allocated.
    std::unordered_map<const CBaseObjet*, QVarLengthArray<uint32_t, 2>> m_storedIdsOf;
    uint64_t m_nextOrder = 0;
    std::vector<uint32_t> m_createdOrder;  // new ids, never reused
    std::unordered_set<uint32_t> m_created;
    std::unordered_set<uint32_t> m_claimed;  // new ids
    // A list by its new id as well: one deleted since is not looked at.
    struct HoldingList {
        uint32_t id = 0;
        CBaseGestObjet* list = nullptr;
    };
    std::unordered_map<const CBaseObjet*, QVarLengthArray<HoldingList, 2>> m_listsHolding;
};
