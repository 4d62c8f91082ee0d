// The root of every persistent object: a process-wide id, registered in the
// process-wide id map, and a kind code that names the class in files.
#pragma once

#include <cstdint>
#include <memory>

class CBaseAbonne;
class CBaseBuffer;
class CBaseGestObjet;

// A drawing resource (font, pen, bitmap) that an object owns and frees with
// itself.
class CBaseOwnedResource {
public:
    virtual ~CBaseOwnedResource() = default;
};

class CBaseObjet {
public:
    CBaseObjet();
    // The copy keeps the kind code and takes a fresh id of its own, so that
    // every live object stays alone under its id.
    CBaseObjet(const CBaseObjet& other);
    // Assignment copies the kind code; each side keeps its id.
    CBaseObjet& operator=(const CBaseObjet& other);
    virtual ~CBaseObjet();

    // Storing: records the position, writes kind and id. Loading: nothing,
    // the loader has read both.
    virtual bool Serialize(CBaseBuffer& stream);
    virtual void PostLoad(CBaseBuffer& stream);
    virtual void CopyFrom(const CBaseObjet& source);
    virtual void OnSubscriberAdded(CBaseAbonne* subscriber);
    virtual void OnSubscriberRemoved(CBaseAbonne* subscriber);
    virtual void OnAddedTo(CBaseGestObjet* list);

    uint32_t GetId() const { return m_id; }
    uint32_t GetKind() const { return m_kind; }
    // Moves the object to another id in the id map.
    void SetId(uint32_t id);

    // The owned drawing resource, deleted with the object.
    CBaseOwnedResource* GetOwnedResource() const { return m_resource.get(); }
    void SetOwnedResource(std::unique_ptr<CBaseOwnedResource> resource);

    // The list that owns this object (graphics keep their owner list here);
    // not owned, null when none.
    CBaseGestObjet* GetOwnerList() const { return m_ownerList; }
    void SetOwnerList(CBaseGestObjet* list) { m_ownerList = list; }

    // The live object with that id, or null.
    static CBaseObjet* FindById(uint32_t id);
    static std::size_t GetLiveObjectCount();

protected:
    void SetKind(uint32_t kind) { m_kind = kind; }

private:
    std::unique_ptr<CBaseOwnedResource> m_resource;
    CBaseGestObjet* m_ownerList = nullptr;
    uint32_t m_id = 0;
    uint32_t m_kind = 0;
};

// Restarts the id counter for a test: the next object takes the smallest id
// from 1 that no live object holds. Objects still alive keep their ids.
void ResetObjectIdsForTests();
