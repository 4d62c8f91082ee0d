// Subscriptions: the publisher map, notices, the depth rule, and storing
// subscriber lists.
#include "BaseTestSupport.h"

#include "base/BaseAbonne.h"

#include <functional>
#include <memory>

namespace {

class SubscriptionTest : public BaseTest {};

// A publisher that counts its hooks.
class Publisher : public CBaseObjet {
public:
    Publisher() { SetKind(0x20000004); }
    void OnSubscriberAdded(CBaseAbonne*) override { ++added; }
    void OnSubscriberRemoved(CBaseAbonne*) override { ++removed; }
    int added = 0;
    int removed = 0;
};

// A subscriber that runs an action when it hears an event.
class ActingAbonne : public RecordingAbonne {
public:
    using RecordingAbonne::RecordingAbonne;
    // Records the event before acting, so the notice is kept whatever the action does to other
    // objects. The action must not delete this very object, since the function being run is one of
    // its members.
    int Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size) override
    {
        RecordingAbonne::Notify(publisher, event, payload, size);
        if (event == actOn && action)
            action();
        return 0;
    }
    // -1 matches none of the events sent here, so the subscriber just records until a test sets a
    // number and an action.
    int actOn = -1;
    std::function<void()> action;
};

TEST_F(SubscriptionTest, SubscribingTwiceListsOnceButNotifiesTwice)
{
    Publisher publisher;
    RecordingAbonne subscriber;
    SubscribeAbonne(&publisher, &subscriber);
    SubscribeAbonne(&publisher, &subscriber);
    // The list holds a subscriber once, while the notice, the subscriber's counter and the
    // publisher's hook follow each call. The counter is therefore not the number of publishers
    // followed.
    EXPECT_EQ(CountAbonnes(&publisher, 0), 1);
    EXPECT_EQ(subscriber.CountEvents(kAbonneEventSubscribed), 2);
    EXPECT_EQ(subscriber.GetSubscriptionCount(), 2u);
    EXPECT_EQ(publisher.added, 2);
    ASSERT_FALSE(subscriber.notices.empty());
    EXPECT_EQ(subscriber.notices[0].publisher, &publisher);
    EXPECT_EQ(subscriber.notices[0].payloadPublisher, &publisher);
    EXPECT_EQ(subscriber.notices[0].size, kBasePublisherRecordSize);
}

TEST_F(SubscriptionTest, TheLastUnsubscriptionDeletesThePublishersList)
{
    Publisher publisher;
    RecordingAbonne first, second;
    SubscribeAbonne(&publisher, &first);
    SubscribeAbonne(&publisher, &second);
    EXPECT_EQ(GetFirstAbonne(&publisher), &first);
    // A starting value, as subscribing may have moved the counter before. Removing first leaves it
    // unchanged; removing second, which ends the list, raises it by 1.
    const uint32_t changes = GetAbonneMapChangeCount();

    UnsubscribeAbonne(&publisher, &first);
    EXPECT_EQ(CountAbonnes(&publisher, 0), 1);
    EXPECT_EQ(GetAbonneMapChangeCount(), changes);
    UnsubscribeAbonne(&publisher, &second);
    EXPECT_EQ(CountAbonnes(&publisher, 0), 0);
    EXPECT_EQ(GetFirstAbonne(&publisher), nullptr);
    EXPECT_EQ(FindListAbonne(&publisher), nullptr);
    EXPECT_EQ(GetPublisherCount(), 0u);
    EXPECT_EQ(GetAbonneMapChangeCount(), changes + 1);
    EXPECT_EQ(first.GetSubscriptionCount(), 0u);
    EXPECT_EQ(publisher.removed, 2);
}

// A block with two graphics subscribed (a number label and a comment), each
// with a subscriber of its own.
struct TwoLevels {
    // Members are destroyed in reverse order, so declaring each publisher above its subscribers
    // makes the subscribers go first. label and comment are both subscriber and publisher.
    Publisher block;
    RecordingAbonne label{0x40000200};
    RecordingAbonne comment{0x40000080};
    RecordingAbonne underLabel{0x40000001};
    RecordingAbonne underComment{0x40000001};
    TwoLevels()
    {
        SubscribeAbonne(&block, &label);
        SubscribeAbonne(&block, &comment);
        SubscribeAbonne(&label, &underLabel);
        SubscribeAbonne(&comment, &underComment);
    }
};

TEST_F(SubscriptionTest, AKindFilterAppliesOnlyToTheDirectSubscribers)
{
    TwoLevels graph;
    const int value = 42;
    // Depth 2 with a filter for label's kind. Three subscribers hear the event, yet the result is
    // 1: those at the second level are reached without the filter, even below comment, which is
    // skipped itself.
    EXPECT_EQ(NotifyAbonnes(&graph.block, 9, &value, 4, 2, 0x40000200), 1);
    EXPECT_EQ(graph.label.CountEvents(9), 1);
    EXPECT_EQ(graph.comment.CountEvents(9), 0);
    EXPECT_EQ(graph.underLabel.CountEvents(9), 1);
    EXPECT_EQ(graph.underComment.CountEvents(9), 1);  // below a skipped subscriber
    EXPECT_EQ(graph.underComment.notices.back().publisher, &graph.comment);

    Publisher lonely;
    EXPECT_EQ(NotifyAbonnes(&lonely, 9, &value, 4, 2, 0), 0);
}

TEST_F(SubscriptionTest, DepthZeroAndOneAgreeForEveryDepthDrivenOperation)
{
    TwoLevels graph;
    for (int depth : {0, 1}) {
        SCOPED_TRACE(depth);
        graph.underLabel.notices.clear();
        graph.label.notices.clear();
        NotifyAbonnes(&graph.block, 14, nullptr, 4, depth, 0);
        EXPECT_EQ(graph.label.CountEvents(14), 1);
        EXPECT_EQ(graph.underLabel.CountEvents(14), 0);

        CBaseGestObjet collected;
        CollectAbonnes(&graph.block, collected, depth, 0);
        EXPECT_EQ(collected.GetCount(), 2);

        const QByteArray lists = WriteToMemory([&](CBaseBuffer& s) {
            SerializeListAbonne(s, &graph.block, depth);
        });
        // Kind, id and publisher id of 4 bytes each, a 2-byte count and two subscriber ids of 4
        // bytes make 22.
        EXPECT_EQ(lists.size(), 4 + 4 + 4 + 2 + 2 * 4);  // the block's list only
        const QByteArray records = WriteToMemory([&](CBaseBuffer& s) {
            SerializeAbonnes(s, &graph.block, depth);
        });
        EXPECT_EQ(records.size(), 2 * 8);  // the two graphics only
    }
    CBaseGestObjet deep;
    CollectAbonnes(&graph.block, deep, 2, 0);
    EXPECT_EQ(deep.GetCount(), 4);
    CBaseGestObjet deepOfKind;
    // Neither direct subscriber has this kind, yet the walk passes through them to the two below.
    // NotifyAbonnes differs: there the filter does not hold below the first level.
    CollectAbonnes(&graph.block, deepOfKind, 2, 0x40000001);  // the filter holds at every level
    EXPECT_EQ(deepOfKind.GetCount(), 2);
}

TEST_F(SubscriptionTest, SubscriberListRecordsAreStoredToTheByte)
{
    Publisher publisher;          // 1
    RecordingAbonne a, b;         // 2, 3
    // b is subscribed first although its id is higher: the stored ids 3, 2 follow the order of
    // subscription and not the ids.
    SubscribeAbonne(&publisher, &b);
    SubscribeAbonne(&publisher, &a);
    // The list has an id of its own, so it is asked for and not assumed. The expected bytes give
    // it one byte and three zeros, which holds for ids below 256.
    const uint32_t listId = FindListAbonne(&publisher)->GetId();
    const QByteArray bytes = WriteToMemory([&](CBaseBuffer& s) {
        SerializeListAbonne(s, &publisher, 0);
    });
    EXPECT_EQ(Hex(bytes), Hex(Bytes({0x03, 0, 0, 0x80, static_cast<int>(listId), 0, 0, 0, 1, 0, 0, 0,
                                     2, 0, 3, 0, 0, 0, 2, 0, 0, 0})));

    // Read back, the list holds the raw ids for the loader.
    QByteArray block = bytes;
    CBaseBuffer reader(false, kBaseMediumFile);
    reader.Attach(block.data(), static_cast<uint32_t>(block.size()));
    // Passes over the kind and the id, 4 bytes each, because the list's Serialize starts at the
    // publisher id.
    reader.Skip(8);
    CBaseListAbonne loaded;
    loaded.Serialize(reader);
    EXPECT_EQ(loaded.GetPublisherId(), 1u);
    EXPECT_EQ(loaded.GetRawIds(), (std::vector<uint32_t>{3, 2}));
    EXPECT_EQ(loaded.GetCount(), 0);

    // A publisher without subscribers stores nothing.
    Publisher alone;
    EXPECT_TRUE(WriteToMemory([&](CBaseBuffer& s) { SerializeListAbonne(s, &alone, 4); }).isEmpty());
}

TEST_F(SubscriptionTest, AllLevelsStopTwoLevelsBelowABlockGraphic)
{
    // block -> graphic (0x40000020) -> pin -> pin label -> too deep
    // block -> other (0x40000001) -> its subscriber -> and its subscriber
    Publisher block;
    // The limit counts from graphic: pin is one level below it, pinLabel two, and tooDeep, at
    // three, is left out. The branch under other is written down to level3, its end.
    RecordingAbonne graphic{0x40000020}, pin{0x40000100}, pinLabel{0x40000200}, tooDeep{0x40000001};
    RecordingAbonne other{0x40000001}, level2{0x40000002}, level3{0x40000004};
    SubscribeAbonne(&block, &graphic);
    SubscribeAbonne(&graphic, &pin);
    SubscribeAbonne(&pin, &pinLabel);
    SubscribeAbonne(&pinLabel, &tooDeep);
    SubscribeAbonne(&block, &other);
    SubscribeAbonne(&other, &level2);
    SubscribeAbonne(&level2, &level3);

    QByteArray block4094(256, '\0');
    CBaseBuffer stream(true, kBaseMediumTransfer);
    stream.Attach(block4094.data(), 256);
    stream.WriteDword(0);
    SerializeAbonnes(stream, &block, kAbonneAllLevels);
    std::vector<uint32_t> written;
    for (const sPosObjet& entry : stream.GetObjectPositions())
        written.push_back(entry.id);
    // The walk finishes one branch before the next, so pinLabel, three levels down, comes before
    // other, which is a direct subscriber.
    EXPECT_EQ(written, (std::vector<uint32_t>{graphic.GetId(), pin.GetId(), pinLabel.GetId(),
                                              other.GetId(), level2.GetId(), level3.GetId()}));
}

TEST_F(SubscriptionTest, DeletingAPublisherTellsEachSubscriber)
{
    auto publisher = std::make_unique<Publisher>();
    // Kept for comparison with the address in the notices; after the deletion nothing may be read
    // through it.
    CBaseObjet* const address = publisher.get();
    RecordingAbonne a, b;
    SubscribeAbonne(address, &a);
    SubscribeAbonne(address, &b);
    publisher.reset();
    for (RecordingAbonne* s : {&a, &b}) {
        ASSERT_EQ(s->CountEvents(kAbonneEventUnsubscribed), 1);
        EXPECT_EQ(s->notices.back().payloadPublisher, address);
        EXPECT_EQ(s->GetSubscriptionCount(), 0u);
    }
    EXPECT_EQ(GetPublisherCount(), 0u);
}

TEST_F(SubscriptionTest, ADeletedSubscriberLeavesNoEntryEvenWhenItsCounterSaysZero)
{
    Publisher followed, other;
    RecordingAbonne bystander;
    auto subscriber = std::make_unique<RecordingAbonne>();
    SubscribeAbonne(&followed, subscriber.get());
    SubscribeAbonne(&other, &bystander);
    // This lowers the counter from 1 to 0 while the entry under followed stays. The deletion below
    // must therefore search the lists and not trust the counter, or followed would keep a pointer
    // to a dead object.
    UnsubscribeAbonne(&other, subscriber.get());  // event 4 without being listed there
    EXPECT_EQ(subscriber->GetSubscriptionCount(), 0u);
    EXPECT_TRUE(IsAbonne(&followed, subscriber.get()));
    subscriber.reset();
    EXPECT_EQ(CountAbonnes(&followed, 0), 0);
    EXPECT_EQ(FindListAbonne(&followed), nullptr);
    EXPECT_EQ(followed.removed, 1);
    EXPECT_EQ(CountAbonnes(&other, 0), 1);
}

TEST_F(SubscriptionTest, LeavingEveryPublisherNoticesThemAllListedOrNot)
{
    Publisher p1, p2, p3;
    RecordingAbonne subscriber, bystander;
    SubscribeAbonne(&p1, &subscriber);
    SubscribeAbonne(&p2, &bystander);
    SubscribeAbonne(&p3, &subscriber);
    // A null publisher stands for all that have a list. bystander gives p2 one, so the subscriber
    // gets a notice for p2 without being listed there; p2's hook does not run, as removed stays 0.
    UnsubscribeAbonne(nullptr, &subscriber);
    std::vector<CBaseObjet*> noticed;
    for (const auto& n : subscriber.notices) {
        if (n.event == kAbonneEventUnsubscribed)
            noticed.push_back(n.payloadPublisher);
    }
    EXPECT_EQ(noticed, (std::vector<CBaseObjet*>{&p1, &p2, &p3}));
    EXPECT_EQ(CountAbonnes(&p1, 0) + CountAbonnes(&p3, 0), 0);
    EXPECT_EQ(CountAbonnes(&p2, 0), 1);
    EXPECT_EQ(p2.removed, 0);
    EXPECT_EQ(p1.removed, 1);

    // Leaving everywhere sends nothing.
    SubscribeAbonne(&p1, &subscriber);
    const std::size_t heard = subscriber.notices.size();
    // Takes the subscriber out of the lists without a notice, unlike the call with a null
    // publisher.
    UnsubscribeAbonneEverywhere(&subscriber);
    EXPECT_EQ(subscriber.notices.size(), heard);
    EXPECT_FALSE(IsAbonne(&p1, &subscriber));
}

TEST_F(SubscriptionTest, DeleteAbonnesDeletesEachCollectedObjectOnce)
{
    Publisher block;
    // Allocated with new because DeleteAbonnes deletes them; a local object or a smart pointer
    // would be destroyed twice.
    auto* graphic = new RecordingAbonne(0x40000020);
    auto* pin = new RecordingAbonne(0x40000100);
    SubscribeAbonne(&block, graphic);
    SubscribeAbonne(&block, pin);
    // With depth 2, pin is met under block and again under graphic, so a deletion for each meeting
    // would hit it twice.
    SubscribeAbonne(graphic, pin);  // collected at two levels
    const uint32_t graphicId = graphic->GetId();
    const uint32_t pinId = pin->GetId();
    DeleteAbonnes(&block, 2, 0);
    EXPECT_EQ(CBaseObjet::FindById(graphicId), nullptr);
    EXPECT_EQ(CBaseObjet::FindById(pinId), nullptr);
    EXPECT_EQ(GetPublisherCount(), 0u);
}

TEST_F(SubscriptionTest, DeleteAbonnesSurvivesADeletionThatTakesOthersWithIt)
{
    Publisher block;
    auto* owner = new ActingAbonne(0x40000020);
    auto* owned = new RecordingAbonne(0x40000200);
    // The owner deletes what it owns when it is deleted.
    struct OwningResource : CBaseOwnedResource {
        explicit OwningResource(CBaseObjet* o) : owned(o) {}
        ~OwningResource() override { delete owned; }
        CBaseObjet* owned;
    };
    owner->SetOwnedResource(std::make_unique<OwningResource>(owned));
    SubscribeAbonne(&block, owner);
    // Both are collected, and owner was subscribed first. Its deletion takes owned with it, so
    // DeleteAbonnes has to notice when a collected object is already gone.
    SubscribeAbonne(&block, owned);
    DeleteAbonnes(&block, 1, 0);
    EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), 1u);  // the block
}

TEST_F(SubscriptionTest, ANoticeThatDeletesAnotherSubscriberIsSafe)
{
    Publisher publisher;
    auto* first = new ActingAbonne;
    auto* second = new RecordingAbonne;
    RecordingAbonne third;
    SubscribeAbonne(&publisher, first);
    SubscribeAbonne(&publisher, second);
    SubscribeAbonne(&publisher, &third);
    first->actOn = 14;
    // second is deleted while the publisher is still going through its subscribers and before its
    // own turn; the walk has to pass over it and still reach third.
    first->action = [second] { delete second; };
    NotifyAbonnes(&publisher, 14, nullptr, 4, 1, 0);
    EXPECT_EQ(third.CountEvents(14), 1);
    EXPECT_EQ(CountAbonnes(&publisher, 0), 2);
    delete first;
}

TEST_F(SubscriptionTest, ListAllSubscribesOrUnsubscribesEveryElement)
{
    Publisher publisher;
    RecordingAbonne a, b;
    // The elements are local objects, so the list refers to them without owning them; deleting
    // them with the list would destroy them twice.
    CBaseGestObjet list;
    list.Add(&a);
    list.Add(&b);
    list.SubscribeAll(&publisher, true);
    EXPECT_EQ(CountAbonnes(&publisher, 0), 2);
    list.SubscribeAll(&publisher, false);
    EXPECT_EQ(CountAbonnes(&publisher, 0), 0);
    // By now the last unsubscription has removed the publisher's list, so the call has to cope
    // with an empty map.
    DeleteAllListsAbonne();
}

}  // namespace
