// Object ids, object records and positions, and the object lists.
#include "BaseTestSupport.h"

#include "base/BaseArray.h"
#include "base/BaseGestObjet.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Tests the objects and the lists that hold pointers to them. Objects get their numbers from one
// shared counter and can be looked up by them; streams and lists take numbers too, so the order in
// which a test creates things decides the ids in the expected bytes. The lists are checked for
// order, positions that stay valid, hooks, duplicates, sorting and who deletes the elements. Item
// supplies a chosen kind, a value to sort by and a count of hook calls.
class ObjectListTest : public BaseTest {};

// An object with a kind of our choosing that counts the lists it joins.
class Item : public CBaseObjet {
public:
    explicit Item(uint32_t kind = 0x20000099, int value = 0) : value(value) { SetKind(kind); }
    void OnAddedTo(CBaseGestObjet*) override { ++addedCount; }
    int value;
    int addedCount = 0;
};

std::vector<CBaseObjet*> ElementsOf(const CBaseGestObjet& list)
{
    return {list.Elements().begin(), list.Elements().end()};
}

TEST_F(ObjectListTest, IdsCountFromOneAndAreNeverReused)
{
    auto first = std::make_unique<Item>();
    auto second = std::make_unique<Item>();
    // The exact numbers count on the id counter standing at its start when the test begins.
    EXPECT_EQ(first->GetId(), 1u);
    EXPECT_EQ(second->GetId(), 2u);
    EXPECT_EQ(CBaseObjet::FindById(2), second.get());
    second.reset();
    // The number 2 is unused again, yet the next object gets 3: a stale id finds nothing rather
    // than a different object.
    EXPECT_EQ(CBaseObjet::FindById(2), nullptr);
    Item third;
    EXPECT_EQ(third.GetId(), 3u);

    // A copy takes a fresh id of its own and keeps the kind.
    Item copy(third);
    EXPECT_EQ(copy.GetId(), 4u);
    EXPECT_EQ(copy.GetKind(), third.GetKind());
    EXPECT_EQ(CBaseObjet::FindById(3), &third);
    EXPECT_EQ(CBaseObjet::FindById(4), &copy);

    // SetId moves the object in the id map.
    copy.SetId(40);
    EXPECT_EQ(CBaseObjet::FindById(40), &copy);
    EXPECT_EQ(CBaseObjet::FindById(4), nullptr);
}

TEST_F(ObjectListTest, AfterTheCounterRestartsANewObjectSkipsTheIdsOfLiveOnes)
{
    Item first;
    Item second;
    const std::size_t live = CBaseObjet::GetLiveObjectCount();
    // Restarting the counter while ids 1 and 2 are in use forces a clash: the next object would
    // get 1 and has to pass over both to 3.
    ResetObjectIdsForTests();
    {
        Item next;
        EXPECT_EQ(next.GetId(), 3u);
        EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), live + 1);
    }
    // The live objects are still found by their ids and counted.
    EXPECT_EQ(CBaseObjet::FindById(1), &first);
    EXPECT_EQ(CBaseObjet::FindById(2), &second);
    EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), live);
}

TEST_F(ObjectListTest, AnObjectRecordIsKindThenIdAndItsPositionIsRecordedUnlessZero)
{
    Item first(0x40000001);
    Item second(0x40000002);
    auto third = std::make_unique<Item>(0x40000002);
    QByteArray bytes = WriteToMemory([&](CBaseBuffer& s) {
        first.Serialize(s);
        second.Serialize(s);
        third->Serialize(s);
    });
    EXPECT_EQ(Hex(bytes), Hex(Bytes({1, 0, 0, 0x40, 1, 0, 0, 0, 2, 0, 0, 0x40, 2, 0, 0, 0,
                                     2, 0, 0, 0x40, 3, 0, 0, 0})));

    CBaseBuffer stream(true, kBaseMediumTransfer);
    stream.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    first.Serialize(stream);
    second.Serialize(stream);
    third->Serialize(stream);
    // Position 0 doubles as the answer for an unknown object, so a record at the very start is not
    // kept, and two of the three positions are stored.
    EXPECT_EQ(stream.GetObjectPosition(first.GetId()), 0u);  // written at position 0
    EXPECT_EQ(stream.GetObjectPosition(second.GetId()), 8u);
    ASSERT_EQ(stream.GetObjectPositions().size(), 2u);
    // Records are 8 bytes, four for the kind and four for the id. The second and third object
    // share this kind, at 8 and 16, and the first of them is answered.
    EXPECT_EQ(stream.FindPositionOfKind(0x40000002), 8u);
    EXPECT_EQ(stream.FindPositionOfKind(0x40000001), 0u);
}

TEST_F(ObjectListTest, FindPositionOfKindSkipsADeletedObject)
{
    QByteArray block(64, '\0');
    CBaseBuffer stream(true, kBaseMediumTransfer);
    stream.Attach(block.data(), 64);
    stream.WriteDword(0);  // so that records are not at position 0
    auto gone = std::make_unique<Item>(0x20000017);
    Item kept(0x20000017);
    gone->Serialize(stream);
    kept.Serialize(stream);
    // After the leading dword the records lie at 4 and 4 + 8 = 12. Deleting the first object makes
    // its position stop counting, and the search goes on to the second.
    EXPECT_EQ(stream.FindPositionOfKind(0x20000017), 4u);
    gone.reset();
    EXPECT_EQ(stream.FindPositionOfKind(0x20000017), 12u);
}

TEST_F(ObjectListTest, AddCallsTheHookOnlyWhenItAdds)
{
    Item item;
    CBaseGestObjet unique;
    // Lists refuse duplicates by default: the second Add returns the position of the element
    // already there and does not call the hook.
    const CBasePos first = unique.Add(&item);
    const CBasePos again = unique.Add(&item);
    EXPECT_TRUE(first == again);
    EXPECT_EQ(unique.GetCount(), 1);
    EXPECT_EQ(item.addedCount, 1);
    EXPECT_FALSE(unique.Add(nullptr));

    CBaseGestObjet duplicates;
    duplicates.SetAllowDuplicates(true);
    duplicates.Add(&item);
    duplicates.Add(&item);
    EXPECT_EQ(duplicates.GetCount(), 2);
    EXPECT_EQ(item.addedCount, 3);
}

// Writes an object into a block of the given size; the stream takes the next
// id, so a member-list record made while writing takes the one after.
QByteArray WriteObject(CBaseObjet& object, int size)
{
    // The fill shows in the hex dump where the record left a byte unwritten, and the end check
    // means that the caller's size must be exact.
    QByteArray block(size, '\xAA');
    CBaseBuffer stream(true, kBaseMediumTransfer);
    stream.Attach(block.data(), static_cast<uint32_t>(size));
    object.Serialize(stream);
    EXPECT_TRUE(stream.IsEnd());
    return block;
}

TEST_F(ObjectListTest, AnEmptyListIsStoredAsHeaderCountAndAnEmptyMemberList)
{
    CBaseGestObjet list;  // id 1, the stream 2, the member list 3
    // The list's own header takes 4 + 4 + 2 = 10 bytes and the empty member list 4 + 4 + 4 + 2 =
    // 14, together 24.
    const QByteArray bytes = WriteObject(list, 24);
    // kind, id, u16 0, then the member list: kind, its own id, owner id, u16 0
    EXPECT_EQ(Hex(bytes), Hex(Bytes({0, 0, 0, 0x80, 1, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0x20, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0})));
}

TEST_F(ObjectListTest, AListRecordNamesItsMembersInOrder)
{
    Item a;  // 1
    Item b;  // 2
    CBaseGestObjet list;  // 3, the stream 4, the member list 5
    list.Add(&b);
    list.Add(&a);
    const QByteArray bytes = WriteObject(list, 32);
    EXPECT_EQ(Hex(bytes), Hex(Bytes({0, 0, 0, 0x80, 3, 0, 0, 0, 2, 0,
                                     0, 0, 0, 0x20, 5, 0, 0, 0, 3, 0, 0, 0, 2, 0,
                                     2, 0, 0, 0, 1, 0, 0, 0})));
}

TEST_F(ObjectListTest, PositionsSurviveOtherInsertsAndRemovals)
{
    Item a, b, c, d;
    CBaseGestObjet list;
    list.Add(&a);
    const CBasePos atB = list.Add(&b);
    list.Add(&c);
    EXPECT_TRUE(list.Remove(&a));
    EXPECT_FALSE(list.Remove(&a));
    list.Add(&d);
    EXPECT_EQ(list.PeekAt(atB), &b);
    CBasePos walk = atB;
    // GetNext returns the element at the position and then moves the position on. After d it is
    // empty, and a further call answers null.
    EXPECT_EQ(list.GetNext(walk), &b);
    EXPECT_EQ(list.GetNext(walk), &c);
    EXPECT_EQ(list.GetNext(walk), &d);
    EXPECT_FALSE(walk);
    EXPECT_EQ(list.GetNext(walk), nullptr);
    EXPECT_EQ(list.PeekAt(list.GetTailPosition()), &d);
    EXPECT_EQ(list.PeekAt(CBasePos()), nullptr);
}

TEST_F(ObjectListTest, FindNextOfKindLeavesThePositionAfterTheFind)
{
    Item a(1), b(2), c(1), d(2);
    CBaseGestObjet list;
    for (Item* item : {&a, &b, &c, &d})
        list.Add(item);
    CBasePos position = list.GetHeadPosition();
    // The position ends up behind the element found, so the same call can be repeated to visit the
    // next match; a hit on the last element or no hit leaves it empty.
    EXPECT_EQ(list.FindNextOfKind(position, 2), &b);
    EXPECT_EQ(list.PeekAt(position), &c);
    EXPECT_EQ(list.FindNextOfKind(position, 2), &d);
    EXPECT_FALSE(position);
    position = list.GetTailPosition();
    EXPECT_EQ(list.FindNextOfKind(position, 1), nullptr);  // last element of another kind
    EXPECT_FALSE(position);

    CBaseGestObjet ones;
    list.CollectOfKind(ones, 1);
    EXPECT_EQ(ElementsOf(ones), (std::vector<CBaseObjet*>{&a, &c}));
}

TEST_F(ObjectListTest, SortListOrdersByTheComparison)
{
    Item a(1, 30), b(1, 10), c(1, 20), d(1, 10);
    CBaseGestObjet list;
    for (Item* item : {&a, &b, &c, &d})
        list.Add(item);
    // The comparison answers 1 when x is the greater and 0 otherwise, so equal values give 0 both
    // ways. SortList reverses the order when its first argument is 1.
    const auto greater = [](CBaseObjet* x, CBaseObjet* y) {
        return static_cast<Item*>(x)->value > static_cast<Item*>(y)->value ? 1 : 0;
    };
    list.SortList(0, greater);
    std::vector<int> values;
    for (CBaseObjet* o : list.Elements())
        values.push_back(static_cast<Item*>(o)->value);
    EXPECT_EQ(values, (std::vector<int>{10, 10, 20, 30}));
    list.SortList(1, greater);
    values.clear();
    for (CBaseObjet* o : list.Elements())
        values.push_back(static_cast<Item*>(o)->value);
    EXPECT_EQ(values, (std::vector<int>{30, 20, 10, 10}));
}

TEST_F(ObjectListTest, MoveBeforeAndMoveToEndInOrder)
{
    Item a, b, c, d;
    CBaseGestObjet list;
    for (Item* item : {&a, &b, &c, &d})
        list.Add(item);
    const CBasePos moved = list.MoveBefore(&d, &b);
    EXPECT_EQ(list.PeekAt(moved), &d);
    EXPECT_EQ(ElementsOf(list), (std::vector<CBaseObjet*>{&a, &d, &b, &c}));
    EXPECT_FALSE(list.MoveBefore(&d, nullptr));

    CBaseGestObjet selection;
    selection.Add(&c);
    selection.Add(&a);
    CBaseGestObjet sheet;
    for (Item* item : {&a, &b, &c, &d})
        sheet.Add(item);
    selection.MoveToEndInOrder(sheet);
    // The selected elements go to the end in the selection's order, c before a, not in the order
    // they had in the sheet.
    EXPECT_EQ(ElementsOf(sheet), (std::vector<CBaseObjet*>{&b, &d, &c, &a}));
}

// A long list finds its elements through an index that every change of the
// list must keep right: after each step, Find answers the first occurrence
// (or none) exactly as a walk of the elements does, and Add adds only what is
// absent.
TEST_F(ObjectListTest, ALongListFindsTheFirstOccurrenceAfterEveryKindOfChange)
{
    std::vector<std::unique_ptr<Item>> items;
    for (int i = 0; i < 80; ++i)
        items.push_back(std::make_unique<Item>(0x20000099, i));
    const auto item = [&](int i) { return items[std::size_t(i)].get(); };
    CBaseGestObjet list;
    CBaseGestObjet other;
    // Recomputes the answer from the elements alone, for all 80 items, so absent ones are checked
    // for an empty position too. ASSERT_TRUE leaves only this lambda on a failure; the test goes
    // on with its next step.
    const auto expectFindsAsAWalkDoes = [&](const char* step) {
        for (const auto& candidate : items) {
            const CBasePos found = list.Find(candidate.get());
            CBasePos walk = list.GetHeadPosition();
            CBasePos first;
            // GetNext moves at past the element it returns, so walk keeps the position that
            // belongs to that element.
            for (CBasePos at = walk; at; walk = at) {
                if (list.GetNext(at) == candidate.get()) {
                    first = walk;
                    break;
                }
            }
            ASSERT_TRUE(found == first) << step << ", element " << candidate->value;
        }
    };
    for (int i = 0; i < 60; ++i)
        list.Add(item(i));
    list.Add(item(5));  // present: not added again
    EXPECT_EQ(list.GetCount(), 60);
    expectFindsAsAWalkDoes("after adds");
    list.SetAllowDuplicates(true);
    list.Add(item(7));
    list.Add(item(70));
    expectFindsAsAWalkDoes("after adds of duplicates");
    list.Remove(item(7));  // the first occurrence goes; the second is found now
    expectFindsAsAWalkDoes("after a remove");
    list.Remove(item(7));  // then the last one
    expectFindsAsAWalkDoes("after the last occurrence removed");
    list.Remove(item(30));
    expectFindsAsAWalkDoes("after a remove of an element held once");
    // Item 70 stood last and goes to the front, so the places of all the others change.
    list.MoveBefore(item(70), item(0));
    expectFindsAsAWalkDoes("after a move");
    list.SortList(0, [](CBaseObjet* a, CBaseObjet* b) {
        return static_cast<Item*>(a)->value < static_cast<Item*>(b)->value ? 1 : 0;
    });
    expectFindsAsAWalkDoes("after a sort");
    for (int i = 40; i < 50; ++i)
        other.Add(item(i));
    list.RemoveList(other);
    expectFindsAsAWalkDoes("after a list removed");
    list.AppendList(other);
    expectFindsAsAWalkDoes("after a list appended");
    other.Add(item(75));
    other.MoveToEndInOrder(list);
    expectFindsAsAWalkDoes("after moves to the end");
    list.RemoveAll();
    expectFindsAsAWalkDoes("after emptying");
    for (int i = 79; i >= 0; --i)
        list.Add(item(i));
    expectFindsAsAWalkDoes("after filling again");
    list.CopyFrom(other);
    expectFindsAsAWalkDoes("after a copy");
}

TEST_F(ObjectListTest, AppendAndRemoveListsChangeNoOwnership)
{
    Item a, b, c;
    CBaseGestObjet first;
    first.Add(&a);
    first.Add(&b);
    CBaseGestObjet second;
    second.Add(&b);
    second.AppendList(first);
    // AppendList takes b a second time although this list refuses duplicates in Add; RemoveList
    // then removes both.
    EXPECT_EQ(ElementsOf(second), (std::vector<CBaseObjet*>{&b, &a, &b}));
    second.Add(&c);
    second.RemoveList(first);
    EXPECT_EQ(ElementsOf(second), (std::vector<CBaseObjet*>{&c}));
}

TEST_F(ObjectListTest, ACopyOfAnOwningListDoesNotOwnUnlessOwnershipMoves)
{
    const std::size_t before = CBaseObjet::GetLiveObjectCount();
    {
        CBaseGestObjet owner(true);
        owner.Add(new Item);
        owner.Add(new Item);
        CBaseGestObjet copy;
        // Set beforehand to show that CopyFrom clears the flag. The copy is destroyed before the
        // owner, so two owning lists would delete the two items twice.
        copy.SetOwnsChildren(true);
        copy.CopyFrom(owner);
        EXPECT_FALSE(copy.OwnsChildren());
        EXPECT_TRUE(owner.OwnsChildren());
        EXPECT_EQ(copy.GetCount(), 2);
    }  // the owner deletes the two items once
    EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), before);

    auto owner = std::make_unique<CBaseGestObjet>(true);
    owner->Add(new Item);
    CBaseGestObjet heir;
    heir.CopyFromTakingOwnership(*owner);
    EXPECT_TRUE(heir.OwnsChildren());
    EXPECT_FALSE(owner->OwnsChildren());
    // The item must outlive its first list; the lookup by id below shows that it is still alive.
    owner.reset();
    ASSERT_EQ(heir.GetCount(), 1);
    EXPECT_NE(CBaseObjet::FindById(heir.GetHead()->GetId()), nullptr);
}

TEST_F(ObjectListTest, DeleteAllDeletesEachElementOnce)
{
    CBaseGestObjet list(true);
    auto* item = new Item;
    // The id is kept because the pointer must not be used after DeleteAll; the lookup by id then
    // tells that the object is gone.
    const uint32_t id = item->GetId();
    list.Add(item);
    list.Add(new Item);
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(CBaseObjet::FindById(id), nullptr);
}

// Deleting a long owning list, each element looks the list over as it goes
// (a block leaving its program does): it no longer finds itself, and finds
// every element still to be deleted.
TEST_F(ObjectListTest, ElementsDeletedWithTheirListFindWhatIsLeftOfIt)
{
    struct Looking : Item {
        CBaseGestObjet* list = nullptr;
        std::vector<Looking*>* left = nullptr;
        std::vector<std::string>* faults = nullptr;
        ~Looking() override
        {
            // The element first strikes itself from the vector, which then names exactly those
            // still to be deleted. To pass, the list must drop an element before deleting it and
            // keep the others findable meanwhile.
            std::erase(*left, this);
            if (list->Find(this))
                faults->push_back("finds itself: " + std::to_string(value));
            for (Looking* other : *left) {
                if (!list->Find(other))
                    faults->push_back(std::to_string(value) + " misses " + std::to_string(other->value));
            }
        }
    };
    // The vectors are declared before the list and so outlive it, which the destructors need when
    // a failed assertion leaves the elements to the list.
    std::vector<Looking*> left;
    std::vector<std::string> faults;
    CBaseGestObjet list(true);
    for (int i = 0; i < 50; ++i) {
        auto* element = new Looking;
        element->value = i;
        element->list = &list;
        element->left = &left;
        element->faults = &faults;
        left.push_back(element);
        list.Add(element);
    }
    ASSERT_TRUE(list.Find(left.front()));  // the index is made while the list is whole
    list.DeleteAll();
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(faults, std::vector<std::string>{});
}

TEST_F(ObjectListTest, ArraySortsByLeftOrTopAndKeepsEqualOnesInOrder)
{
    std::map<const CBaseObjet*, BaseRect> rects;
    // The array gets its rectangles from this function, as the items hold none; at throws for an
    // item without one.
    CBaseArray array([&rects](const CBaseObjet* o) { return rects.at(o); });
    Item a, b, c, d;
    rects[&a] = {30, 1, 0, 0};
    rects[&b] = {10, 3, 0, 0};
    rects[&c] = {20, 2, 0, 0};
    rects[&d] = {10, 0, 0, 0};
    for (Item* item : {&a, &b, &c, &d})
        array.Add(item);

    EXPECT_EQ(array.Sort(true, kBaseSortByLeft), 3);  // skip: nothing moves
    EXPECT_EQ(array.GetAt(0), &a);

    // By left, b and d are both 10 and keep the order they were added in; c with 20 and a with 30
    // follow.
    EXPECT_EQ(array.Sort(false, kBaseSortByLeft), 3);
    EXPECT_EQ((std::vector<CBaseObjet*>{array.GetAt(0), array.GetAt(1), array.GetAt(2), array.GetAt(3)}),
              (std::vector<CBaseObjet*>{&b, &d, &c, &a}));
    array.Sort(false, kBaseSortByTop);
    EXPECT_EQ((std::vector<CBaseObjet*>{array.GetAt(0), array.GetAt(1), array.GetAt(2), array.GetAt(3)}),
              (std::vector<CBaseObjet*>{&d, &a, &c, &b}));

    CBaseArray single;
    // Nothing was added to this array, and the answer is 0, not -1.
    EXPECT_EQ(single.Sort(false, kBaseSortByLeft), 0);
}

TEST_F(ObjectListTest, OwnedResourceGoesWithTheObjectAndTheOwnerListIsNotOwned)
{
    struct Resource : CBaseOwnedResource {
        explicit Resource(bool& freed) : freed(freed) {}
        ~Resource() override { freed = true; }
        bool& freed;
    };
    bool freed = false;
    CBaseGestObjet owner;
    {
        Item item;
        item.SetOwnedResource(std::make_unique<Resource>(freed));
        // The owner list lives on the stack and outlasts the item, so deleting it with the item
        // would destroy it twice.
        item.SetOwnerList(&owner);
        EXPECT_EQ(item.GetOwnerList(), &owner);
    }
    EXPECT_TRUE(freed);
}

}  // namespace
