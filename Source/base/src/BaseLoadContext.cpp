/*
 * Keeps the bookkeeping of a load in one object shared by the whole process. Stored ids lead to
 * objects through one map and back through a second, and both change together in Register and
 * Detach. Created and claimed objects are remembered by their own ids rather than by pointer, so
 * an object deleted meanwhile can be noticed. Lists filled during the load are tracked per member,
 * so that a member being deleted can be taken out of them.
 */
#include "BaseLoadContext.h"

#include <algorithm>

CBaseLoadContext& CBaseLoadContext::Get()
{
    // Never destroyed: objects deleted during exit still detach from it.
    static auto* context = new CBaseLoadContext;
    return *context;
}

void CBaseLoadContext::Register(uint32_t storedId, CBaseObjet* object)
{
    // An id registered again first leaves its old object, otherwise the reverse map would still
    // tie the two. It also gets a new order and moves to the end.
    Detach(storedId);
    m_objects[storedId] = {object, m_nextOrder++};
    m_storedIdsOf[object].push_back(storedId);
}

CBaseObjet* CBaseLoadContext::Find(uint32_t storedId) const
{
    const auto it = m_objects.find(storedId);
    return it == m_objects.end() ? nullptr : it->second.object;
}

// Null can mean an unknown id or one registered with a null object; the entry is gone in both
// cases.
CBaseObjet* CBaseLoadContext::Detach(uint32_t storedId)
{
    const auto it = m_objects.find(storedId);
    if (it == m_objects.end())
        return nullptr;
    CBaseObjet* object = it->second.object;
    m_objects.erase(it);
    auto ids = m_storedIdsOf.find(object);
    if (ids != m_storedIdsOf.end()) {
        auto& list = ids->second;
        list.removeAll(storedId);
        if (list.empty())
            m_storedIdsOf.erase(ids);
    }
    return object;
}

void CBaseLoadContext::DetachObject(const CBaseObjet* object)
{
    const auto ids = m_storedIdsOf.find(object);
    if (ids == m_storedIdsOf.end() || ids->second.empty())
        return;
    // The first entry in record order that holds this object.
    uint32_t first = ids->second.front();
    for (uint32_t storedId : ids->second) {
        if (m_objects.at(storedId).order < m_objects.at(first).order)
            first = storedId;
    }
    Detach(first);
}

std::vector<uint32_t> CBaseLoadContext::StoredIdsInOrder() const
{
    std::vector<std::pair<uint64_t, uint32_t>> ordered;
    ordered.reserve(m_objects.size());
    for (const auto& [storedId, entry] : m_objects)
        ordered.emplace_back(entry.order, storedId);
    // Pairs compare by order first, and no two orders are equal, so the id has no influence.
    std::sort(ordered.begin(), ordered.end());
    std::vector<uint32_t> ids;
    ids.reserve(ordered.size());
    for (const auto& [order, storedId] : ordered)
        ids.push_back(storedId);
    return ids;
}

std::vector<CBaseObjet*> CBaseLoadContext::ObjectsInOrder() const
{
    std::vector<CBaseObjet*> objects;
    for (uint32_t storedId : StoredIdsInOrder()) {
        // Ids registered with null, such as the links dropped for the supervision view, are
        // skipped.
        if (CBaseObjet* object = Find(storedId))
            objects.push_back(object);
    }
    return objects;
}

void CBaseLoadContext::NoteCreated(CBaseObjet* object)
{
    if (m_created.insert(object->GetId()).second)
        m_createdOrder.push_back(object->GetId());
}

void CBaseLoadContext::ForgetCreated(const CBaseObjet* object)
{
    // The id stays in m_createdOrder, which is why LiveCreatedObjects checks the set as well.
    m_created.erase(object->GetId());
}

bool CBaseLoadContext::IsCreated(const CBaseObjet* object) const
{
    return object && m_created.count(object->GetId()) != 0;
}

std::vector<CBaseObjet*> CBaseLoadContext::LiveCreatedObjects() const
{
    std::vector<CBaseObjet*> objects;
    for (uint32_t id : m_createdOrder) {
        if (m_created.count(id) == 0)
            continue;
        if (CBaseObjet* object = CBaseObjet::FindById(id))
            objects.push_back(object);
    }
    return objects;
}

bool CBaseLoadContext::Claim(const CBaseObjet* object)
{
    // insert reports true for the first claim only, so testing and claiming are one step.
    return object && m_claimed.insert(object->GetId()).second;
}

bool CBaseLoadContext::IsClaimed(const CBaseObjet* object) const
{
    return object && m_claimed.count(object->GetId()) != 0;
}

void CBaseLoadContext::NoteListMember(CBaseGestObjet* list, const CBaseObjet* member)
{
    auto& lists = m_listsHolding[member];
    for (const HoldingList& holding : lists)
        if (holding.list == list)
            return;
    lists.push_back({list->GetId(), list});
}

void CBaseLoadContext::LeaveLists(const CBaseObjet* member)
{
    const auto it = m_listsHolding.find(member);
    if (it == m_listsHolding.end())
        return;
    // The record is taken out of the map first, so the loop works on its own copy.
    const QVarLengthArray<HoldingList, 2> lists = std::move(it->second);
    m_listsHolding.erase(it);
    auto* leaving = const_cast<CBaseObjet*>(member);
    for (const HoldingList& holding : lists) {
        // The pointer is compared, not followed, until the id proves that the list still exists.
        if (CBaseObjet::FindById(holding.id) != holding.list)
            continue;
        // The list's own removal may look at the member, whose derived parts
        // are gone by now: the bare removal takes the pointer out, every copy.
        while (holding.list->CBaseGestObjet::Remove(leaving)) {
        }
    }
}

void CBaseLoadContext::Clear()
{
    // Messages and reserved keys are left for their own clearing functions. The order counter runs
    // on, as only the relative order matters.
    m_objects.clear();
    m_storedIdsOf.clear();
    m_createdOrder.clear();
    m_created.clear();
    m_claimed.clear();
    m_listsHolding.clear();
    subscriberLists.Clear();
    memberLists.Clear();
    listedOwners.clear();
    macroKeys.clear();
    macroOfBlock.clear();
    deletionQueue.clear();
    mode = 0;
    document = nullptr;
}
