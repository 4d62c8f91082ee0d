// The document's message map: which commands it handles, when they are
// enabled, and the small ones (module choice, renumbering, panel toggles).
#include "doc/IhmProjetDoc.h"

#include "base/BaseUserInteraction.h"

namespace {

constexpr std::uint32_t kUndoRenumberBlocks = 39023;
constexpr std::uint32_t kUndoRenumberLinks = 39024;
constexpr std::uint32_t kTextAnalogInputs = 36361;

IDocCommandHost* g_commandHost = nullptr;

// The four ids are compared one by one, not as a range, so a new properties command has to be
// added here to be recognised.
bool IsPropertiesCommand(std::uint32_t id)
{
    return id == kDocCmdProperties || id == kDocCmdPropertiesGeneral || id == kDocCmdPropertiesConfig ||
           id == kDocCmdPropertiesDate;
}

// Both ends belong to the range, so the ids between the first and the last must stay reserved for
// module choice.
bool IsModuleChoiceCommand(std::uint32_t id)
{
    return id >= kDocCmdModuleChoice && id <= kDocCmdModuleChoiceLast;
}

// Commands that change the program run in edition mode only.
bool NeedsEdition(std::uint32_t id)
{
    return IsPropertiesCommand(id) || IsModuleChoiceCommand(id) || id == kDocCmdCommunicationTarget ||
           id == kDocCmdRenumberBlocks || id == kDocCmdRenumberLinks || id == kDocCmdUndo || id == kDocCmdRedo;
}

bool IsToggle(std::uint32_t id)
{
    return id == kDocCmdTimeProgJumpBar || id == kDocCmdAnalogInputs || id == kDocCmdSummaryTable;
}

}  // namespace

// Only the pointer is kept, with no ownership taken: the host must stay alive while it is
// registered. Before the first call the pointer is null, so the handlers test it.
void SetDocCommandHost(IDocCommandHost* host)
{
    g_commandHost = host;
}

IDocCommandHost* GetDocCommandHost()
{
    return g_commandHost;
}

// Plain comparison field by field: a setting added to the structure but not here would leave two
// differing records counted as the same.
bool DocProperties::SameSettings(const DocProperties& o) const
{
    return title == o.title && author == o.author && version == o.version && release == o.release &&
           comment == o.comment && macroPassword == o.macroPassword && cycle == o.cycle && watchdog == o.watchdog &&
           pwmFrequency == o.pwmFrequency && filter == o.filter && compileOption == o.compileOption &&
           videoInverse == o.videoInverse && energySaving == o.energySaving && summerTime == o.summerTime &&
           dateFormat == o.dateFormat && panelRestricted == o.panelRestricted && extensions == o.extensions &&
           history == o.history;
}

// Three answers: no value means the id is not one of this document's commands, false means known
// but disabled now, true means it can run.
std::optional<bool> CIhmProjetDoc::IsDocCommandEnabled(std::uint32_t id) const
{
    if (!NeedsEdition(id) && !IsToggle(id))
        return std::nullopt;
    // Tested before the undo and redo cases, so both are disabled outside edition mode even when
    // there are steps to take back.
    if (NeedsEdition(id) && m_mode != kDocModeEdition)
        return false;
    if (id == kDocCmdUndo)
        return CanUndo();
    if (id == kDocCmdRedo)
        return CanRedo();
    return true;
}

// Returns whether the id belongs to the document, not whether anything ran: a disabled command is
// swallowed and still answers true.
bool CIhmProjetDoc::OnDocCommand(std::uint32_t id)
{
    const std::optional<bool> enabled = IsDocCommandEnabled(id);
    if (!enabled)
        return false;
    if (!*enabled)
        return true;
    if (IsPropertiesCommand(id))
        OnProperties(id);
    else if (IsModuleChoiceCommand(id))
        OnModuleChoice(id);
    else if (id == kDocCmdCommunicationTarget)
        OnCommunicationTarget();
    else if (id == kDocCmdRenumberBlocks)
        OnRenumberBlocks();
    else if (id == kDocCmdRenumberLinks)
        OnRenumberLinks();
    else if (id == kDocCmdUndo)
        Undo();
    else if (id == kDocCmdRedo)
        Redo();
    else if (id == kDocCmdTimeProgJumpBar)
        ToggleTimeProgJumpBar();
    else if (id == kDocCmdAnalogInputs)
        ToggleAnalogInputsWindow();
    else if (id == kDocCmdSummaryTable)
        ToggleSummaryTable();
    return true;
}

void CIhmProjetDoc::OnModuleChoice(std::uint32_t command)
{
    // The first id of the range passes false to the sheet, each of the others true.
    if (IDocCommandHost* host = GetDocCommandHost())
        host->RunModuleChoiceSheet(command != kDocCmdModuleChoice);
}

void CIhmProjetDoc::OnRenumberBlocks()
{
    if (!m_graph)
        return;
    // The step opens before the first number changes so that undo covers blocks and macro
    // definitions together. Passing false at the end keeps the step, even if no number changed.
    const int position = BeginUndoStep(kUndoRenumberBlocks);
    m_graph->RenumberBlocks();
    m_graph->RenumberAllMacroDefs();
    if (IDocCommandHost* host = GetDocCommandHost())
        host->FillMacroCombo(*this);
    EndUndoStep(position, false);
}

void CIhmProjetDoc::OnRenumberLinks()
{
    if (!m_graph)
        return;
    const int position = BeginUndoStep(kUndoRenumberLinks);
    m_graph->AutoLabelConnexions();
    EndUndoStep(position, false);
}

void CIhmProjetDoc::ToggleTimeProgJumpBar()
{
    if (IDocCommandHost* host = GetDocCommandHost())
        host->ToggleEditFrameBar(*this, kDocBarTimeProgJump);
}

void CIhmProjetDoc::ToggleAnalogInputsWindow()
{
    IDocCommandHost* host = GetDocCommandHost();
    if (!host)
        return;
    // The host is asked for the window's state each time; no copy is kept here that could drift
    // from it.
    if (host->IsAnalogInputsShown(*this))
        host->HideAnalogInputs(*this);
    else
        host->ShowAnalogInputs(*this, LoadResString(kTextAnalogInputs));
}

void CIhmProjetDoc::ToggleSummaryTable()
{
    IDocCommandHost* host = GetDocCommandHost();
    if (!host)
        return;
    // The list is filled before the bar is toggled, so a bar that appears already shows the
    // current blocks.
    host->FillSummaryBlockList(*this);
    host->ToggleEditFrameBar(*this, kDocBarSummary);
}
