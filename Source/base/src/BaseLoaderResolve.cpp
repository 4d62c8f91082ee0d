// After the records: references rebuilt, the post-load passes, and the
// clean-up of a failed load.
#include "BaseLoaderInternal.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseGestObjet.h"
#include "base/BaseUserInteraction.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace baseloader;

namespace {

void SubscribeResolved(CBaseObjet* publisher, const CBaseListAbonne& list)
{
    for (uint32_t rawId : list.GetRawIds()) {
        if (auto* subscriber = dynamic_cast<CBaseAbonne*>(Context().Find(rawId)))
            SubscribeAbonne(publisher, subscriber);
    }
}

bool IsWindowKind(uint32_t kind)
{
    return (kind & BaseKind::kWindowFamily) != 0;
}

// Runs PostLoad on the objects of a pass, in record order, looking each
// stored id up again so that an object deleted by an earlier step is skipped.
template <typename Select, typename Before>
void RunPass(CBaseBuffer& stream, const std::vector<uint32_t>& storedIds, Select select, Before before)
{
    for (uint32_t storedId : storedIds) {
        CBaseObjet* object = Context().Find(storedId);
        if (object && select(object)) {
            before(object);
            // before may have deleted the object
            if (Context().Find(storedId) == object)
                object->PostLoad(stream);
        }
    }
}

bool IsGraphe(CBaseObjet* object)
{
    return object->GetKind() == BaseKind::kGraphe;
}

bool IsMacroDef(CBaseObjet* object)
{
    return object->GetKind() == BaseKind::kMacroDef;
}

// A macro view's record that no view took is kept for the definition that
// names it; one that no definition claimed belongs to nothing and goes, with
// its graphics.
void DeleteUnclaimedRecords()
{
    auto& context = Context();
    std::vector<uint32_t> unclaimed;
    for (CBaseObjet* object : context.LiveCreatedObjects())
        if (object->GetKind() == BaseKind::kMacroView && !context.IsClaimed(object))
            unclaimed.push_back(object->GetId());
    for (uint32_t id : unclaimed)
        if (CBaseObjet* record = CBaseObjet::FindById(id))
            DeleteCreated(record);
}

}  // namespace

namespace baseloader {

bool ResolveSerialiseLists()
{
    auto& context = Context();
    bool complete = true;
    // The owning list each member joined during this resolution: an object
    // freed by two lists, or a list that owns itself through its members,
    // would be freed twice or inside its own destructor.
    std::unordered_map<const CBaseObjet*, const CBaseGestObjet*> ownerOf;
    auto ownsAncestor = [&ownerOf](const CBaseObjet* member, const CBaseGestObjet* list) {
        for (const CBaseObjet* up = list; up;) {
            if (up == member)
                return true;
            const auto it = ownerOf.find(up);
            up = it == ownerOf.end() ? nullptr : it->second;
        }
        return false;
    };
    for (uint32_t ownerId : context.memberLists.KeysInOrder()) {
        const CBaseSerialiseList* list = context.memberLists.Get(ownerId);
        // A list whose owner is missing is dropped; the others still resolve.
        auto* owner = dynamic_cast<CBaseGestObjet*>(context.Find(ownerId));
        if (owner) {
            for (uint32_t rawId : list->GetRawIds()) {
                CBaseObjet* member = context.Find(rawId);
                if (!member) {
                    complete = false;
                    continue;
                }
                if (member == owner)
                    ThrowBaseException(CBaseException::kUnexpectedData);
                if (owner->OwnsChildren()) {
                    const auto it = ownerOf.find(member);
                    const bool ownedElsewhere =
                        it != ownerOf.end() && (it->second != owner || owner->AllowsDuplicates());
                    if (ownedElsewhere || ownsAncestor(member, owner))
                        ThrowBaseException(CBaseException::kUnexpectedData);
                    ownerOf[member] = owner;
                }
                owner->Add(member);
                context.NoteListMember(owner, member);
            }
        } else {
            complete = false;
        }
        context.memberLists.Remove(ownerId);
    }
    return complete;
}

void ResolveBlockSubscriptions()
{
    auto& context = Context();
    if (!IsSupervision())
        return;
    for (uint32_t publisherId : context.subscriberLists.KeysInOrder()) {
        CBaseObjet* publisher = context.Find(publisherId);
        IBaseBlock* block = AsBlock(publisher);
        if (!block || block->GetBlockNumber() < kBaseFirstInnerBlockNumber || block->HoldsInnerBlocks())
            continue;  // left to ResolveListsAbonne
        CBaseObjet* inGraph =
            context.document ? context.document->FindBlockByNumber(block->GetBlockNumber()) : nullptr;
        if (inGraph) {
            SubscribeResolved(inGraph, *context.subscriberLists.Get(publisherId));
            context.subscriberLists.Remove(publisherId);
        } else {
            block->SetLoadError(BlockErrorText(*block, LoadResString(kTextNotInProgram)));
        }
    }
}

bool ResolveListsAbonne()
{
    auto& context = Context();
    bool complete = true;
    for (uint32_t publisherId : context.subscriberLists.KeysInOrder()) {
        // A list whose publisher is missing is dropped; the others still resolve.
        if (CBaseObjet* publisher = context.Find(publisherId))
            SubscribeResolved(publisher, *context.subscriberLists.Get(publisherId));
        else
            complete = false;
        context.subscriberLists.Remove(publisherId);
    }
    return complete;
}

void ResolveLinks()
{
    auto& context = Context();
    for (uint32_t storedId : context.StoredIdsInOrder()) {
        // Each object is looked up again: deleting links deletes loaded objects.
        CBaseObjet* object = context.Find(storedId);
        if (!object || object->GetKind() != BaseKind::kGestLien || !context.IsCreated(object))
            continue;
        if (auto* holder = dynamic_cast<IBaseLinkHolder*>(object)) {
            CBaseGestObjet dropped(true);
            holder->TransferLinks(IsSupervision(), dropped);
            // The links kept draw with their output's name and mode.
            if (context.Find(storedId) == object)
                holder->JoinSourcePin();
        }
    }
    std::vector<uint32_t> queue;
    queue.swap(context.deletionQueue);
    for (uint32_t storedId : queue) {
        CBaseObjet* object = context.Find(storedId);
        if (object && context.IsCreated(object))
            DeleteCreated(object);
    }
}

}  // namespace baseloader

namespace {
int g_loadRemovedBlocks = 0;
}  // namespace

int GetLoadRemovedBlocks()
{
    return g_loadRemovedBlocks;
}

void ClearLoadRemovedBlocks()
{
    g_loadRemovedBlocks = 0;
}

bool PostLoadObjects(CBaseBuffer& stream)
{
    auto& context = Context();
    context.subscriberLists.Clear();
    context.memberLists.Clear();

    const std::vector<uint32_t> storedIds = context.StoredIdsInOrder();
    auto nothing = [](CBaseObjet*) {};

    RunPass(stream, storedIds, IsGraphe, nothing);
    RunPass(stream, storedIds, [](CBaseObjet* o) { return IsWindowKind(o->GetKind()); }, nothing);

    // A definition that merged itself into an equal one leaves the map.
    std::unordered_set<const CBaseObjet*> merged;
    for (uint32_t storedId : storedIds) {
        CBaseObjet* object = context.Find(storedId);
        if (!object || !IsMacroDef(object))
            continue;
        object->PostLoad(stream);
        if (context.Find(storedId) != object)
            merged.insert(object);
    }

    RunPass(stream, storedIds, [](CBaseObjet* o) { return AsBlock(o) != nullptr; },
            [&](CBaseObjet* object) {
                IBaseBlock* block = AsBlock(object);
                if (block->GetBlockFamily() != kBaseFamilyMacroBlock)
                    return;
                const auto it = context.macroOfBlock.find(object->GetId());
                if (it != context.macroOfBlock.end() && merged.count(it->second))
                    block->SetDefinition(nullptr);
            });
    RunPass(stream, storedIds,
            [](CBaseObjet* o) {
                return !IsGraphe(o) && !IsWindowKind(o->GetKind()) && !IsMacroDef(o) && !AsBlock(o);
            },
            nothing);

    DeleteUnclaimedRecords();

    for (uint32_t storedId : storedIds) {
        IBaseBlock* block = AsBlock(context.Find(storedId));
        if (block && block->HasLoadError()) {
            block->ReportErrorAndRemove();
            ++g_loadRemovedBlocks;
        }
    }

    bool result = true;
    if (stream.GetMedium() == kBaseMediumFile && ReportLoadMessages(true) != 0)
        result = false;
    context.Clear();
    return result;
}

void CleanupLoadedObjects()
{
    auto& context = Context();
    const std::vector<CBaseObjet*> created = context.LiveCreatedObjects();
    for (CBaseObjet* object : created)
        UnsubscribeAllAbonnes(object);

    // Objects that existed before the load (the graph, window parts) keep
    // nothing that the load made.
    const std::unordered_set<CBaseObjet*> createdSet(created.begin(), created.end());
    for (CBaseObjet* object : context.ObjectsInOrder()) {
        auto* list = dynamic_cast<CBaseGestObjet*>(object);
        if (!list || createdSet.count(object))
            continue;
        for (CBaseObjet* element : std::vector<CBaseObjet*>(list->Elements().begin(), list->Elements().end())) {
            if (createdSet.count(element))
                list->Remove(element);
        }
    }

    // An object that an owning list of the load holds goes with that list,
    // whatever the record order was; such a list never frees what the load
    // did not make.
    std::unordered_set<CBaseObjet*> heldByList;
    for (CBaseObjet* object : created) {
        auto* list = dynamic_cast<CBaseGestObjet*>(object);
        if (!list || !list->OwnsChildren())
            continue;
        for (CBaseObjet* element : std::vector<CBaseObjet*>(list->Elements().begin(), list->Elements().end())) {
            if (createdSet.count(element))
                heldByList.insert(element);
            else
                list->Remove(element);
        }
    }

    // A claimed record goes with the object that holds it, which the load
    // made too.
    std::unordered_set<const CBaseObjet*> claimed;
    for (CBaseObjet* object : created)
        if (context.IsClaimed(object))
            claimed.insert(object);

    std::vector<uint32_t> ids;
    for (CBaseObjet* object : created)
        ids.push_back(object->GetId());
    // Deleting one object may delete others with it: each is looked up again.
    // The maps stay until the end, so that each object deleted leaves the
    // lists of the load that still name it, whatever the record order was.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CBaseObjet* object = CBaseObjet::FindById(ids[i]);
        if (object == created[i] && !heldByList.count(object) && !claimed.count(object))
            delete object;
    }
    context.Clear();
    context.messages.clear();
}

void CleanupAfterStreamFailure(const CBaseException* error)
{
    CleanupLoadedObjects();
    if (!error)
        return;
    QString text;
    error->GetErrorMessage(text);
    MessageBoxText(text, kBaseMbOk);
}
