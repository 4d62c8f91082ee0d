/*
 * Links publishers to their subscribers through one process-wide map and walks those links to
 * notify, collect, count, delete or serialize subscribers. SubscribeAbonne creates a publisher's
 * list on first use, and an unsubscribe that leaves the list empty deletes it. A link is held
 * twice, in the publisher's list and in the subscriber's m_publishers, so code that changes one
 * side must change the other. Notices and hooks can call back into these functions and change the
 * map, so the walks that send notices run over copied pointers and check membership again before
 * they use one.
 */
#include "base/BaseAbonne.h"

#include "base/BaseBuffer.h"

#include <algorithm>
#include <list>
#include <unordered_map>
#include <utility>

// Keeps each subscriber's list of publishers in step with the publisher map.
class CBaseAbonneRegistry {
public:
    // Call it only when the subscriber has just been added to the list. Unlisted erases one entry
    // at a time, so a publisher entered twice would stay behind after its link is gone.
    static void Listed(CBaseAbonne* subscriber, CBaseObjet* publisher)
    {
        subscriber->m_publishers.push_back(publisher);
    }
    static void Unlisted(CBaseObjet* member, CBaseObjet* publisher)
    {
        // The lists hold plain CBaseObjet pointers. The cast still succeeds while the CBaseAbonne
        // destructor runs, but would give null once destruction has reached CBaseObjet.
        auto* subscriber = dynamic_cast<CBaseAbonne*>(member);
        if (!subscriber)
            return;
        auto& publishers = subscriber->m_publishers;
        const auto it = std::find(publishers.begin(), publishers.end(), publisher);
        if (it != publishers.end())
            publishers.erase(it);
    }
    static CBaseObjet* FirstPublisher(CBaseAbonne* subscriber)
    {
        return subscriber->m_publishers.empty() ? nullptr : subscriber->m_publishers.front();
    }
    static void Count(CBaseAbonne* subscriber, int event, uint32_t size)
    {
        if (size != kBasePublisherRecordSize)
            return;
        // Follows the notices, not the lists: SubscribeAbonne sends its notice even to a
        // subscriber already listed. The fall stops at zero because UnsubscribeAbonne also
        // notifies subscribers that were never in the list.
        if (event == kAbonneEventSubscribed)
            ++subscriber->m_subscriptionCount;
        else if (event == kAbonneEventUnsubscribed && subscriber->m_subscriptionCount > 0)
            --subscriber->m_subscriptionCount;
    }
};

namespace {

// The publisher map, walked in the order in which publishers got their lists.
struct PublisherMap {
    using Entry = std::pair<CBaseObjet*, CBaseListAbonne*>;
    std::list<Entry> entries;
    // Gives each publisher's place in entries without a search. The stored iterators stay valid
    // because inserting or erasing other elements of a std::list does not move them.
    std::unordered_map<CBaseObjet*, std::list<Entry>::iterator> index;
    // Raised when a list is deleted, not when one is created.
    uint32_t changeCount = 0;
};

PublisherMap& Map()
{
    // Never destroyed: objects deleted during exit still leave it.
    static auto* map = new PublisherMap;
    return *map;
}

// Copies the pointers, so that a walk can go on while the list itself changes or is deleted.
std::vector<CBaseObjet*> Snapshot(const CBaseListAbonne& list)
{
    return {list.Elements().begin(), list.Elements().end()};
}

// The depth left for the next level, where 0 means stop: 3 gives 2, while 1 and 0 both give 0. A
// walk started with depth 0 or 1 therefore covers the direct subscribers alone.
int Lowered(int depth)
{
    return depth > 0 ? depth - 1 : 0;
}

// Looks the list up afresh, since a notice or hook that ran just before may already have deleted
// it.
void DeleteIfEmpty(CBaseObjet* publisher)
{
    CBaseListAbonne* list = FindListAbonne(publisher);
    if (list && list->GetCount() == 0)
        DeleteListAbonne(publisher, list);
}

void SerializeAbonnesAt(CBaseBuffer& stream, CBaseObjet* object, int depth, bool allLevels)
{
    CBaseListAbonne* list = FindListAbonne(object);
    if (!stream.IsStoring() || !list || list->GetCount() == 0)
        return;
    const int lowered = Lowered(depth);
    for (CBaseObjet* member : Snapshot(*list)) {
        member->Serialize(stream);
        if (lowered == 0)
            continue;
        // Below a block graphic, two more levels are written and no more.
        if (allLevels && member->GetKind() == BaseKind::kGfxFonction)
            SerializeAbonnesAt(stream, member, 2, false);
        else
            SerializeAbonnesAt(stream, member, lowered, allLevels);
    }
}

}  // namespace

// --- CBaseAbonne -----------------------------------------------------------------

CBaseAbonne::CBaseAbonne(const CBaseAbonne& other) : CBaseObjet(other) {}

// Takes the object out of the lists that hold it while it still counts as a CBaseAbonne, so no
// list keeps a pointer to a deleted subscriber.
CBaseAbonne::~CBaseAbonne()
{
    UnsubscribeAbonneEverywhere(this);
}

int CBaseAbonne::Notify(CBaseObjet*, int event, const void*, uint32_t size)
{
    CBaseAbonneRegistry::Count(this, event, size);
    return 0;
}

// --- CBaseListAbonne ---------------------------------------------------------

CBaseListAbonne::CBaseListAbonne() : CBaseGestObjet(false)
{
    SetKind(BaseKind::kListAbonne);
    SetAllowDuplicates(false);
}

CBaseListAbonne::~CBaseListAbonne()
{
    RemoveAll();
}

// Storing writes nothing here because the list does not know its publisher object; SerializeFor
// does that work. Loading only keeps the raw ids and makes no links from them.
bool CBaseListAbonne::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring())
        return true;
    stream.ReadDword(m_publisherId);
    stream.ReadWord(m_storedCount);
    m_rawIds = stream.ReadIdList(m_storedCount);
    return true;
}

void CBaseListAbonne::CopyFrom(const CBaseObjet& source)
{
    CBaseGestObjet::CopyFrom(source);
    if (const auto* other = dynamic_cast<const CBaseListAbonne*>(&source))
        m_publisherId = other->m_publisherId;
}

// After the base object's part come the publisher's id, a word with the count and one dword for
// each subscriber. Three subscribers take 4 + 2 + 12 = 18 bytes.
void CBaseListAbonne::SerializeFor(CBaseBuffer& stream, CBaseObjet* publisher)
{
    if (!stream.IsStoring() || !publisher)
        return;
    CBaseObjet::Serialize(stream);
    stream.WriteDword(publisher->GetId());
    stream.WriteWord(static_cast<uint16_t>(GetCount()));
    for (const CBaseObjet* subscriber : Elements())
        stream.WriteDword(subscriber->GetId());
}

// --- the map ---------------------------------------------------------------------

CBaseListAbonne* FindListAbonne(CBaseObjet* publisher)
{
    const auto& index = Map().index;
    const auto it = index.find(publisher);
    return it == index.end() ? nullptr : it->second->second;
}

// Null is refused here, so FindListAbonne finds nothing for a null publisher.
CBaseListAbonne* CreateListAbonne(CBaseObjet* publisher)
{
    if (!publisher)
        return nullptr;
    if (CBaseListAbonne* existing = FindListAbonne(publisher))
        return existing;
    auto& map = Map();
    auto* list = new CBaseListAbonne;
    map.entries.emplace_back(publisher, list);
    map.index[publisher] = std::prev(map.entries.end());
    return list;
}

// The second argument is ignored: the list to delete is the one the map holds. It leaves the map
// before its members drop the publisher from their own lists, and no notice or hook is called.
void DeleteListAbonne(CBaseObjet* publisher, CBaseListAbonne*)
{
    auto& map = Map();
    const auto it = map.index.find(publisher);
    if (it == map.index.end())
        return;
    CBaseListAbonne* list = it->second->second;
    map.entries.erase(it->second);
    map.index.erase(it);
    ++map.changeCount;
    for (CBaseObjet* member : list->Elements())
        CBaseAbonneRegistry::Unlisted(member, publisher);
    delete list;
}

void DeleteAllListsAbonne()
{
    // Each call removes the front entry, which ends the loop; an iterator kept across the call
    // would be left dangling.
    while (!Map().entries.empty())
        DeleteListAbonne(Map().entries.front().first, nullptr);
}

uint32_t GetAbonneMapChangeCount()
{
    return Map().changeCount;
}

std::size_t GetPublisherCount()
{
    return Map().entries.size();
}

// --- subscribe and unsubscribe --------------------------------------------

int SubscribeAbonne(CBaseObjet* publisher, CBaseAbonne* subscriber)
{
    if (!publisher || !subscriber)
        return 0;
    CBaseListAbonne* list = CreateListAbonne(publisher);
    // Subscribing twice adds a single link, but the hook and the notice below run both times.
    if (!list->Find(subscriber)) {
        list->Add(subscriber);
        CBaseAbonneRegistry::Listed(subscriber, publisher);
    }
    // The link stands before the publisher's hook and the subscriber's notice run, so both can
    // already find it in the list. The result is whatever the subscriber's Notify returns.
    publisher->OnSubscriberAdded(subscriber);
    BasePublisherRecord record{publisher};
    return subscriber->Notify(publisher, kAbonneEventSubscribed, &record, kBasePublisherRecordSize);
}

namespace {

// Removes the subscriber from the publisher's list; TRUE when it was there.
bool RemoveFromList(CBaseObjet* publisher, CBaseAbonne* subscriber)
{
    CBaseListAbonne* list = FindListAbonne(publisher);
    if (!list || !list->Remove(subscriber))
        return false;
    CBaseAbonneRegistry::Unlisted(subscriber, publisher);
    return true;
}

void NotifyUnsubscribed(CBaseObjet* publisher, CBaseAbonne* subscriber)
{
    BasePublisherRecord record{publisher};
    subscriber->Notify(publisher, kAbonneEventUnsubscribed, &record, kBasePublisherRecordSize);
}

}  // namespace

void UnsubscribeAbonne(CBaseObjet* publisher, CBaseAbonne* subscriber)
{
    if (!subscriber)
        return;
    if (publisher) {
        if (!FindListAbonne(publisher))
            return;
        // The notice goes out while the link still exists. It needs only that the publisher has a
        // list, not that this subscriber is in it.
        NotifyUnsubscribed(publisher, subscriber);
        RemoveFromList(publisher, subscriber);
        publisher->OnSubscriberRemoved(subscriber);
        DeleteIfEmpty(publisher);
        return;
    }
    // Every publisher of the map hears of it, listed or not. The walk takes
    // its entries from a snapshot: notices and hooks may change the map.
    std::vector<CBaseObjet*> publishers;
    for (const auto& entry : Map().entries)
        publishers.push_back(entry.first);
    for (CBaseObjet* each : publishers) {
        // An earlier notice may have deleted this publisher's list, or the publisher with it, so
        // the pointer is not used until the map confirms it.
        if (!FindListAbonne(each))
            continue;
        NotifyUnsubscribed(each, subscriber);
        // With no publisher named, the hook runs only for lists that really held the subscriber,
        // although the notice went to each publisher that still had a list.
        if (RemoveFromList(each, subscriber))
            each->OnSubscriberRemoved(subscriber);
        DeleteIfEmpty(each);
    }
}

void UnsubscribeAllAbonnes(CBaseObjet* publisher)
{
    CBaseListAbonne* list = FindListAbonne(publisher);
    if (!list)
        return;
    for (CBaseObjet* member : Snapshot(*list)) {
        // A notice may have deleted later subscribers: they left the list.
        if (IsAbonne(publisher, member))
            UnsubscribeAbonne(publisher, static_cast<CBaseAbonne*>(member));
    }
}

void UnsubscribeAbonneEverywhere(CBaseAbonne* subscriber)
{
    if (!subscriber)
        return;
    // The subscriber knows the lists that hold it: no notice, no map walk.
    while (CBaseObjet* publisher = CBaseAbonneRegistry::FirstPublisher(subscriber)) {
        // Each pass has to take the front publisher out of m_publishers or the loop would not end.
        // RemoveFromList does so when it finds the link; the other branch drops an entry whose
        // list no longer holds the subscriber.
        if (RemoveFromList(publisher, subscriber))
            publisher->OnSubscriberRemoved(subscriber);
        else
            CBaseAbonneRegistry::Unlisted(subscriber, publisher);
        DeleteIfEmpty(publisher);
    }
}

// --- walks -----------------------------------------------------------------------

int NotifyAbonnes(CBaseObjet* publisher, int event, const void* payload, uint32_t size, int depth,
                  uint32_t kind)
{
    CBaseListAbonne* list = FindListAbonne(publisher);
    if (!list)
        return 0;
    const int lowered = Lowered(depth);
    for (CBaseObjet* member : Snapshot(*list)) {
        // A subscriber that an earlier notice removed or deleted is skipped.
        if (!IsAbonne(publisher, member))
            continue;
        // The kind filters the direct subscribers alone. A member that does not match gets no
        // notice, but the walk still goes below it, and there kind 0 lets every kind through.
        if (kind == 0 || member->GetKind() == kind)
            static_cast<CBaseAbonne*>(member)->Notify(publisher, event, payload, size);
        // Checked a second time because the Notify just above may have removed or deleted this
        // very member.
        if (lowered != 0 && IsAbonne(publisher, member))
            NotifyAbonnes(member, event, payload, size, lowered, 0);
    }
    // Tells that the publisher had a list, even when no member matched the kind.
    return 1;
}

void CollectAbonnes(CBaseObjet* publisher, CBaseGestObjet& destination, int depth, uint32_t kind)
{
    CBaseListAbonne* list = FindListAbonne(publisher);
    if (!list)
        return;
    const int lowered = Lowered(depth);
    for (CBaseObjet* member : Snapshot(*list)) {
        // The kind decides what is collected, not where the walk goes: subscribers of a member
        // that does not match are still visited, with the same filter.
        if (kind == 0 || member->GetKind() == kind)
            destination.Add(member);
        if (lowered != 0)
            CollectAbonnes(member, destination, lowered, kind);
    }
}

int CountAbonnes(CBaseObjet* publisher, uint32_t kind)
{
    CBaseListAbonne* list = FindListAbonne(publisher);
    if (!list)
        return 0;
    if (kind == 0)
        return list->GetCount();
    return static_cast<int>(std::count_if(list->Elements().begin(), list->Elements().end(),
                                          [kind](CBaseObjet* s) { return s->GetKind() == kind; }));
}

bool IsAbonne(CBaseObjet* publisher, const CBaseObjet* object)
{
    CBaseListAbonne* list = FindListAbonne(publisher);
    return list && static_cast<bool>(list->Find(object));
}

CBaseAbonne* GetFirstAbonne(CBaseObjet* publisher)
{
    CBaseListAbonne* list = FindListAbonne(publisher);
    // The downcast relies on SubscribeAbonne, which accepts nothing but CBaseAbonne objects into a
    // list.
    return list ? static_cast<CBaseAbonne*>(list->GetHead()) : nullptr;
}

CBaseAbonne* GetHeadAbonne(CBaseObjet* publisher)
{
    return GetFirstAbonne(publisher);
}

void DeleteAbonnes(CBaseObjet* publisher, int depth, uint32_t kind)
{
    if (!publisher)
        return;
    CBaseGestObjet collected;  // refuses duplicates: nothing is deleted twice
    CollectAbonnes(publisher, collected, depth, kind);
    // The ids are read while the objects are all alive; later an id tells whether its pointer may
    // still be used.
    std::vector<std::pair<uint32_t, CBaseObjet*>> victims;
    for (CBaseObjet* object : collected.Elements())
        victims.emplace_back(object->GetId(), object);
    // Lets go of the objects before they are deleted, so that the collection is not left with
    // dangling pointers.
    collected.RemoveAll();
    // Only the direct subscribers are unsubscribed with a notice. Deeper ones leave their lists
    // without one, in the CBaseAbonne destructor.
    UnsubscribeAllAbonnes(publisher);
    // Deleting one object may delete others with it: each is looked up
    // again by its id, which is never reused.
    for (const auto& [id, object] : victims) {
        if (CBaseObjet::FindById(id) == object)
            delete object;
    }
}

void SerializeListAbonne(CBaseBuffer& stream, CBaseObjet* object, int depth)
{
    CBaseListAbonne* list = FindListAbonne(object);
    if (!stream.IsStoring() || !list || list->GetCount() == 0)
        return;
    // A publisher's list is written before the lists of its members, level by level down each
    // branch; a member without subscribers writes nothing.
    list->SerializeFor(stream, object);
    const int lowered = Lowered(depth);
    if (lowered == 0)
        return;
    for (CBaseObjet* member : Snapshot(*list))
        SerializeListAbonne(stream, member, lowered);
}

void SerializeAbonnes(CBaseBuffer& stream, CBaseObjet* object, int depth)
{
    // Only kAbonneAllLevels turns on the cut below block graphics. Any other depth is simply
    // counted down, whatever the kind of the members.
    SerializeAbonnesAt(stream, object, depth, depth == kAbonneAllLevels);
}
