// Subscriptions: any object can publish; a subscriber is a CBaseAbonne. The
// subscriptions live outside the objects, in one process-wide map from each
// publisher to the list of its subscribers, which exists from its first
// subscriber to its last.
#pragma once

#include "base/BaseGestObjet.h"

#include <cstdint>
#include <vector>

// Events of this module; the other codes belong to their senders.
inline constexpr int kAbonneEventSubscribed = 3;
inline constexpr int kAbonneEventUnsubscribed = 4;

// The payload of events 3 and 4: the publisher.
struct BasePublisherRecord {
    CBaseObjet* publisher = nullptr;
};
inline constexpr uint32_t kBasePublisherRecordSize = sizeof(BasePublisherRecord);

// Payloads that hold a pointer are sized by their type, never by a literal:
// on a 64-bit build a pointer does not fit the 4 or 8 bytes that a 32-bit
// program sent, and a receiver comparing with a literal would drop the event.
// Senders pass and receivers compare sizeof of the same record.

// A 32-bit tag and a pointer (the diagram's move event: tag 0, the delta).
struct BaseTaggedPointerRecord {
    uint32_t tag = 0;
    const void* pointer = nullptr;
};

// Two pointer-sized values (the diagram's bounding-rectangle and region
// events: two pointers, or a pointer and a mode).
struct BaseValuePairRecord {
    uintptr_t first = 0;
    uintptr_t second = 0;
};

// Where a receiver writes its 32-bit answer (the diagram's query events).
struct BaseResultPointerRecord {
    uint32_t* result = nullptr;
};

// Depth that reaches every level of subscribers when storing them.
inline constexpr int kAbonneAllLevels = 4094;

class CBaseAbonne : public CBaseObjet {
public:
    CBaseAbonne() = default;
    CBaseAbonne(const CBaseAbonne& other);
    ~CBaseAbonne() override;

    // Every override calls this first: it keeps the subscription counter
    // (+1 on event 3, -1 not below 0 on event 4).
    virtual int Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size) = 0;

    // An estimate only: event 4 also reaches a subscriber that the named
    // publisher's list did not hold.
    uint32_t GetSubscriptionCount() const { return m_subscriptionCount; }

private:
    friend class CBaseAbonneRegistry;
    uint32_t m_subscriptionCount = 0;
    // The publishers whose lists hold this subscriber, so that its
    // destruction leaves no pointer to it behind.
    std::vector<CBaseObjet*> m_publishers;
};

// The subscriber list of one publisher: not owning, no duplicates. A list
// read from a stream holds the subscribers' stored ids until the loader
// resolves them.
class CBaseListAbonne : public CBaseGestObjet {
public:
    CBaseListAbonne();
    ~CBaseListAbonne() override;

    // Loading only: publisher id, count and the subscribers' ids.
    bool Serialize(CBaseBuffer& stream) override;
    void CopyFrom(const CBaseObjet& source) override;
    // Storing only: kind and id of the list, publisher id, count, ids.
    virtual void SerializeFor(CBaseBuffer& stream, CBaseObjet* publisher);

    uint32_t GetPublisherId() const { return m_publisherId; }
    uint16_t GetStoredCount() const { return m_storedCount; }
    const std::vector<uint32_t>& GetRawIds() const { return m_rawIds; }

private:
    uint32_t m_publisherId = 0;
    uint16_t m_storedCount = 0;
    std::vector<uint32_t> m_rawIds;
};

int SubscribeAbonne(CBaseObjet* publisher, CBaseAbonne* subscriber);
void UnsubscribeAbonne(CBaseObjet* publisher, CBaseAbonne* subscriber);
void UnsubscribeAllAbonnes(CBaseObjet* publisher);
void UnsubscribeAbonneEverywhere(CBaseAbonne* subscriber);
int NotifyAbonnes(CBaseObjet* publisher, int event, const void* payload, uint32_t size, int depth,
                  uint32_t kind);
void CollectAbonnes(CBaseObjet* publisher, CBaseGestObjet& destination, int depth, uint32_t kind);
int CountAbonnes(CBaseObjet* publisher, uint32_t kind);
bool IsAbonne(CBaseObjet* publisher, const CBaseObjet* object);
CBaseAbonne* GetFirstAbonne(CBaseObjet* publisher);
CBaseAbonne* GetHeadAbonne(CBaseObjet* publisher);
void DeleteAbonnes(CBaseObjet* publisher, int depth, uint32_t kind);
// The publisher's subscriber list, or null.
CBaseListAbonne* FindListAbonne(CBaseObjet* publisher);
CBaseListAbonne* CreateListAbonne(CBaseObjet* publisher);
void DeleteListAbonne(CBaseObjet* publisher, CBaseListAbonne* list);
void DeleteAllListsAbonne();
void SerializeListAbonne(CBaseBuffer& stream, CBaseObjet* object, int depth);
void SerializeAbonnes(CBaseBuffer& stream, CBaseObjet* object, int depth);

// Raised each time a publisher's entry leaves the map.
uint32_t GetAbonneMapChangeCount();
std::size_t GetPublisherCount();
