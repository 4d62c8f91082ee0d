/*
 * Implements an ordered list of object pointers that may own its elements, and the record that
 * stores a list as member ids. From 32 elements on, searches use a map from each object to its
 * first position. Single additions and removals keep that map exact, while bulk changes and
 * reordering call Changed() so that the next search rebuilds it. Storing writes the ids of the
 * members, and loading leaves their resolution to a later step. Positions wrap list iterators and
 * stay valid until their element is removed.
 */
#include "base/BaseGestObjet.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseTypes.h"

#include <algorithm>
#include <cassert>

CBaseGestObjet::CBaseGestObjet()
{
    SetKind(BaseKind::kGestObjet);
}

CBaseGestObjet::CBaseGestObjet(bool ownsChildren) : m_ownsChildren(ownsChildren) {}

CBaseGestObjet::~CBaseGestObjet()
{
    if (m_ownsChildren)
        DeleteAll();
}

bool CBaseGestObjet::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteWord(static_cast<uint16_t>(m_elements.size()));
        // A temporary record that refers to this list and writes the ids of its members; the
        // elements' own data is written by SerializeElements.
        CBaseSerialiseList members(*this, GetId());
        members.Serialize(stream);
    } else {
        uint16_t count = 0;
        stream.ReadWord(count);  // the members come back through the member-list record
    }
    return true;
}

void CBaseGestObjet::ClearElements()
{
    if (m_ownsChildren)
        DeleteAll();
    else
        m_elements.clear();
    Changed();
}

void CBaseGestObjet::CopyFrom(const CBaseObjet& source)
{
    const auto* other = dynamic_cast<const CBaseGestObjet*>(&source);
    if (!other || other == this)
        return;
    ClearElements();
    AppendList(*other);
    // The pointers are now shared with the source, so this list gives up ownership; otherwise both
    // could delete the same objects.
    m_ownsChildren = false;
}

// Copies the pointers and moves the duty to delete them, so that one list at most owns them. The
// source keeps its elements but no longer frees them. If the source was not an owner, this is a
// plain CopyFrom.
void CBaseGestObjet::CopyFromTakingOwnership(CBaseGestObjet& source)
{
    if (&source == this)
        return;
    const bool sourceOwned = source.m_ownsChildren;
    CopyFrom(source);
    if (sourceOwned) {
        m_ownsChildren = true;
        source.m_ownsChildren = false;
    }
}

void CBaseGestObjet::DeleteAll()
{
    // Each element leaves the list before it is deleted, so that a destructor
    // that looks at this list never finds itself in it.
    while (!m_elements.empty()) {
        CBaseObjet* element = m_elements.front();
        // Has to run while the element is still in the list, because Unindex reads it through the
        // iterator.
        Unindex(m_elements.begin());
        m_elements.pop_front();
        delete element;
    }
}

void CBaseGestObjet::SerializeElements(CBaseBuffer& stream, int depth)
{
    if (!stream.IsStoring())
        return;
    for (CBaseObjet* element : m_elements) {
        element->Serialize(stream);
        SerializeListAbonne(stream, element, depth);
        if (depth != 0)
            SerializeAbonnes(stream, element, depth);
    }
}

// Returns an empty position for null. Where duplicates are refused, an object already present
// gives its existing position, and OnAddedTo is not called again.
CBasePos CBaseGestObjet::Add(CBaseObjet* object)
{
    // A list holding itself would free itself inside its own destructor.
    assert(object != this && "a list cannot hold itself");
    if (!object || object == this)
        return {};
    if (!m_allowDuplicates) {
        if (CBasePos present = Find(object))
            return present;
    }
    // The hook runs before the object is in the list, so a search made from it does not find the
    // object yet.
    object->OnAddedTo(this);
    return AppendElement(object);
}

CBasePos CBaseGestObjet::AppendElement(CBaseObjet* object)
{
    m_elements.push_back(object);
    const Iterator last = std::prev(m_elements.end());
    // emplace does nothing when the object is already in the map, which is how the first
    // occurrence is kept.
    if (m_indexValid && !m_firstOf.emplace(object, last).second)
        m_indexedDuplicates = true;  // an earlier occurrence stays first
    return CBasePos(last);
}

void CBaseGestObjet::AppendSerialiseList(const CBaseSerialiseList& list)
{
    // A member-list record read from a stream holds raw ids, not objects:
    // the loader resolves those one by one.
    if (list.GetMembers())
        AppendList(*list.GetMembers());
}

// Inserts directly, without the duplicate test or the OnAddedTo call made by Add.
void CBaseGestObjet::AppendList(const CBaseGestObjet& other)
{
    Changed();
    if (&other == this) {
        // A list cannot insert a range of its own elements into itself, so a copy supplies them:
        // a, b becomes a, b, a, b.
        const std::list<CBaseObjet*> copy = m_elements;
        m_elements.insert(m_elements.end(), copy.begin(), copy.end());
        return;
    }
    m_elements.insert(m_elements.end(), other.m_elements.begin(), other.m_elements.end());
}

// Takes out every occurrence of each element that the other list holds. The objects are not
// deleted, even if this list owns them.
void CBaseGestObjet::RemoveList(const CBaseGestObjet& other)
{
    Changed();
    // The general path would search the list while removing from it.
    if (&other == this) {
        m_elements.clear();
        return;
    }
    m_elements.remove_if([&other](CBaseObjet* element) {
        return std::find(other.m_elements.begin(), other.m_elements.end(), element)
               != other.m_elements.end();
    });
}

// Takes out the first occurrence without deleting the object, so the caller must see to its
// lifetime.
bool CBaseGestObjet::Remove(CBaseObjet* object)
{
    CBasePos position = Find(object);
    if (!position)
        return false;
    Unindex(position.m_it);
    m_elements.erase(position.m_it);
    return true;
}

CBasePos CBaseGestObjet::GetHeadPosition()
{
    return m_elements.empty() ? CBasePos() : CBasePos(m_elements.begin());
}

CBasePos CBaseGestObjet::GetTailPosition()
{
    return m_elements.empty() ? CBasePos() : CBasePos(std::prev(m_elements.end()));
}

// Moves the position on before returning, so the caller may remove the returned element and
// continue. The position becomes empty after the last element.
CBaseObjet* CBaseGestObjet::GetNext(CBasePos& position)
{
    if (!position)
        return nullptr;
    CBaseObjet* element = *position.m_it;
    auto next = std::next(position.m_it);
    position = next == m_elements.end() ? CBasePos() : CBasePos(next);
    return element;
}

CBaseObjet* CBaseGestObjet::PeekAt(const CBasePos& position) const
{
    return position ? *position.m_it : nullptr;
}

CBaseObjet* CBaseGestObjet::GetHead() const
{
    return m_elements.empty() ? nullptr : m_elements.front();
}

// Forgets the elements without deleting them, even in an owning list; DeleteAll is the call that
// frees them.
void CBaseGestObjet::RemoveAll()
{
    m_elements.clear();
    Changed();
}

CBasePos CBaseGestObjet::Find(const CBaseObjet* object)
{
    return FindPosition(object, {});
}

CBasePos CBaseGestObjet::FindPosition(const CBaseObjet* object, CBasePos start)
{
    // A search from a start position includes that position and walks the list, because the map
    // knows only first occurrences.
    const Iterator it = start ? std::find(start.m_it, m_elements.end(), object) : FindFirst(object);
    return it == m_elements.end() ? CBasePos() : CBasePos(it);
}

CBaseGestObjet::Iterator CBaseGestObjet::FindFirst(const CBaseObjet* object)
{
    constexpr std::size_t kIndexedFrom = 32;  // below, a walk costs less than the index
    if (m_elements.size() < kIndexedFrom)
        return std::find(m_elements.begin(), m_elements.end(), object);
    if (!m_indexValid) {
        m_firstOf.clear();
        m_indexedDuplicates = false;
        // Walking from the head makes each map entry the first occurrence; a refused insertion
        // reveals a duplicate.
        for (auto it = m_elements.begin(); it != m_elements.end(); ++it)
            m_indexedDuplicates |= !m_firstOf.emplace(*it, it).second;
        m_indexValid = true;
    }
    const auto found = m_firstOf.find(object);
    return found == m_firstOf.end() ? m_elements.end() : found->second;
}

// Keeps the map right for an element about to leave the list, and must be called before the erase.
void CBaseGestObjet::Unindex(Iterator erased)
{
    if (!m_indexValid)
        return;
    const auto entry = m_firstOf.find(*erased);
    // The map does not point at this occurrence, for example when a later duplicate goes. The
    // index is dropped and rebuilt by the next search that needs it.
    if (entry == m_firstOf.end() || entry->second != erased) {
        Changed();
        return;
    }
    // Only a list that holds an element twice has a later occurrence to
    // take the first one's place.
    const Iterator next =
        m_indexedDuplicates ? std::find(std::next(erased), m_elements.end(), *erased) : m_elements.end();
    // In a, b, a, taking out the first a moves its entry to the last one; taking out b simply
    // drops its entry.
    if (next == m_elements.end())
        m_firstOf.erase(entry);
    else
        entry->second = next;
}

void CBaseGestObjet::CollectOfKind(CBaseGestObjet& destination, uint32_t kind) const
{
    for (CBaseObjet* element : m_elements) {
        if (element->GetKind() == kind)
            destination.Add(element);
    }
}

// The position is left after the match, so repeated calls yield the matches one by one and then
// null.
CBaseObjet* CBaseGestObjet::FindNextOfKind(CBasePos& position, uint32_t kind)
{
    while (position) {
        CBaseObjet* element = GetNext(position);
        if (element->GetKind() == kind)
            return element;
    }
    return nullptr;
}

// Exchange sort that compares every pair. Order 0 swaps when the comparison answers 1, order 1
// when it answers 0; other answers never swap. If 1 means the first is greater, order 0 turns 3,
// 1, 2 into 1, 3, 2 and then 1, 2, 3. The pointers are swapped, not the nodes, so a position held
// by a caller may show another object afterwards.
void CBaseGestObjet::SortList(int order, const Comparison& comparison)
{
    for (auto i = m_elements.begin(); i != m_elements.end(); ++i) {
        for (auto j = std::next(i); j != m_elements.end(); ++j) {
            const int answer = comparison(*i, *j);
            if ((answer == 1 && order == 0) || (answer == 0 && order == 1))
                std::swap(*i, *j);
        }
    }
    Changed();
}

CBasePos CBaseGestObjet::MoveBefore(CBaseObjet* object, CBaseObjet* other)
{
    CBasePos from = Find(object);
    CBasePos to = Find(other);
    // If either object is absent, nothing moves and the result is empty.
    if (!from || !to)
        return {};
    if (from == to)
        return from;
    m_elements.splice(to.m_it, m_elements, from.m_it);
    Changed();
    return from;  // splice keeps the node, so the position stays valid
}

// Moves the elements that both lists hold to the end of the other list, in this list's order; the
// rest keep their relative order. With c, a here and a, b, c, d there, the other list becomes a,
// b, d, c and then b, d, c, a.
void CBaseGestObjet::MoveToEndInOrder(CBaseGestObjet& other)
{
    if (&other == this)
        return;
    // Each move may change which occurrence comes first: the walk finds its
    // way without the index, which is dropped once at the end.
    std::list<CBaseObjet*>& to = other.m_elements;
    for (CBaseObjet* element : m_elements) {
        const auto it = std::find(to.begin(), to.end(), element);
        if (it != to.end())
            to.splice(to.end(), to, it);
    }
    other.Changed();
}

void CBaseGestObjet::SubscribeAll(CBaseObjet* publisher, bool subscribe)
{
    const std::list<CBaseObjet*> elements = m_elements;  // hooks may change this list
    for (CBaseObjet* element : elements) {
        // Elements that are not subscribers are passed over.
        auto* subscriber = dynamic_cast<CBaseAbonne*>(element);
        if (!subscriber)
            continue;
        if (subscribe)
            SubscribeAbonne(publisher, subscriber);
        else
            UnsubscribeAbonne(publisher, subscriber);
    }
}

// ---------------------------------------------------------------------------

CBaseSerialiseList::CBaseSerialiseList()
{
    SetKind(BaseKind::kSerialiseList);
}

CBaseSerialiseList::CBaseSerialiseList(const CBaseGestObjet& members, uint32_t ownerId)
    : m_members(&members), m_ownerId(ownerId)
{
    SetKind(BaseKind::kSerialiseList);
}

// Storing takes the ids from the live list, or writes a count of 0 when there is none. Loading
// fills only the owner id, the count and the raw ids, and creates no link to objects. Both
// branches must keep the order owner, count, ids.
bool CBaseSerialiseList::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring()) {
        const auto count = static_cast<uint16_t>(m_members ? m_members->GetCount() : 0);
        stream.WriteDword(m_ownerId);
        stream.WriteWord(count);
        if (m_members) {
            for (const CBaseObjet* member : m_members->Elements())
                stream.WriteDword(member->GetId());
        }
        return true;
    }
    stream.ReadDword(m_ownerId);
    stream.ReadWord(m_count);
    m_rawIds = stream.ReadIdList(m_count);
    return true;
}
