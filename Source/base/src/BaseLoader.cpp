// Reading object records: the object of each kind, the rules of the load
// modes, and the maps and messages of the load.
#include "BaseLoaderInternal.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseGestObjet.h"
#include "base/BaseUserInteraction.h"

#include <algorithm>
#include <memory>

using namespace baseloader;

namespace {

uint16_t MacroMapKey(uint16_t keyOrType)
{
    // The sum wraps at 16 bits, yet different inputs still give different keys. Definitions and
    // blocks must both go through here, or a block would not find its definition.
    return static_cast<uint16_t>(keyOrType + 0x500);
}

bool IsMacroType(uint16_t type)
{
    return type >= kBaseFirstMacroType && type <= kBaseLastMacroType;
}

// Reads a record that no object of the document receives into a detached
// object of its class and drops it.
void ConsumeDetached(CBaseBuffer& stream, uint32_t kind)
{
    // The record has to be read even though its content is dropped, because the next record begins
    // where this one ends.
    std::unique_ptr<CBaseObjet> part = Create(kind, 0);
    part->Serialize(stream);
}

uint16_t AllocateTransferKey()
{
    auto& context = Context();
    uint16_t key = kBaseNoMacroKey;
    if (context.document) {
        // The document chooses with the reserved keys at hand, since definitions read earlier in
        // the transfer may hold keys it does not know yet.
        key = context.document->AllocateMacroKey(context.reservedKeys);
    } else {
        // Takes the lowest key not reserved: after kBaseFirstMacroType is taken, the next call
        // gives the one above it. When none is left the result stays kBaseNoMacroKey.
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
    // Stays false for parts the document already has and for the two kinds of unresolved list.
    // Callers must not treat those as objects they may delete.
    created = false;
    switch (kind) {
    case BaseKind::kEditView:
    case BaseKind::kFaceAvantBar:
    case BaseKind::kLdParamView:
    case BaseKind::kGraphe: {
        // These parts belong to the document and are filled in place; nothing is created when one
        // is missing.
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
        if (CBaseObjet* view = document ? document->CreateMacroView() : nullptr)
            return view;
        // No document's view takes a transfer's objects while they are read,
        // and a library body is read without a document: the record of its
        // class is kept, for it holds the macro's layout, which its
        // definition carries into the program it joins.
        if (stream.GetMedium() == kBaseMediumFile) {
            ConsumeDetached(stream, kind);
            return nullptr;
        }
        owned = Create(kind, 0);
        break;
    }
    case BaseKind::kSerialiseList:
        // Ownership stays in owned, so that LoadObject can hand the list to its map. Leaving here
        // also keeps the list out of the created objects.
        owned = std::make_unique<CBaseSerialiseList>();
        return owned.get();
    case BaseKind::kListAbonne:
        owned = std::make_unique<CBaseListAbonne>();
        return owned.get();
    case BaseKind::kGestObjet:
        owned = std::make_unique<CBaseGestObjet>();
        break;
    case BaseKind::kBlock: {
        // The type word is taken before the object exists because it decides what Create builds.
        // Serialize then carries on after it.
        stream.ReadWord(word);
        uint16_t type = ConvertType(stream, word);
        CBaseObjet* definition = nullptr;
        if (IsMacroType(type)) {
            // In supervision the document's own definition wins over one read from the stream.
            if (IsSupervision() && document)
                definition = document->FindMacroDef(type);
            if (!definition) {
                // This finds only definitions already read, so a definition has to come before its
                // blocks in the stream.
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
        // A file keeps the stored key, supervision gives none, and other media get a newly
        // reserved one.
        uint16_t key = word;
        if (stream.GetMedium() != kBaseMediumFile)
            key = IsSupervision() ? kBaseNoMacroKey : AllocateTransferKey();
        owned = Create(kind, key);
        // Entered under the stored key, not the new one: a definition stored as K and renumbered N
        // sits at K + 0x500, where blocks still naming K look for it.
        context.macroKeys[MacroMapKey(word)] = owned.get();
        break;
    }
    default:
        owned = Create(kind, 0);
        break;
    }
    created = true;
    // Noted before ownership is released, so an object whose reading fails later is still known as
    // created by this load.
    context.NoteCreated(owned.get());
    return owned.release();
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
            // The inner list's id and the object's own id have to be read before the copy is
            // deleted.
            if (block->HoldsInnerBlocks())
                context.deletionQueue.push_back(block->GetStoredInnerListId());
            context.macroOfBlock.erase(object->GetId());
            DeleteCreated(object);
            // Replaces the copy's entry, so later references to this stored id reach the program's
            // own block. The null result tells the caller that no new object remains.
            context.Register(storedId, live);
            return nullptr;
        }
        const QString notInProgram = LoadResString(kTextNotInProgram);
        // A block with inner blocks gets the bare text, others the text with name and number.
        // Inner blocks, numbered from kBaseFirstInnerBlockNumber, get no error here.
        if (block->HoldsInnerBlocks()) {
            block->SetLoadError(notInProgram);
        } else if (block->GetBlockNumber() < kBaseFirstInnerBlockNumber) {
            block->SetLoadError(BlockErrorText(*block, notInProgram));
        }
        return object;
    }
    switch (object->GetKind()) {
    case BaseKind::kMacroDef: {
        CBaseObjet* live = CBaseObjet::FindById(storedId);
        if (live && live != object && live->GetKind() == BaseKind::kMacroDef) {
            DeleteCreated(object);
            context.Register(storedId, live);
            // MakeObject had entered the copy under this key; blocks read later must find the live
            // definition instead of a deleted one.
            context.macroKeys[MacroMapKey(storedWord)] = live;
            return nullptr;
        }
        return object;
    }
    case BaseKind::kGfxLien:
        DeleteCreated(object);
        // The id stays known but leads to null, so Contains says true while Find gives nothing.
        context.Register(storedId, nullptr);
        return nullptr;
    default:
        return object;
    }
}

}  // namespace

namespace baseloader {

void DeleteCreated(CBaseObjet* object)
{
    // Forgetting reads the object's id, so it has to come before the deletion.
    Context().ForgetCreated(object);
    delete object;
}

QString BlockErrorText(const IBaseBlock& block, const QString& problem)
{
    return FormatText(LoadResString(kTextFunctionError),
                      {block.GetBlockName(), QString::number(block.GetBlockNumber()), problem});
}

}  // namespace baseloader

// --- loading -----------------------------------------------------------------------

int LoadObjects(CBaseBuffer& stream, uint32_t loadMode, IBaseDocument* document)
{
    // The maps stay: a caller may have read a first record with LoadObject.
    auto& context = Context();
    // MakeObject and the supervision rules read both values from the context, so they are set
    // before the first record.
    context.mode = loadMode;
    context.document = document;
    uint32_t storedId = 0;
    // A null result does not end the loop, because a record that was read and dropped gives null
    // too.
    while (!stream.IsEnd())
        LoadObject(stream, storedId);
    // Resolving waits for the last record, so that references can reach objects that come later in
    // the stream.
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
    // Kind and stored id take four bytes each; if the position moved by less, say 6, the header
    // was incomplete.
    if (stream.GetPosition() - start < 8)
        return nullptr;  // a file cut inside a record header

    bool created = false;
    uint16_t word = 0;
    std::unique_ptr<CBaseObjet> owned;
    CBaseObjet* object = MakeObject(stream, kind, created, owned, word);
    if (!object)
        return nullptr;

    object->Serialize(stream);

    // Only the two kinds of unresolved list stay owned here.
    if (owned && kind == BaseKind::kListAbonne) {
        auto subscribers = std::unique_ptr<CBaseListAbonne>(static_cast<CBaseListAbonne*>(owned.release()));
        // The key is read before the move, since the pointer passed to Put may already be emptied
        // when other arguments are evaluated. The list is filed under its publisher, not under its
        // stored id, and the returned pointer is owned by the map.
        const uint32_t publisherId = subscribers->GetPublisherId();
        context.subscriberLists.Put(publisherId, std::move(subscribers));
        return object;
    }
    if (owned && kind == BaseKind::kSerialiseList) {
        auto members = std::unique_ptr<CBaseSerialiseList>(static_cast<CBaseSerialiseList*>(owned.release()));
        const uint32_t ownerId = members->GetOwnerId();
        // This mark is separate from the list, so WasMemberListLoaded can still answer once the
        // list has left memberLists.
        context.listedOwners.insert(ownerId);
        context.memberLists.Put(ownerId, std::move(members));
        return object;
    }
    // Registration precedes the supervision rules, which may put a live object or null in place of
    // this entry.
    context.Register(storedId, object);

    if (context.mode == kBaseLoadModeFunctionBar && object->GetKind() == BaseKind::kBlock) {
        if (IBaseBlock* block = AsBlock(object); block && block->GetBlockFamily() == kBaseFamilyLibraryBlock)
            block->ClearLibrarySlotFlag();
    }
    // Only objects made by this load go through the rules, as these may delete them; the
    // document's own parts must survive.
    if (IsSupervision() && created)
        return ApplySupervisionRules(object, storedId, word);
    // Reached when the document supplied the view, for a view created here has already left
    // through the branch above.
    if (IsSupervision() && kind == BaseKind::kMacroView && context.document)
        context.document->InitialUpdateMacroView(object);
    return object;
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

bool WasMemberListLoaded(uint32_t storedOwnerId)
{
    return Context().listedOwners.count(storedOwnerId) != 0;
}

void DetachFromLoadMap(const CBaseObjet* object)
{
    Context().DetachObject(object);
}

void LeaveLoadedLists(const CBaseObjet* object)
{
    Context().LeaveLists(object);
}

bool ClaimLoadedObject(const CBaseObjet* object)
{
    return Context().Claim(object);
}

bool IsLoadedObjectClaimed(const CBaseObjet* object)
{
    return Context().IsClaimed(object);
}

void AddLoadMessage(const QString& text)
{
    auto& messages = Context().messages;
    // The same text is kept once, so ReportLoadMessages may take its short form even after
    // repeated problems.
    if (!messages.contains(text))
        messages.append(text);
}

void ClearLoadMessages()
{
    Context().messages.clear();
}

int ReportLoadMessages(bool withBlockNumber)
{
    auto& messages = Context().messages;
    if (messages.isEmpty())
        return 0;
    if (messages.size() == 1) {
        const QString& message = messages.front();
        // The first line is the label and the rest the problem: "12\nMissing" gives label "12" and
        // problem "Missing". Without a line feed the label is empty and the whole text is the
        // problem.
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
    // The caller gets the live list, which grows with each key AllocateTransferKey hands out.
    return Context().reservedKeys;
}

uint32_t GetLoadMode()
{
    return Context().mode;
}

std::size_t GetCreatedObjectCount()
{
    // Objects deleted since their creation are not counted.
    return Context().LiveCreatedObjects().size();
}

void ResetLoadContextForTests()
{
    auto& context = Context();
    context.Clear();
    // Clear leaves the messages and reserved keys in place, so they are emptied separately.
    context.messages.clear();
    context.reservedKeys.clear();
}
