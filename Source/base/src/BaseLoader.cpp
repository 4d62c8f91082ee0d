#include "base/BaseLoader.h"

#include "BaseLoadContext.h"
#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseGestObjet.h"
#include "base/BaseTypes.h"
#include "base/BaseUserInteraction.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr uint32_t kTextFunctionError = 37115;     // "Fonction %s (%d) : %s"
constexpr uint32_t kTextNotInProgram = 37658;      // supervision blocks must belong to the program
constexpr uint32_t kTextWillBeDestroyed = 37064;   // the function and its links will be destroyed
constexpr uint32_t kTextBlockNumber = 38098;       // "Numéro de bloc"

struct Factory {
    std::unordered_map<uint32_t, BaseObjectCreator> creators;
    BaseTypeConverter converter;
};

Factory& TheFactory()
{
    static auto* factory = new Factory;
    return *factory;
}

CBaseLoadContext& Context()
{
    return CBaseLoadContext::Get();
}

uint16_t MacroMapKey(uint16_t keyOrType)
{
    return static_cast<uint16_t>(keyOrType + 0x500);
}

bool IsMacroType(uint16_t type)
{
    return type >= kBaseFirstMacroType && type <= kBaseLastMacroType;
}

bool IsWindowKind(uint32_t kind)
{
    return (kind & BaseKind::kWindowFamily) != 0;
}

IBaseBlock* AsBlock(CBaseObjet* object)
{
    return dynamic_cast<IBaseBlock*>(object);
}

bool IsSupervision()
{
    return Context().mode == kBaseLoadModeSupervision;
}

// Makes an object through the registered creator; an unknown kind, or a
// creator that makes nothing, ends the load: records carry no length, so the
// rest of the stream could not be read from the right place.
std::unique_ptr<CBaseObjet> Create(uint32_t kind, uint16_t word)
{
    const auto& creators = TheFactory().creators;
    const auto it = creators.find(kind);
    if (it == creators.end() || !it->second)
        ThrowBaseException(CBaseException::kUnexpectedData);
    std::unique_ptr<CBaseObjet> object(it->second({kind, word, Context().document}));
    if (!object)
        ThrowBaseException(CBaseException::kUnexpectedData);
    return object;
}

// Reads a record that no object of the document receives into a detached
// object of its class and drops it.
void ConsumeDetached(CBaseBuffer& stream, uint32_t kind)
{
    std::unique_ptr<CBaseObjet> part = Create(kind, 0);
    part->Serialize(stream);
}

uint16_t ConvertType(CBaseBuffer& stream, uint16_t storedType)
{
    const auto& converter = TheFactory().converter;
    return converter ? converter(stream.GetFamily(), storedType) : storedType;
}

uint16_t AllocateTransferKey()
{
    auto& context = Context();
    uint16_t key = kBaseNoMacroKey;
    if (context.document) {
        key = context.document->AllocateMacroKey(context.reservedKeys);
    } else {
        for (uint16_t candidate = kBaseFirstMacroType; candidate <= kBaseLastMacroType; ++candidate) {
            if (std::find(context.reservedKeys.begin(), context.reservedKeys.end(), candidate)
                == context.reservedKeys.end()) {
                key = candidate;
                break;
            }
        }
    }
    context.reservedKeys.push_back(key);
    return key;
}

// The object that a record of this kind fills or creates; null when the
// record was read into a detached object and dropped. Sets created when the
// object is new.
CBaseObjet* MakeObject(CBaseBuffer& stream, uint32_t kind, bool& created,
                       std::unique_ptr<CBaseObjet>& owned, uint16_t& word)
{
    auto& context = Context();
    IBaseDocument* document = context.document;
    created = false;
    switch (kind) {
    case BaseKind::kEditView:
    case BaseKind::kFaceAvantBar:
    case BaseKind::kLdParamView:
    case BaseKind::kGraphe: {
        CBaseObjet* existing = nullptr;
        if (document)
            existing = kind == BaseKind::kGraphe ? document->GetGraphe()
                                                 : document->GetWindowObjectPart(kind);
        if (!existing)
            ConsumeDetached(stream, kind);
        return existing;
    }
    case BaseKind::kSupervisionView:
    case BaseKind::kPreviewView:
        ConsumeDetached(stream, kind);
        return nullptr;
    case BaseKind::kMacroView: {
        CBaseObjet* view = document ? document->CreateMacroView() : nullptr;
        if (!view)
            ConsumeDetached(stream, kind);
        return view;
    }
    case BaseKind::kSerialiseList:
        owned = std::make_unique<CBaseSerialiseList>();
        return owned.get();
    case BaseKind::kListAbonne:
        owned = std::make_unique<CBaseListAbonne>();
        return owned.get();
    case BaseKind::kGestObjet:
        owned = std::make_unique<CBaseGestObjet>();
        break;
    case BaseKind::kBlock: {
        stream.ReadWord(word);
        uint16_t type = ConvertType(stream, word);
        CBaseObjet* definition = nullptr;
        if (IsMacroType(type)) {
            if (IsSupervision() && document)
                definition = document->FindMacroDef(type);
            if (!definition) {
                const auto it = context.macroKeys.find(MacroMapKey(type));
                definition = it == context.macroKeys.end() ? nullptr : it->second;
            }
            if (!definition)
                type = kBaseNoMacroKey;
        }
        owned = Create(kind, type);
        if (IBaseBlock* block = AsBlock(owned.get())) {
            if (definition) {
                context.macroOfBlock[owned->GetId()] = definition;
                block->SetDefinition(definition);
            }
            block->CreateInstance();
        }
        break;
    }
    case BaseKind::kMetierBlock: {
        stream.ReadWord(word);
        owned = Create(kind, ConvertType(stream, word));
        if (IBaseBlock* block = AsBlock(owned.get()))
            block->CreateInstance();
        break;
    }
    case BaseKind::kMacroDef: {
        stream.ReadWord(word);
        uint16_t key = word;
        if (stream.GetMedium() != kBaseMediumFile)
            key = IsSupervision() ? kBaseNoMacroKey : AllocateTransferKey();
        owned = Create(kind, key);
        context.macroKeys[MacroMapKey(word)] = owned.get();
        break;
    }
    default:
        owned = Create(kind, 0);
        break;
    }
    created = true;
    context.NoteCreated(owned.get());
    return owned.release();
}

// Deletes an object this load made and forgets it.
void DeleteCreated(CBaseObjet* object)
{
    Context().ForgetCreated(object);
    delete object;
}

// The supervision view receives copies of objects of the same run's program:
// copies of live blocks and definitions stand for the live ones, blocks that
// are not in the program carry an error, links are dropped.
CBaseObjet* ApplySupervisionRules(CBaseObjet* object, uint32_t storedId, uint16_t storedWord)
{
    auto& context = Context();
    if (IBaseBlock* block = AsBlock(object)) {
        CBaseObjet* live = CBaseObjet::FindById(storedId);
        if (live && live != object && AsBlock(live)) {
            if (block->GetBlockFamily() == kBaseFamilyMacroBlock)
                context.deletionQueue.push_back(block->GetStoredInnerListId());
            context.macroOfBlock.erase(object->GetId());
            DeleteCreated(object);
            context.Register(storedId, live);
            return nullptr;
        }
        const QString notInProgram = LoadResString(kTextNotInProgram);
        if (block->GetBlockFamily() == kBaseFamilyMacroBlock) {
            block->SetLoadError(notInProgram);
        } else if (block->GetBlockNumber() < kBaseFirstInnerBlockNumber) {
            block->SetLoadError(FormatText(LoadResString(kTextFunctionError),
                                           {block->GetBlockName(),
                                            QString::number(block->GetBlockNumber()), notInProgram}));
        }
        return object;
    }
    switch (object->GetKind()) {
    case BaseKind::kMacroDef: {
        CBaseObjet* live = CBaseObjet::FindById(storedId);
        if (live && live != object && live->GetKind() == BaseKind::kMacroDef) {
            DeleteCreated(object);
            context.Register(storedId, live);
            context.macroKeys[MacroMapKey(storedWord)] = live;
            return nullptr;
        }
        return object;
    }
    case BaseKind::kGfxLien:
        DeleteCreated(object);
        context.Register(storedId, nullptr);
        return nullptr;
    default:
        return object;
    }
}

void SubscribeResolved(CBaseObjet* publisher, const CBaseListAbonne& list)
{
    for (uint32_t rawId : list.GetRawIds()) {
        if (auto* subscriber = dynamic_cast<CBaseAbonne*>(Context().Find(rawId)))
            SubscribeAbonne(publisher, subscriber);
    }
}

bool ResolveSerialiseLists()
{
    auto& context = Context();
    bool complete = true;
    for (uint32_t ownerId : context.memberLists.KeysInOrder()) {
        const CBaseSerialiseList* list = context.memberLists.Get(ownerId);
        // A list whose owner is missing is dropped; the others still resolve.
        auto* owner = dynamic_cast<CBaseGestObjet*>(context.Find(ownerId));
        if (owner) {
            for (uint32_t rawId : list->GetRawIds()) {
                if (CBaseObjet* member = context.Find(rawId))
                    owner->Add(member);
                else
                    complete = false;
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
        if (!block || block->GetBlockNumber() < kBaseFirstInnerBlockNumber
            || block->GetBlockFamily() == kBaseFamilyMacroBlock)
            continue;  // left to ResolveListsAbonne
        CBaseObjet* inGraph =
            context.document ? context.document->FindBlockByNumber(block->GetBlockNumber()) : nullptr;
        if (inGraph) {
            SubscribeResolved(inGraph, *context.subscriberLists.Get(publisherId));
            context.subscriberLists.Remove(publisherId);
        } else {
            block->SetLoadError(FormatText(LoadResString(kTextFunctionError),
                                           {block->GetBlockName(),
                                            QString::number(block->GetBlockNumber()),
                                            LoadResString(kTextNotInProgram)}));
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

}  // namespace

// --- factory ---------------------------------------------------------------------

void RegisterObjectCreator(uint32_t kind, BaseObjectCreator creator)
{
    TheFactory().creators[kind] = std::move(creator);
}

bool HasObjectCreator(uint32_t kind)
{
    return TheFactory().creators.count(kind) != 0;
}

void ClearObjectCreators()
{
    TheFactory().creators.clear();
    TheFactory().converter = nullptr;
}

void SetBlockTypeConverter(BaseTypeConverter converter)
{
    TheFactory().converter = std::move(converter);
}

// --- loading -----------------------------------------------------------------------

int LoadObjects(CBaseBuffer& stream, uint32_t loadMode, IBaseDocument* document)
{
    // The maps stay: a caller may have read a first record with LoadObject.
    auto& context = Context();
    context.mode = loadMode;
    context.document = document;
    uint32_t storedId = 0;
    while (!stream.IsEnd())
        LoadObject(stream, storedId);
    ResolveSerialiseLists();
    ResolveBlockSubscriptions();
    ResolveListsAbonne();
    ResolveLinks();
    return 1;
}

CBaseObjet* LoadObject(CBaseBuffer& stream, uint32_t& storedId)
{
    if (stream.IsStoring())
        return nullptr;
    auto& context = Context();
    uint32_t kind = 0;
    const uint32_t start = stream.GetPosition();
    stream.ReadDword(kind);
    stream.ReadDword(storedId);
    if (stream.GetPosition() - start < 8)
        return nullptr;  // a file cut inside a record header

    bool created = false;
    uint16_t word = 0;
    std::unique_ptr<CBaseObjet> owned;
    CBaseObjet* object = MakeObject(stream, kind, created, owned, word);
    if (!object)
        return nullptr;

    object->Serialize(stream);

    if (auto* subscribers = dynamic_cast<CBaseListAbonne*>(object); subscribers && owned) {
        const uint32_t publisherId = subscribers->GetPublisherId();
        context.subscriberLists.Put(publisherId, std::unique_ptr<CBaseListAbonne>(
                                                     static_cast<CBaseListAbonne*>(owned.release())));
        return object;
    }
    if (auto* members = dynamic_cast<CBaseSerialiseList*>(object); members && owned) {
        const uint32_t ownerId = members->GetOwnerId();
        context.memberLists.Put(ownerId, std::unique_ptr<CBaseSerialiseList>(
                                             static_cast<CBaseSerialiseList*>(owned.release())));
        return object;
    }
    context.Register(storedId, object);

    if (context.mode == kBaseLoadModeFunctionBar && object->GetKind() == BaseKind::kBlock) {
        if (IBaseBlock* block = AsBlock(object); block && block->GetBlockFamily() == kBaseFamilyLibraryBlock)
            block->ClearLibrarySlotFlag();
    }
    if (IsSupervision() && created)
        return ApplySupervisionRules(object, storedId, word);
    if (IsSupervision() && kind == BaseKind::kMacroView && context.document)
        context.document->InitialUpdateMacroView(object);
    return object;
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

    for (uint32_t storedId : storedIds) {
        IBaseBlock* block = AsBlock(context.Find(storedId));
        if (block && block->HasLoadError())
            block->ReportErrorAndRemove();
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

    std::vector<uint32_t> ids;
    for (CBaseObjet* object : created)
        ids.push_back(object->GetId());
    context.Clear();
    context.messages.clear();
    // Deleting one object may delete others with it: each is looked up again.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CBaseObjet* object = CBaseObjet::FindById(ids[i]);
        if (object == created[i])
            delete object;
    }
}

// --- maps and messages ---------------------------------------------------------------

void RegisterLoadedObject(uint32_t storedId, CBaseObjet* object)
{
    Context().Register(storedId, object);
}

CBaseObjet* DetachLoadedObject(uint32_t storedId)
{
    return Context().Detach(storedId);
}

CBaseObjet* FindLoadedObject(uint32_t storedId)
{
    return Context().Find(storedId);
}

void DetachFromLoadMap(const CBaseObjet* object)
{
    Context().DetachObject(object);
}

void AddLoadMessage(const QString& text)
{
    auto& messages = Context().messages;
    if (!messages.contains(text))
        messages.append(text);
}

int ReportLoadMessages(bool withBlockNumber)
{
    auto& messages = Context().messages;
    if (messages.isEmpty())
        return 0;
    if (messages.size() == 1) {
        const QString& message = messages.front();
        const qsizetype feed = message.indexOf(u'\n');
        const QString label = feed < 0 ? QString() : message.left(feed);
        const QString problem = feed < 0 ? message : message.mid(feed + 1);
        QString text = problem + u'\n';
        if (withBlockNumber)
            text += LoadResString(kTextBlockNumber) + u' ' + label + u'\n';
        text += LoadResString(kTextWillBeDestroyed);
        MessageBoxText(text, kBaseMbOk | kBaseMbIconError);
    } else if (IBaseUserInteraction* host = GetBaseUserInteraction()) {
        host->ShowDeletedFunctions(messages, withBlockNumber);
    }
    messages.clear();
    return 1;
}

void ClearReservedMacroNumbers()
{
    Context().reservedKeys.clear();
}

const std::vector<uint16_t>& GetReservedMacroNumbers()
{
    return Context().reservedKeys;
}

uint32_t GetLoadMode()
{
    return Context().mode;
}

std::size_t GetCreatedObjectCount()
{
    return Context().LiveCreatedObjects().size();
}

void ResetLoadContextForTests()
{
    auto& context = Context();
    context.Clear();
    context.messages.clear();
    context.reservedKeys.clear();
}
