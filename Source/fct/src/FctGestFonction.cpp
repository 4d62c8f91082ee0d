// CFctGestFonction: ownership, insertion and its limits, numbering, removal,
// plug-in slots, and the list's stream form.
#include "fct/FctGestFonction.h"

#include "FctStreamNames.h"
#include "base/BaseBuffer.h"
#include "base/BaseLoader.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctLien.h"
#include "fct/FctModeFonc.h"

#include <cstdlib>
#include <vector>

using fct_stream::IsFileStream;

namespace {

constexpr std::uint32_t kTextFunctionError = 37115;  // "Fonction %s (%d) : %s"
// From this type number up, RemoveFonction lets a plug-in block check its parameters with the DLL
// before the block leaves the list.
constexpr std::uint16_t kFirstDllCheckedType = 0x8000;
constexpr int kSlotModeInsert = 0;
constexpr int kSlotModeLoaded = 2;

IFctPluginBlock* AsPlugin(CFctBase* block)
{
    return dynamic_cast<IFctPluginBlock*>(block);
}

QString DisplayName(CFctBase* block)
{
    QString name;
    block->GetDisplayName(name);
    return name;
}

// The result is a copy of the pointers, so a caller can remove blocks from the list while it
// loops, as PostLoad does. Elements that are not blocks are left out.
std::vector<CFctBase*> Blocks(const CBaseGestObjet& list)
{
    std::vector<CFctBase*> blocks;
    for (CBaseObjet* element : list.Elements()) {
        if (CFctBase* block = AsBlock(element))
            blocks.push_back(block);
    }
    return blocks;
}

}  // namespace

CFctGestFonction::CFctGestFonction() : CBaseGestObjet(true)
{
    SetKind(kKindGestFonction);
    m_extList.SetOwnsChildren(true);
    m_links.SetOwnsChildren(true);
}

CFctGestFonction::~CFctGestFonction()
{
    DeleteBlocksAndExtensions();
    FreeProgramTable();
}

void CFctGestFonction::DeleteBlocksAndExtensions()
{
    // Whatever the owning flag says: the list's blocks are its own.
    DeleteAll();
    m_extList.DeleteAll();
}

// This is a transfer, not a copy: the source list ends up empty, which is why the const is cast
// away. A source of another class, or this list itself, leaves everything as it was. The document
// pointer is not taken over, so the caller sets it with SetDocument.
void CFctGestFonction::CopyFrom(const CBaseObjet& source)
{
    auto* other = dynamic_cast<CFctGestFonction*>(const_cast<CBaseObjet*>(&source));
    if (!other || other == this)
        return;
    m_nextBlock = other->m_nextBlock;
    m_nextMacro = other->m_nextMacro;
    m_labelCounter = other->m_labelCounter;
    m_extListLoadedId = other->m_extListLoadedId;
    // The old blocks must go before the base copy brings the new ones in, or they would be deleted
    // along with them.
    DeleteBlocksAndExtensions();
    CBaseGestObjet::CopyFrom(*other);
    other->RemoveAll();
    SetOwnsChildren(true);
    // The blocks still name the source as their list until this loop points them here.
    for (CFctBase* block : Blocks(*this))
        block->SetGestFonction(this);
}

int CFctGestFonction::SetDocument(IFctDocument* document)
{
    m_document = document;
    return 1;
}

// --- Insertion ---------------------------------------------------------------------

CBasePos CFctGestFonction::AddFonction(CFctBase* block)
{
    // The back pointer is set before the block enters the list. PostLoad later reads it to tell
    // whether insertion took a block. A null block gives an empty position.
    if (!block)
        return {};
    block->SetGestFonction(this);
    return Add(block);
}

// A refused block is still added, carrying a load error where the check sets one, so a position in
// return does not mean that the block was accepted. Only a list without a document, an object that
// is no block or a kind other than kKindBlock gives an empty position. The checks run in the order
// list size, plug-in, uses of the type; a block that fails one gets no number and the document is
// not told of a change.
CBasePos CFctGestFonction::InsertFonction(CBaseObjet* object, bool assignNumber, int context)
{
    CFctBase* block = AsBlock(object);
    if (!m_document || !block || object->GetKind() != kKindBlock)
        return {};
    if (GetCount() + 1 > kMaxBlocksPerList) {
        block->SetLoadError(LoadResString(kTextTooManyBlocks));
        return AddFonction(block);
    }
    if (block->GetFamily() == kFamilyPlugin) {
        if (IsInstanceLimitCheckOn() && !CheckPluginAvailability(block, context))
            return AddFonction(block);
        if (!CheckPluginSlot(block, kSlotModeInsert))
            return AddFonction(block);
    }
    // The use is counted after the plug-in checks, so a plug-in turned away there does not use up
    // one of its type's places. A type without a usage record has no such limit.
    CFctInfo* usage = FindFctInfo(m_document->GetModeFonc(), block->GetType());
    if (usage && !usage->AddUse()) {
        block->SetLoadError(FormatText(LoadResString(kTextTooManyOfType), {DisplayName(block)}));
        return AddFonction(block);
    }
    if (assignNumber) {
        if (block->GetFamily() == kFamilyMacro) {
            // A macro keeps its number in the high byte: macro 3 is stored as 0x0300, that is 768.
            // The inner blocks are renumbered right after, once their macro has its new number.
            block->SetNumber(static_cast<std::uint16_t>(NextFreeMacroNumber() << 8));
            block->RenumberInnerBlocks();
        } else {
            block->SetNumber(NextFreeBlockNumber());
        }
    }
    m_document->OnProgramChanged();
    return AddFonction(block);
}

void CFctGestFonction::NotifyObject(CBaseObjet* object)
{
    if (CFctBase* block = AsBlock(object))
        block->OnListNotify();
}

// The search starts at the last number given out, not at the one after it, and steps over numbers
// in use. With m_nextBlock at 5 and blocks 5 and 6 present, it returns 7 and keeps 7. The 8-bit
// value wraps from 255 to 0 by itself.
std::uint8_t CFctGestFonction::NextFreeBlockNumber()
{
    const std::uint8_t start = m_nextBlock;
    std::uint8_t value = start;
    while (FindFonction(value, kNumberMaskBlock)) {
        ++value;
        if (value == start)
            break;  // all 256 used: the start value serves again
    }
    m_nextBlock = value;
    return value;
}

// This works like NextFreeBlockNumber, but on the high byte of the number and with its own wrap:
// both 127 and 255 are followed by 1, so stepping does not arrive at 0. Starting at 126 with
// macros 126 and 127 present, it tries 127, then 1.
std::uint8_t CFctGestFonction::NextFreeMacroNumber()
{
    const std::uint8_t start = m_nextMacro;
    std::uint8_t value = start;
    while (FindFonction(static_cast<std::uint16_t>(value << 8), kNumberMaskMacro)) {
        value = (value == 127 || value == 255) ? 1 : static_cast<std::uint8_t>(value + 1);
        if (value == start)
            break;
    }
    m_nextMacro = value;
    return value;
}

// --- Removal ------------------------------------------------------------------------

void CFctGestFonction::RemoveFonction(CBaseObjet* object)
{
    // The block is taken out but not deleted; it then belongs to the caller, and PurgeExtList for
    // one deletes it after this call.
    CFctBase* block = AsBlock(object);
    if (!block)
        return;
    if (block->GetFamily() == kFamilyPlugin && block->GetType() >= kFirstDllCheckedType) {
        if (IFctPluginBlock* plugin = AsPlugin(block))
            plugin->CheckParamsWithDll();
    }
    if (object->GetKind() == kKindBlock) {
        // The use is given back only if the block really was in this list. Otherwise a call on the
        // wrong list would lower the type's count for a block that stays where it is.
        if (Remove(object)) {
            block->ReleaseTypeUsage();
            block->SetGestFonction(nullptr);
        }
    } else if (object->GetKind() == kKindMetierExt) {
        // Extension blocks live in m_extList, so the removal has to go there instead of to this
        // list.
        if (m_extList.Remove(object))
            block->ReleaseTypeUsage();
    }
    if (m_document)
        m_document->OnProgramChanged();
}

// --- Plug-in slots ---------------------------------------------------------------------

int CFctGestFonction::CheckPluginSlot(CFctBase* block, int mode)
{
    // Slots are reserved once per type, not per block: the first block of a type in the document's
    // whole graph reserves them and later ones pass with 1. The result is 0 when there is no graph
    // or the slots cannot be had. The graph comes from the document because this list may be only
    // a part of it.
    auto* graph = m_document ? dynamic_cast<CFctGestFonction*>(m_document->GetBlockList()) : nullptr;
    if (!graph || !block)
        return 0;
    CBaseGestObjet sameType;
    graph->CollectByType(sameType, block->GetType());
    bool reserving = false;
    // After loading, the blocks of a type are already in the graph together, so one has to be
    // chosen: the one with the lowest number reserves. With blocks 4, 7 and 9 of a type, only the
    // call for block 4 goes on to the reservation.
    if (sameType.GetCount() > 1 && mode == kSlotModeLoaded) {
        reserving = true;
        for (CFctBase* other : Blocks(sameType)) {
            if (other->GetNumber() < block->GetNumber())
                reserving = false;
        }
    } else {
        // The block may already be in the graph, so it is taken out of the collected set first;
        // what is left are the others of its type. Any other one, or a use still counted for the
        // type, means that no new reservation is due.
        sameType.Remove(block);
        reserving = sameType.GetCount() == 0 && block->GetTypeUsageCount() == 0;
    }
    if (!reserving || !IsSlotCountingOn())
        return 1;

    IFctPluginBlock* plugin = AsPlugin(block);
    // A block without the plug-in interface needs 0 slots and passes the test below unless the
    // free count is negative.
    const int needed = plugin ? plugin->GetSlotCount(m_document->GetPerfCategory()) : 0;
    // The free slots are compared first so that the user gets a message with the block's name and
    // type. A reservation that fails afterwards returns 0 without setting a load error.
    if (m_document->GetFreeSlotsMetier() < needed) {
        block->SetLoadError(FormatText(LoadResString(kTextFunctionError),
                                       {DisplayName(block), QString::number(block->GetType()),
                                        LoadResString(kTextNoSlots)}));
        if (plugin)
            plugin->SetHoldsSlots(false);
        return 0;
    }
    if (!m_document->ReserveSlotsMetier(needed)) {
        if (plugin)
            plugin->SetHoldsSlots(false);
        return 0;
    }
    if (plugin)
        plugin->SetHoldsSlots(true);
    return 1;
}

void CFctGestFonction::ReleasePluginSlot(CFctBase* block)
{
    // This is the reverse of CheckPluginSlot: slots go back only when no other block of the type
    // is left in the graph and no use is counted for it.
    auto* graph = m_document ? dynamic_cast<CFctGestFonction*>(m_document->GetBlockList()) : nullptr;
    if (!graph || !block)
        return;
    CBaseGestObjet sameType;
    graph->CollectByType(sameType, block->GetType());
    sameType.Remove(block);
    if (sameType.GetCount() != 0 || block->GetTypeUsageCount() != 0)
        return;
    IFctPluginBlock* plugin = AsPlugin(block);
    // The flag keeps the count right: slots that this block did not reserve are not given back,
    // and clearing the flag stops a second call from giving them back again.
    if (plugin && plugin->HoldsSlots()) {
        m_document->ReleaseSlotsMetier(plugin->GetSlotCount(m_document->GetPerfCategory()));
        plugin->SetHoldsSlots(false);
    }
    m_document->OnProgramChanged();
}

int CFctGestFonction::CheckPluginAvailability(CFctBase* block, int context)
{
    IFctPluginBlock* plugin = AsPlugin(block);
    if (!plugin)
        return 1;
    plugin->TakeChannelNumber(context);
    if (block->IsUnavailable()) {
        block->SetLoadError(LoadResString(kTextNoMoreBlocks));
        plugin->SetHoldsSlots(false);
        return 0;
    }
    // The dialog opens during insertion, before the block has its number and before it is in the
    // list, so code behind it cannot rely on either.
    if (plugin->WantsConfigureAtPlacement())
        block->ShowParamDialog(context != 0 ? 127 : 255);
    return 1;
}

// The block itself is returned on every path, so the result does not tell whether it was inserted;
// refusals show as load errors on the block. Without a document whose block list is a
// CFctGestFonction, the block comes back without being put in any list.
CFctBase* CFctGestFonction::CheckFonctionAvailability(CFctBase* block, IFctDocument* document, bool intoMacro,
                                                      IFctBlockList* macroDefinition)
{
    if (!document)
        document = GetActiveProjetDoc();
    auto* graph = document ? dynamic_cast<CFctGestFonction*>(document->GetBlockList()) : nullptr;
    if (!graph || !block)
        return block;
    if (block->GetFamily() == kFamilyPlugin) {
        IFctPluginBlock* plugin = AsPlugin(block);
        // A plug-in without a binary for this device only causes a message; the block is inserted
        // all the same.
        if (!plugin || plugin->GetBinaryFile(document->GetDeviceDescriptionByte()).isEmpty()) {
            MessageBoxText(FormatText(LoadResString(kTextNoPluginBinary), {QString::number(block->GetType())}),
                           kBaseMbOk);
        }
    }
    if (intoMacro) {
        // A definition passed by the caller wins over the one being edited. If neither gives a
        // CFctGestFonction, nothing is inserted.
        if (!macroDefinition)
            macroDefinition = document->GetEditedMacroDef();
        if (auto* definition = dynamic_cast<CFctGestFonction*>(macroDefinition))
            definition->InsertFonction(block, true, 1);
    } else {
        graph->InsertFonction(block, true, 1);
    }
    return block;
}

// --- Stream form ------------------------------------------------------------------------

bool CFctGestFonction::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    SerializeListPart(stream);
    return true;
}

void CFctGestFonction::SerializeListPart(CBaseBuffer& stream)
{
    // The order of the fields is the format, so writing and reading must change together. A file
    // stream carries the two number counters, the label counter, the ids of the extension and link
    // lists, and then the elements; any other stream carries only the link list's id before the
    // links.
    const bool file = IsFileStream(stream);
    if (stream.IsStoring()) {
        if (file) {
            stream.WriteWord(m_nextBlock);
            stream.WriteWord(m_nextMacro);
            stream.WriteWord(m_labelCounter);
            stream.WriteDword(m_extList.GetId());
            stream.WriteDword(m_links.GetId());
            CBaseSerialiseList members(*this, GetId());
            members.Serialize(stream);
            SerializeElements(stream, 0);
            m_extList.Serialize(stream);
            m_extList.SerializeElements(stream, 0);
        } else {
            stream.WriteDword(m_links.GetId());
        }
        WriteLinkList(stream);
        return;
    }

    // Reading fetches only counters and ids. The objects behind the ids are looked up later, by
    // PostLoad and ResolveLinks.
    if (file) {
        std::uint16_t word = 0;
        stream.ReadWord(word);
        m_nextBlock = static_cast<std::uint8_t>(word);
        // Loading the current value first means that a read which leaves the word untouched also
        // leaves the macro counter as it was.
        word = m_nextMacro;
        stream.ReadWord(word);
        m_nextMacro = static_cast<std::uint8_t>(word);
        stream.ReadWord(m_labelCounter);
        stream.ReadDword(m_extListLoadedId);
    }
    std::uint32_t links = kNoLinkList;
    stream.ReadDword(links);
    m_linksLoadedId = links;
}

// m_links has to be filled beforehand, which BuildAllLinks does when it is given no list of its
// own. It is emptied here, so each write needs a new build.
void CFctGestFonction::WriteLinkList(CBaseBuffer& stream)
{
    // Links exist as objects only while they are written.
    m_links.Serialize(stream);
    m_links.SerializeElements(stream, 0);
    m_links.DeleteAll();
}

// The steps depend on each other: first the list's own blocks are checked, then the loaded
// extension list is shared out, and the links come last because they find their ends by block
// number.
void CFctGestFonction::PostLoad(CBaseBuffer& stream)
{
    const bool file = IsFileStream(stream);
    for (CFctBase* block : Blocks(*this)) {
        // Slots and uses are counted only for lists read from a file, and not for macro
        // definitions.
        if (file && GetKind() != kKindMacroDef) {
            if (block->GetFamily() == kFamilyPlugin && !CheckPluginSlot(block, kSlotModeLoaded)) {
                Remove(block);  // reported and deleted with its load error
                continue;
            }
            // A type refused by its usage record is reported and removed like
            // any refused block.
            CFctInfo* usage = m_document ? FindFctInfo(m_document->GetModeFonc(), block->GetType()) : nullptr;
            if (usage && !usage->AddUse())
                block->SetLoadError(FormatText(LoadResString(kTextTooManyOfType), {DisplayName(block)}));
        }
        block->SetGestFonction(this);
    }

    if (file && m_extListLoadedId != 0) {
        auto* loaded = dynamic_cast<CBaseGestObjet*>(FindLoadedObject(m_extListLoadedId));
        // The loaded list is deleted at the end, so it must be neither m_extList itself nor a list
        // of a special kind.
        if (loaded && loaded != &m_extList && loaded->GetKind() == kKindGestObjet) {
            // The pointers are copied before RemoveAll empties the list, and the owning flag is
            // turned off so that the elements outlive it.
            const std::vector<CBaseObjet*> elements(loaded->Elements().begin(), loaded->Elements().end());
            loaded->SetOwnsChildren(false);
            loaded->RemoveAll();
            for (CBaseObjet* element : elements) {
                if (element->GetKind() == kKindMetierExt) {
                    m_extList.Add(element);
                    if (CFctBase* block = AsBlock(element))
                        block->SetGestFonction(this);
                } else if (!InsertFonction(element, false, 0)) {
                    // A block that nothing took is dropped; anything else a
                    // damaged file names there is left to its owner.
                    CFctBase* block = AsBlock(element);
                    // InsertFonction sets the back pointer even on a block it refuses, so a null
                    // one shows that the block was turned away altogether.
                    if (block && !block->GetGestFonction())
                        delete block;
                }
            }
            delete loaded;
        }
    }
    ResolveLinks();
    if (!file)
        CallOnListNotifyAll();
}

void CFctGestFonction::ResolveLinks()
{
    if (m_linksLoadedId != kNoLinkList) {
        auto* loaded = dynamic_cast<CBaseGestObjet*>(FindLoadedObject(m_linksLoadedId));
        if (loaded && loaded != &m_links && loaded->GetKind() == kKindGestObjet) {
            // Only the link records die with the list.
            const std::vector<CBaseObjet*> elements(loaded->Elements().begin(), loaded->Elements().end());
            loaded->SetOwnsChildren(false);
            // The link records must still exist here, as ConnectLinks reads the ends from them;
            // they are deleted only afterwards.
            ConnectLinks(*loaded, true);
            delete loaded;
            for (CBaseObjet* element : elements) {
                if (dynamic_cast<CFctLien*>(element))
                    delete element;
            }
        }
    }
    m_links.DeleteAll();
    // Resetting the id makes a second call do nothing, so the deleted list is not looked up again.
    m_linksLoadedId = kNoLinkList;
}
