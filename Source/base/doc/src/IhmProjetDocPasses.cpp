// The consistency passes that keep a program in line with its controller:
// plug-in blocks of the extensions, blocks that the controller or its
// operating mode forbids, the workshop's macros and the recipient directory.
#include "doc/IhmProjetDoc.h"

#include "base/BaseAppState.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevExtension.h"
#include "dev/DevModeFonc.h"
#include "dev/DevRemarqElem.h"
#include "dev/DevVexa.h"
#include "fct/FctGestModele.h"
#include "fct/FctInconnue.h"
#include "fct/FctModeFonc.h"

#include <algorithm>
#include <cstddef>
#include <set>

namespace {

constexpr std::uint32_t kTextModeForbidsBlocks = 37225;
constexpr std::uint32_t kTextModeForbidsBlocksList = 37224;
constexpr std::uint32_t kTextObsoleteBlocks = 41816;
constexpr std::uint32_t kTextIncompatibleMacros = 36614;
constexpr std::uint32_t kTextRecipientsDiffer = 41961;
constexpr std::uint32_t kUndoParameters = 39021;

constexpr std::int32_t kExtensionRefForbidden = 3;
constexpr std::int32_t kIoKindNetwork = 2;

bool InRange(std::uint16_t type, std::uint16_t first, std::uint16_t last)
{
    return type >= first && type <= last;
}

void AddUnique(CIhmProjetDoc::BlockList& list, IDocBlock* block)
{
    // The order of first insertion is kept, so the lists shown to the user follow the order in
    // which the blocks were collected.
    if (std::find(list.begin(), list.end(), block) == list.end())
        list.push_back(block);
}

}  // namespace

QString BlockListLine(const IDocBlock& block)
{
    // A block of a type the workshop cannot build has no name: its model's
    // name and the type it stands for say what to look for.
    QString name = block.GetName();
    if (name.isEmpty() && block.IsUnknown())
        name = QStringLiteral("%1 %2").arg(QLatin1String(kFctUnknownModelName)).arg(block.GetType());
    // The result is the name followed by the number in brackets; an unknown block with no name
    // puts the model's name and its type number in front.
    return QStringLiteral("%1 (%2)").arg(name, block.GetNumberText());
}

std::uint16_t CIhmProjetDoc::MetierTypeOf(const CDevExtension& extension)
{
    const IBaseAppState* state = GetBaseAppState();
    const unsigned language = state ? state->GetLanguageIndex() : 0;
    // The block types of an extension run on from its first id by language: id 300 with language
    // index 2 gives type 302. Without an application state, index 0 is used.
    return static_cast<std::uint16_t>(extension.GetBlockId(0) + language);
}

// Brings the plug-in blocks in line with the extensions. For an extension with a block id, the
// block is looked up by type and address, created if need be, and then linked to the extension.
void CIhmProjetDoc::SyncMetierBlocks()
{
    if (!m_controller || !m_graph)
        return;
    m_graph->PurgeSecondList();
    IDocBridges* bridges = GetDocServices().bridges;
    // The first null ends the walk, so the extensions are expected to sit at consecutive indexes
    // from 0.
    for (int i = 0; CDevExtension* extension = m_controller->GetExtensionByIndex(i); ++i) {
        if (extension->GetBlockId(0) == 0)
            continue;
        const std::uint16_t type = MetierTypeOf(*extension);
        const auto address = static_cast<std::uint16_t>(ExtensionPositionToIndex(extension->position));
        IDocBlock* block = m_graph->FindMetierBlock(type, address);
        // A block is created just for a type that has a bridge. When there is neither block nor
        // bridge, the extension keeps the link it had.
        if (!block && bridges && bridges->FindByType(type))
            block = m_graph->CreateMetierBlock(type, address);
        if (block)
            extension->SetBlock(block->GetObject());
    }
}

CDevExtension* CIhmProjetDoc::FindMetierExtension(std::uint16_t type, std::uint32_t index) const
{
    if (!m_controller)
        return nullptr;
    for (int i = 0; CDevExtension* extension = m_controller->GetExtensionByIndex(i); ++i) {
        // Type 0 stands for whichever type sits at that position. The low byte of the index alone
        // is compared, so 0x0102 looks for position 2.
        if ((type == 0 || MetierTypeOf(*extension) == type)
            && ExtensionPositionToIndex(extension->position) == static_cast<int>(index & 0xFF))
            return extension;
    }
    return nullptr;
}

// Sorts the program's blocks by the rules of an operating mode and returns the restriction of each
// type the rules name. It leaves the usage records alone, so it also serves checks that must not
// change them. Blocks are added to what the lists already hold.
std::map<std::uint16_t, std::int32_t> CIhmProjetDoc::CollectModeRuleBlocks(const CDevModeFonc& mode,
                                                                          BlockList& forbidden,
                                                                          BlockList& second) const
{
    const std::vector<IDocBlock*> blocks = m_graph ? m_graph->GetBlocks() : std::vector<IDocBlock*>{};
    std::map<std::uint16_t, std::int32_t> kinds;
    qsizetype position = 0;
    while (const CDevRemarqBloc* rule = mode.GetNextRemarqBloc(position)) {
        const std::uint16_t type = rule->GetBlockType();
        // If two rules name the same type, the later one stands in the map, while the blocks
        // collected for the earlier one stay in their list.
        kinds[type] = rule->GetRestriction();
        BlockList ofType;
        for (IDocBlock* block : blocks) {
            if (block->GetType() == type)
                ofType.push_back(block);
        }
        std::int32_t family = 0;
        BlockList* target = nullptr;
        // The first matching case wins, so a forbidden or obsolete type is settled before its
        // extension or limit is looked at. A limit must be exceeded: with a limit of 2, two blocks
        // pass, and three put all three in the list, since nothing tells which one is too many.
        if (rule->GetRestriction() == CDevRemarqBloc::kForbidden)
            target = &forbidden;
        else if (rule->GetRestriction() == CDevRemarqBloc::kObsolete)
            target = &second;
        else if (ofType.empty())
            target = nullptr;
        else if (rule->GetExtensionRef(family) && family == kExtensionRefForbidden)
            target = &forbidden;
        else if (rule->GetRestriction() == CDevRemarqBloc::kLimited && rule->GetLimit() < ofType.size())
            target = &forbidden;
        if (target) {
            for (IDocBlock* block : ofType)
                AddUnique(*target, block);
        }
    }
    return kinds;
}

void CIhmProjetDoc::RebuildModeFonc()
{
    m_modeFonc.Build(this, CFctGestModele::Instance());
}

void CIhmProjetDoc::CollectOperatingModeBlocks(const CDevModeFonc& mode, BlockList& forbidden, BlockList& second)
{
    CollectModeRuleBlocks(mode, forbidden, second);
    // The usage record of each type takes its rule.
    m_modeFonc.ResetCounts();
    qsizetype position = 0;
    while (const CDevRemarqBloc* rule = mode.GetNextRemarqBloc(position)) {
        if (CFctInfo* usage = FindFctInfo(&m_modeFonc, rule->GetBlockType())) {
            usage->SetState(static_cast<std::uint32_t>(rule->GetRestriction()));
            usage->SetLimit(rule->GetLimit());
            usage->Conditions() = rule->Conditions();
        }
    }
}

void CIhmProjetDoc::CollectForbiddenBlocks(BlockList& forbidden, BlockList& second)
{
    const CDevModeFonc* mode = m_controller ? m_controller->GetOperatingMode() : nullptr;
    if (m_programType != kDocProgramFbd || !mode)
        return;
    // The rules of the operating mode come first. The pass below adds the blocks that the
    // communication settings in the program header rule out.
    const std::map<std::uint16_t, std::int32_t> kinds = CollectModeRuleBlocks(*mode, forbidden, second);

    const ProgramTable* table = GetProgramTable();
    if (!table)
        return;
    // The graph needs no test of its own here, since the program table found above comes from it.
    for (IDocBlock* block : m_graph->GetBlocks()) {
        const std::uint16_t type = block->GetType();
        auto kind = kinds.find(type);
        // These types are already in one of the two lists. Without the skip, an obsolete block
        // could land in the forbidden list as well.
        if (kind != kinds.end()
            && (kind->second == CDevRemarqBloc::kForbidden || kind->second == CDevRemarqBloc::kObsolete))
            continue;
        if (IsRuledOutByComm(table->Header, type))
            AddUnique(forbidden, block);
    }
}

// True means that the list is empty at the end, so it must be empty on entry for the answer to
// concern this check alone. When there is nothing to check against, the answer is true and the
// list is left as it is.
bool CIhmProjetDoc::CollectMisusedBlocks(BlockList& list)
{
    const ProgramTable* table = GetProgramTable();
    if (m_programType != kDocProgramFbd || !m_controller || !m_controller->GetOperatingMode() || !table)
        return true;
    auto networkKind = [](const CDevExtension* extension) {
        return extension && extension->GetIoKind() == kIoKindNetwork;
    };
    // An index without an extension gives null, which counts as no network.
    const bool firstNetwork = networkKind(m_controller->GetExtensionByIndex(0));
    const bool secondNetwork = networkKind(m_controller->GetExtensionByIndex(1));
    const bool baseNetwork = m_controller->GetIoKind() == kIoKindNetwork;
    for (IDocBlock* block : m_graph->GetBlocks()) {
        const std::uint16_t type = block->GetType();
        // Each range of four types depends on one condition. A block of type 112 falls in 111 to
        // 114 and is listed unless the second extension is a network one; types 104 to 106 are not
        // tested.
        if ((InRange(type, 100, 103) && table->Header.MdbsActif == 0) || (InRange(type, 107, 110) && !firstNetwork)
            || (InRange(type, 111, 114) && !secondNetwork) || (InRange(type, 115, 118) && !baseNetwork))
            AddUnique(list, block);
    }
    return list.empty();
}

bool CIhmProjetDoc::CollectInvalidParamBlocks(BlockList& list)
{
    // As in the check before, a program that cannot be checked passes, and the answer depends on
    // the list being empty on entry.
    if (m_programType != kDocProgramFbd || !m_controller || !m_controller->GetOperatingMode() || !m_graph)
        return true;
    for (IDocBlock* block : m_graph->GetBlocks()) {
        if (!block->CheckParams())
            AddUnique(list, block);
    }
    return list.empty();
}

void CIhmProjetDoc::CollectUnknownBlocks(BlockList& list)
{
    // The program type and operating mode play no part here, unlike in the checks above.
    if (!m_graph)
        return;
    for (IDocBlock* block : m_graph->GetBlocks()) {
        if (block->IsUnknown())
            AddUnique(list, block);
    }
}

void CIhmProjetDoc::CrossOutUnavailableBlocks()
{
    if (m_programType != kDocProgramFbd)
        return;
    BlockList forbidden, second;
    CollectForbiddenBlocks(forbidden, second);
    // The set reduces the blocks to their distinct types, so that a type is searched once however
    // many blocks it has.
    std::set<std::uint16_t> types;
    for (const BlockList* list : {&forbidden, &second}) {
        for (IDocBlock* block : *list)
            types.insert(block->GetType());
    }
    // This adds crosses and takes none away. Crosses from an earlier controller must be cleared
    // first, as ChangeController does.
    SetCrossedOutBlockTypes({types.begin(), types.end()}, true);
}

void CIhmProjetDoc::SetCrossedOutBlocks(const BlockList& blocks, bool on)
{
    if (!m_views)
        return;
    // A block may have several graphics, and they are marked together.
    for (IDocBlock* block : blocks) {
        for (CBaseObjet* graphic : block->GetBlockGraphics())
            m_views->SetCrossedOut(graphic, on);
    }
}

void CIhmProjetDoc::SetCrossedOutBlockTypes(const std::vector<std::uint16_t>& types, bool on)
{
    if (!m_graph)
        return;
    BlockList blocks;
    for (IDocBlock* block : m_graph->GetBlocks()) {
        if (std::find(types.begin(), types.end(), block->GetType()) != types.end())
            blocks.push_back(block);
    }
    SetCrossedOutBlocks(blocks, on);
}

void CIhmProjetDoc::RemoveUnavailableBlocks()
{
    BlockList forbidden, second;
    CollectForbiddenBlocks(forbidden, second);
    // Both lists are joined without repeats, so that the graph receives a block once and deletes
    // them in a single call.
    for (IDocBlock* block : second)
        AddUnique(forbidden, block);
    if (!forbidden.empty() && m_graph)
        m_graph->DeleteBlocks(forbidden);
}

bool CIhmProjetDoc::CheckOperatingModeBlocks(const CDevModeFonc* mode)
{
    // A missing mode is the one case that fails. Blocks that the mode does not allow are reported
    // to the user, but the result is still true.
    if (!mode)
        return false;
    if (m_programType != kDocProgramFbd)
        return true;
    BlockList forbidden, second;
    // Runs before the test for silence, because the usage records must follow the new mode during
    // an undo too, when no list is shown.
    CollectOperatingModeBlocks(*mode, forbidden, second);
    IDocDialogs* dialogs = GetDocServices().dialogs;
    if ((forbidden.empty() && second.empty()) || IsUndoRestoring() || !dialogs)
        return true;
    // Two fixed texts head the list, then come the forbidden blocks, then the obsolete ones with a
    // text in front that sets them apart.
    QStringList lines{LoadResString(kTextModeForbidsBlocks), LoadResString(kTextModeForbidsBlocksList)};
    for (IDocBlock* block : forbidden)
        lines << BlockListLine(*block);
    for (IDocBlock* block : second)
        lines << LoadResString(kTextObsoleteBlocks) + u' ' + BlockListLine(*block);
    dialogs->ShowList(lines, 0);
    return true;
}

void CIhmProjetDoc::ReportIncompatibleMacros()
{
    QStringList names;
    if (CheckWorkshopMacros(names))
        return;
    MessageBoxIdStr(kTextIncompatibleMacros, names.join(QStringLiteral(", ")), kBaseMbOk | kBaseMbIconWarning);
}

// Settles a difference between the recipients of the program and those of the directory. After a
// read the user chooses the direction: yes copies the program to the directory, no the reverse. In
// silent mode, or outside a read, acceptSilently makes that choice.
void CIhmProjetDoc::SyncRecipientDirectory(bool afterRead, bool acceptSilently)
{
    IDocRecipients* recipients = GetDocServices().recipients;
    if (!recipients || recipients->ProgramMatchesDirectory(*this))
        return;
    if (afterRead && !BaseIsSilentMode()) {
        if (MessageBoxId(kTextRecipientsDiffer, kBaseMbYesNo | kBaseMbIconQuestion) == kBaseIdYes)
            recipients->DirectoryFromProgram(*this);
        else
            SetRecipientsFromDirectory();
        return;
    }
    if (acceptSilently)
        recipients->DirectoryFromProgram(*this);
    else
        SetRecipientsFromDirectory();
}

void CIhmProjetDoc::SetRecipientsFromDirectory()
{
    IDocRecipients* recipients = GetDocServices().recipients;
    if (!recipients || recipients->ProgramMatchesDirectory(*this))
        return;
    // The change goes into one undo step. If the step cannot be opened, the recipients are still
    // copied and closing it does nothing.
    const int position = BeginUndoStep(kUndoParameters);
    recipients->ProgramFromDirectory(*this);
    EndUndoStep(position, false);
}

bool CIhmProjetDoc::ChangeController(const CDevVexa& description, bool)
{
    if (!m_controller)
        m_controller = std::make_unique<CDevVexa>();
    // Measured now, because the assignment below may bring in the slot count of the description.
    // The program still uses these slots, so the figure is put back afterwards.
    const int used = GetNbSlotsMetier() - GetFreeSlotsMetier();
    // Checked on the new description before it is taken over, so that a refusal leaves the current
    // controller settings unchanged.
    if (!CheckOperatingModeBlocks(description.GetOperatingMode()))
        return false;
    // Assign takes the description's extension list with it.
    m_controller->Assign(description);
    UpdateHeaderTexts();
    if (IDocCommandHost* host = GetDocCommandHost())
        host->RefreshIoPlots(*this);
    m_controller->SetUsedSlotsMetier(used);
    if (m_graph)
        m_graph->CallSlot11OnAll();
    // Must follow the assignment, since it fills the header from the controller as it now stands.
    FillProgramTableFromController(true);
    // The crosses of the former controller are cleared from all blocks first; the next pass marks
    // what the new one does not allow.
    if (m_graph)
        SetCrossedOutBlocks(m_graph->GetBlocks(), false);
    CrossOutUnavailableBlocks();
    return true;
}
