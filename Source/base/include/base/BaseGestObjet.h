// Lists of objects: owning or not, with or without duplicates. A list is
// stored as its element count followed by a member-list record that names
// the members by id.
#pragma once

#include "base/BaseObjet.h"

#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

class CBaseSerialiseList;

// A place in a CBaseGestObjet; stays valid while other elements are added or
// removed. A default position is null (no element).
class CBasePos {
public:
    CBasePos() = default;
    explicit operator bool() const { return m_valid; }
    friend bool operator==(const CBasePos& a, const CBasePos& b)
    {
        return a.m_valid == b.m_valid && (!a.m_valid || a.m_it == b.m_it);
    }

private:
    friend class CBaseGestObjet;
    using Iterator = std::list<CBaseObjet*>::iterator;
    explicit CBasePos(Iterator it) : m_it(it), m_valid(true) {}
    Iterator m_it{};
    bool m_valid = false;
};

class CBaseGestObjet : public CBaseObjet {
public:
    // Answers 1 or 0 for two elements; see SortList.
    using Comparison = std::function<int(CBaseObjet*, CBaseObjet*)>;

    CBaseGestObjet();                         // kind 0x80000000, not owning
    explicit CBaseGestObjet(bool ownsChildren);  // the derived class sets the kind
    ~CBaseGestObjet() override;
    CBaseGestObjet(const CBaseGestObjet&) = delete;
    CBaseGestObjet& operator=(const CBaseGestObjet&) = delete;

    bool Serialize(CBaseBuffer& stream) override;
    // Empties this list and takes the source's element pointers. The copy
    // never owns them: a list that deleted what another list also deletes
    // would free them twice.
    void CopyFrom(const CBaseObjet& source) override;
    // As CopyFrom, and when the source owns its elements the ownership moves
    // here: this list owns them and the source no longer does.
    void CopyFromTakingOwnership(CBaseGestObjet& source);

    virtual void DeleteAll();
    virtual void SerializeElements(CBaseBuffer& stream, int depth);
    virtual CBasePos Add(CBaseObjet* object);
    virtual void AppendSerialiseList(const CBaseSerialiseList& list);
    virtual void AppendList(const CBaseGestObjet& other);
    virtual void RemoveList(const CBaseGestObjet& other);
    // Removes the first occurrence (not deleted); FALSE when absent.
    virtual bool Remove(CBaseObjet* object);

    bool OwnsChildren() const { return m_ownsChildren; }
    void SetOwnsChildren(bool owns) { m_ownsChildren = owns; }
    bool AllowsDuplicates() const { return m_allowDuplicates; }
    void SetAllowDuplicates(bool allow) { m_allowDuplicates = allow; }

    CBasePos GetHeadPosition();
    CBasePos GetTailPosition();
    CBaseObjet* GetNext(CBasePos& position);
    CBaseObjet* GetNextPtr(CBasePos& position) { return GetNext(position); }
    CBaseObjet* PeekAt(const CBasePos& position) const;
    CBaseObjet* GetHead() const;
    int GetCount() const { return static_cast<int>(m_elements.size()); }
    void RemoveAll();
    CBasePos Find(const CBaseObjet* object);
    CBasePos FindPosition(const CBaseObjet* object, CBasePos start);
    void CollectOfKind(CBaseGestObjet& destination, uint32_t kind) const;
    CBaseObjet* FindNextOfKind(CBasePos& position, uint32_t kind);
    // Exchange sort: order 0 exchanges where the comparison answers 1, order
    // 1 where it answers 0.
    void SortList(int order, const Comparison& comparison);
    CBasePos MoveBefore(CBaseObjet* object, CBaseObjet* other);
    void MoveToEndInOrder(CBaseGestObjet& other);
    // Every element, taken as a subscriber, is subscribed to the publisher
    // (flag set) or unsubscribed from it.
    void SubscribeAll(CBaseObjet* publisher, bool subscribe);

    // The elements in order, for walks that do not change the list.
    const std::list<CBaseObjet*>& Elements() const { return m_elements; }

protected:
    // Appends without hook or duplicate check.
    CBasePos AppendElement(CBaseObjet* object);

private:
    using Iterator = std::list<CBaseObjet*>::iterator;
    void ClearElements();
    // Every change of the elements but an append drops the index of a long list.
    void Changed() { m_indexValid = false; }
    Iterator FindFirst(const CBaseObjet* object);
    // Keeps the index in step as the first occurrence of an element, at
    // `erased`, is about to leave the list: deleting a long list element by
    // element, each destructor looking for itself, then stays linear.
    void Unindex(Iterator erased);

    bool m_ownsChildren = false;
    bool m_allowDuplicates = false;
    std::list<CBaseObjet*> m_elements;
    // A long list finds an element through its first occurrence here, built
    // when first needed and kept up to date by appends: a list filled by
    // Add, which looks for the element first, then grows in linear time.
    std::unordered_map<const CBaseObjet*, Iterator> m_firstOf;
    bool m_indexValid = false;
    bool m_indexedDuplicates = false;  // the index met an element twice
};

// The member-list record of a CBaseGestObjet: owner id, count and one id per
// member. When storing it names the members of an existing list; when loading
// it keeps the raw ids until the loader resolves them.
class CBaseSerialiseList : public CBaseObjet {
public:
    CBaseSerialiseList();  // loading
    CBaseSerialiseList(const CBaseGestObjet& members, uint32_t ownerId);  // storing

    bool Serialize(CBaseBuffer& stream) override;

    uint32_t GetOwnerId() const { return m_ownerId; }
    uint16_t GetStoredCount() const { return m_count; }
    const std::vector<uint32_t>& GetRawIds() const { return m_rawIds; }
    // The list whose members a storing record names; null for a loaded one.
    const CBaseGestObjet* GetMembers() const { return m_members; }

private:
    const CBaseGestObjet* m_members = nullptr;
    std::vector<uint32_t> m_rawIds;
    uint32_t m_ownerId = 0;
    uint16_t m_count = 0;
};
