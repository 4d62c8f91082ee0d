/*
 * Hands each new object an unused id and keeps a process-wide map from id to live object.
 * Constructors enter the object, SetId moves its entry, and the destructor takes it out, so
 * FindById reaches live objects only. The hooks here do nothing by default.
 */
#include "base/BaseObjet.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseLoader.h"

#include <unordered_map>

namespace {

struct IdRegistry {
    uint32_t counter = 0;
    std::unordered_map<uint32_t, CBaseObjet*> map;
};

IdRegistry& Registry()
{
    // Never destroyed: objects deleted during exit still unregister.
    static auto* registry = new IdRegistry;
    return *registry;
}

// An id no live object holds: after the counter restarts (tests) or wraps,
// a new object must not take the registry entry of one still alive.
uint32_t TakeNewId()
{
    IdRegistry& registry = Registry();
    do {
        // From 4294967295 the counter wraps to 0, which is skipped, so the next id tried is 1.
        ++registry.counter;
    } while (registry.counter == 0 || registry.map.contains(registry.counter));
    return registry.counter;
}

void Register(uint32_t id, CBaseObjet* object)
{
    Registry().map[id] = object;
}

void Unregister(uint32_t id, const CBaseObjet* object)
{
    auto& map = Registry().map;
    const auto it = map.find(id);
    // SetId can give an id to a second object; the one displaced must not erase its successor's
    // entry.
    if (it != map.end() && it->second == object)
        map.erase(it);
}

}  // namespace

CBaseObjet::CBaseObjet() : m_id(TakeNewId())
{
    Register(m_id, this);
}

// A copy takes the kind but gets a new id, and the owned resource stays with the original.
CBaseObjet::CBaseObjet(const CBaseObjet& other) : m_id(TakeNewId()), m_kind(other.m_kind)
{
    Register(m_id, this);
}

CBaseObjet& CBaseObjet::operator=(const CBaseObjet& other)
{
    m_kind = other.m_kind;
    return *this;
}

CBaseObjet::~CBaseObjet()
{
    UnsubscribeAllAbonnes(this);
    Unregister(m_id, this);
    // A load in progress must stop finding this object: its passes look stored ids up again after
    // steps that may delete.
    DetachFromLoadMap(this);
    LeaveLoadedLists(this);
}

bool CBaseObjet::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        stream.RecordObjectPosition(m_id);
        stream.WriteDword(m_kind);
        stream.WriteDword(m_id);
    }
    return true;
}

void CBaseObjet::PostLoad(CBaseBuffer&) {}
void CBaseObjet::CopyFrom(const CBaseObjet&) {}
void CBaseObjet::OnSubscriberAdded(CBaseAbonne*) {}
void CBaseObjet::OnSubscriberRemoved(CBaseAbonne*) {}
void CBaseObjet::OnAddedTo(CBaseGestObjet*) {}

void CBaseObjet::SetId(uint32_t id)
{
    // Runs while m_id is still the old id, or the old entry would stay in the map.
    Unregister(m_id, this);
    m_id = id;
    Register(m_id, this);
}

void CBaseObjet::SetOwnedResource(std::unique_ptr<CBaseOwnedResource> resource)
{
    m_resource = std::move(resource);
}

CBaseObjet* CBaseObjet::FindById(uint32_t id)
{
    const auto& map = Registry().map;
    const auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
}

std::size_t CBaseObjet::GetLiveObjectCount()
{
    return Registry().map.size();
}

void ResetObjectIdsForTests()
{
    Registry().counter = 0;
}
