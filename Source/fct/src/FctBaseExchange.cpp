// CFctBase: the parameter block and the output value block, exchanged with
// the block's pages, with plug-in libraries and with the target.
#include "fct/FctBase.h"

#include "FctBaseDetail.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace fct_detail;

namespace {

// Copies a block's parameters and output values between its instance record and flat exchange
// blocks, and applies what comes back. A dialog run reads the record into a block, lets the pages
// load it, and once the answer is 1 has the pages store into the same block before it is applied.
// The document mode decides the effect: edition changes initial values, while debug and simulation
// change current values and pass them on through the monitoring bridge. Parameters fill the
// entries from index 0 and parameter outputs those from kParamBlockPsBase, and an entry is applied
// only where its name fits the parameter at that index.
constexpr std::uint16_t kTypeDisplay = 7;
constexpr std::uint16_t kTypeText = 98;
constexpr std::uint16_t kTypeLargeDisplay = 125;

constexpr std::int32_t kStateAwaitingTarget = 3;
constexpr int kNotifyValuesChanged = 2;

// Destination codes of a parameter write.
constexpr int kDestinationSimulationFbd = 3;
constexpr int kDestinationSimulationOther = 4;
constexpr int kDestinationController = 1;
constexpr int kUserCommandSetParam = 11;  // SET_PARAM

bool IsAnalogueInputType(std::uint16_t type)
{
    return type == 33 || type == 88 || type == 106;
}

// An entry names a parameter output by the first (up to) three characters
// of its model name: "O2R_PS1" names "O2R".
bool NamesPs(const char* entryName, const char* modelName)
{
    // A null name matches nothing, so an entry that was left unfilled is skipped by the callers.
    if (!entryName || !modelName)
        return false;
    const std::size_t length = strnlen(entryName, 3);
    // An empty entry name has length 0, and comparing zero characters would match every model
    // name, hence the test on length. A shorter entry also matches by its own length: "O2" is
    // compared on two characters and fits "O2R".
    return length > 0 && std::strncmp(modelName, entryName, length) == 0;
}

}  // namespace

int CFctBase::ParamBlockCount() const
{
    const std::uint16_t type = GetType();
    // These three types take their count from GetParamCount, the other types from
    // GetInstanceParamCount. Either count is capped at the size of the record's parameter array,
    // because callers use it directly as a loop bound on P_FCT.
    const bool modelCount = type == kTypeDisplay || type == kTypeText || type == kTypeLargeDisplay;
    return std::min<int>(modelCount ? GetParamCount() : GetInstanceParamCount(), kInstanceMaxParameters);
}

// Returns 1 once the block is filled, or 0 with the block untouched when the document, the
// instance or the block is missing. Entries beyond the counts are not written, so they keep what
// the caller put there.
int CFctBase::GetParamValues(ParamBlock* block, bool programmed) const
{
    IFctDocument* document = GetActiveProjetDoc();
    if (!document || !m_instance || !block)
        return 0;
    const int inputs = std::min<int>(m_instance->Nb_e, kInstanceMaxInputs);
    for (int i = 0; i < inputs; ++i)
        block->InputConnected[i] = IsInputConnected(i) ? 1 : 0;

    // A true programmed asks for the initial values even while the document is on line; in edition
    // they are the ones read anyway. The choice also sets the count: ParamBlockCount for initial
    // values, the record's own Nb_p for current ones.
    const bool initial = programmed || document->GetMode() == kFctModeEdition;
    const int count = initial ? ParamBlockCount() : std::min<int>(m_instance->Nb_p, kInstanceMaxParameters);
    for (int i = 0; i < count; ++i) {
        const P_CNX* cell = m_instance->P_FCT[i].Cnx;
        // The entry takes the pointer to the name, not a copy of its text, so the block must not
        // be used after that text is gone.
        block->Entries[i].Nom = GetParamModelName(i);
        // A parameter without a cell reads as 0 and still gets its name, so the indexes of the
        // following entries do not shift.
        block->Entries[i].Val = cell ? (initial ? cell->ValInit : cell->ValCur) : 0;
    }
    const int ps = std::min<int>(m_instance->Nb_ps, kInstanceMaxPs);
    for (int i = 0; i < ps; ++i) {
        const PS_CNX* record = GetPsRecord(i);
        // With three parameter outputs, the entries kParamBlockPsBase to kParamBlockPsBase + 2 are
        // filled. UpdateParamValues reads them back from the same places.
        ParamBlockEntry& entry = block->Entries[kParamBlockPsBase + i];
        entry.Nom = GetPsModelName(i);
        entry.Val = record ? (initial ? record->ValInit : record->ValCur) : 0;
    }
    block->Directive = m_instance->TypeDirective == 1 ? 1 : 0;
    return 1;
}

// Returns 1 only when an edition changed the record. The debug and simulation paths return 0 even
// after they have stored and sent values, so 0 does not mean failure.
int CFctBase::UpdateParamValues(const ParamBlock* block)
{
    IFctDocument* document = GetActiveProjetDoc();
    if (!document)
        return 0;
    const int mode = document->GetMode();
    // The controller is the destination unless the mode is simulation, where the program type
    // picks one of the two simulation codes. The value is used only by WriteParam near the end.
    int destination = kDestinationController;
    if (mode == kFctModeSimulation)
        destination = document->GetProgramType() == kFctProgramFbd ? kDestinationSimulationFbd
                                                                   : kDestinationSimulationOther;

    // Recorded as the scenario's change of a block's parameters: the command,
    // then the block's number, its type and the parameter block, each an
    // input of its own.
    const CFctUserCommandTrace trace(kUserCommandSetParam);
    // The recording comes before the checks on instance, model and block, so a command that is
    // then turned down is recorded too, without a parameter block if there is none.
    if (IFctTraceUnit* unit = trace.get()) {
        unit->WriteUShort(kFctTraceDataIn, 0, GetNumber(), "Id_IHM");
        unit->WriteUShort(kFctTraceDataIn, 0, GetType(), "NumGene");
        if (block)
            unit->WriteFctMetDesParam(*block);
    }
    // The model must be usable because the edition path compares every entry's name with the
    // model's parameter names, and both paths do so for parameter outputs.
    if (!m_instance || !UsableModel() || !block)
        return 0;

    if (mode == kFctModeEdition) {
        bool changed = false;
        const int count = ParamBlockCount();
        for (int i = 0; i < count; ++i) {
            const ParamBlockEntry& entry = block->Entries[i];
            P_CNX* cell = m_instance->P_FCT[i].Cnx;
            // Three conditions guard the write: the cell exists, the name at this index agrees,
            // and the value differs. With ValInit at 5, an entry of 5 leaves changed false, while
            // an entry of 8 is stored and makes the method return 1.
            if (cell && SameName(entry.Nom, GetParamModelName(i)) && entry.Val != cell->ValInit) {
                cell->ValInit = entry.Val;
                changed = true;
            }
        }
        const int ps = std::min<int>(m_instance->Nb_ps, kInstanceMaxPs);
        for (int i = 0; i < ps; ++i) {
            const ParamBlockEntry& entry = block->Entries[kParamBlockPsBase + i];
            PS_CNX* record = GetPsRecord(i);
            if (record && NamesPs(entry.Nom, GetPsModelName(i)) && entry.Val != record->ValInit) {
                record->ValInit = entry.Val;
                changed = true;
            }
        }
        // Only the steps 0 to 1 and 1 to 0 are applied. A TypeDirective of 2, for example, is
        // handed out as 0 by GetParamValues and stays 2 when that 0 comes back, so a plain read
        // and write does not lose it.
        if (m_instance->TypeDirective == 0 && block->Directive == 1) {
            m_instance->TypeDirective = 1;
            changed = true;
        } else if (m_instance->TypeDirective == 1 && block->Directive == 0) {
            m_instance->TypeDirective = 0;
            changed = true;
        }
        // Runs after the values are stored and whether or not one of them changed. It has no
        // influence on the returned result.
        if (GetType() == kTypeText)
            UpdateParamCount(*block);
        return changed ? 1 : 0;
    }
    // In any mode other than edition, debug and simulation, nothing is written.
    if (mode != kFctModeDebug && mode != kFctModeSimulation)
        return 0;

    if (mode == kFctModeSimulation) {
        document->SetParamsSent(true);
        document->ProcessMonitorData();
    }
    // On line the entries are matched with the names the record holds, as
    // text: a plug-in library hands back copies of the names.
    const int count = std::min<int>(m_instance->Nb_p, kInstanceMaxParameters);
    for (int i = 0; i < count; ++i) {
        const ParamBlockEntry& entry = block->Entries[i];
        P_CNX* cell = m_instance->P_FCT[i].Cnx;
        if (cell && SameName(entry.Nom, m_instance->P_FCT[i].Nom)) {
            // Unlike in edition, an equal value is written as well, and the cell is marked as
            // awaiting the target each time. ValInit is left alone, so the initial value outlives
            // changes made on line.
            cell->ValCur = entry.Val;
            cell->Etat = kStateAwaitingTarget;
        }
    }
    const int ps = std::min<int>(m_instance->Nb_ps, kInstanceMaxPs);
    for (int i = 0; i < ps; ++i) {
        const ParamBlockEntry& entry = block->Entries[kParamBlockPsBase + i];
        PS_CNX* record = GetPsRecord(i);
        if (record && NamesPs(entry.Nom, GetPsModelName(i))) {
            record->ValCur = entry.Val;
            record->Etat = kStateAwaitingTarget;
        }
    }
    if (IsAnalogueInputType(GetType()))
        document->RebuildAnalogInputSliders();
    if (!m_gestFonction)
        return 0;

    CFctWaitCursor wait;
    // A block inside a macro has a counterpart with the same block number in the macro's inner
    // list. It receives the same parameters here, so the two do not drift apart; the comparison
    // with this avoids copying a block onto itself.
    if (IsInMacro() && GetFamily() != kFamilyMacro) {
        CFctBase* twin = FindMacroTwin();
        if (twin && twin != this)
            twin->CopyInstanceParams(*this);
    }
    IFctMonitor* monitor = document->GetMonitor();
    std::uint8_t* image = document->GetLoaderImageBuffer();
    IFctMonitoringBridge* bridge = GetFctMonitoringBridge();
    if (monitor && image && bridge) {
        // The whole image is fetched, given to the bridge for the parameter write, and then stored
        // back. The order matters: SetData before WriteParam would put back the image without the
        // new values.
        monitor->GetData(image, kFctMonitorImageWhole);
        IFctBlockList* blocks = document->GetBlockList();
        std::uint16_t status = 0;
        bridge->WriteParam(destination, blocks ? blocks->GetInstanceTable() : nullptr, image, &status,
                           document->GetControllerRecord());
        monitor->SetData(image, kFctMonitorImageWhole);
    }
    if (mode == kFctModeSimulation) {
        NotifyViews(kNotifyValuesChanged, 1);
        document->SetParamsSent(false);
    }
    return 0;
}

// The pages store into one shared block in page order, so if two pages write the same entry the
// later one stands. Only then is the block applied, once for all pages.
void CFctBase::DispatchParamValues(ParamBlock* block, ParamPageSet& pages)
{
    const int count = std::min<int>(pages.count, ParamPageSet::kMaxPages);
    for (int i = 0; i < count; ++i) {
        if (pages.pages[i] && block)
            pages.pages[i]->StoreParams(*block);
    }
    UpdateParamValues(block);
}

int CFctBase::GetOutputValues(OutputValueBlock* values) const
{
    IFctDocument* document = GetActiveProjetDoc();
    if (!document)
        return 0;
    if (!m_instance || !values)
        return 0;
    const int inputs = std::min<int>(m_instance->Nb_e, kInstanceMaxInputs);
    for (int i = 0; i < inputs; ++i)
        values->InputConnected[i] = IsInputConnected(i) ? 1 : 0;
    // Outside debug and simulation the outputs have no live value to show, so the names are filled
    // in and the values are 0.
    const bool online = document->GetMode() == kFctModeDebug || document->GetMode() == kFctModeSimulation;
    const int outputs = std::min<int>(m_instance->Nb_s, kInstanceMaxOutputs);
    for (int i = 0; i < outputs; ++i) {
        values->Entries[i].Nom = GetOutputModelName(i);
        values->Entries[i].Val = online ? GetPinValue(i, kPinGroupOutput) : 0;
    }
    return 1;
}

void CFctBase::UpdateOutputValues(const OutputValueBlock* values)
{
    const int mode = GetActiveDocMode();
    if (!GetActiveProjetDoc() || (mode != kFctModeDebug && mode != kFctModeSimulation))
        return;
    if (!m_instance || !UsableModel() || !values)
        return;
    const int outputs = std::min<int>(m_instance->Nb_s, kInstanceMaxOutputs);
    for (int i = 0; i < outputs; ++i) {
        // Only an output whose requested value differs from the pin's present value is forced.
        // With the pin at 10, an entry of 10 does nothing and an entry of 12 forces the pin.
        if (values->Entries[i].Val != GetPinValue(i, kPinGroupOutput))
            ForcePinValue(i, kPinGroupOutput, 1, values->Entries[i].Val, 0);
    }
    NotifyViews(kNotifyValuesChanged, 1);
}

void CFctBase::DispatchOutputValues(OutputValueBlock* values, ParamPageSet& pages)
{
    const int count = std::min<int>(pages.count, ParamPageSet::kMaxPages);
    for (int i = 0; i < count; ++i) {
        if (pages.pages[i] && values)
            pages.pages[i]->StoreValues(*values);
    }
    UpdateOutputValues(values);
}

int CFctBase::EditParams(std::uint8_t pictureIndex)
{
    // The blocks' own dialog code answers nothing: the answer is noted where
    // every page dialog runs.
    m_paramDialogCancelled = false;
    ShowParamDialog(pictureIndex);
    // The flag is set where a page dialog answers 2. All other outcomes give 1, so 1 does not
    // prove that values were changed.
    return m_paramDialogCancelled ? 2 : 1;
}

// Returns 2 for an obsolete block, 0 when no dialog can be made, and otherwise the dialog's own
// answer. Only an answer of 1 changes the block.
int CFctBase::RunParamDialog(ParamPageSet& pages, const QString& title)
{
    if (m_obsolete)
        return 2;
    IFctHost* host = GetFctHost();
    std::unique_ptr<IFctParamDialog> dialog = host ? host->CreateParamDialog() : nullptr;
    if (!dialog)
        return 0;

    auto block = std::make_unique<ParamBlock>();
    // Passing false makes the pages show current values on line and initial values in edition. The
    // block has to be filled before the pages load from it.
    GetParamValues(block.get(), false);
    const int count = std::min<int>(pages.count, ParamPageSet::kMaxPages);
    for (int i = 0; i < count; ++i) {
        if (pages.pages[i])
            pages.pages[i]->LoadParams(*block);
    }

    const int answer = dialog->RunForBlock(this, title, pages);
    if (answer == 2)
        m_paramDialogCancelled = true;
    if (answer != 1)
        return answer;

    DispatchParamValues(block.get(), pages);
    IFctDocument* document = GetActiveProjetDoc();
    if (document && dialog->IsCommentChanged(this))
        dialog->ApplyComment(this);
    m_autoInsert = dialog->GetAutoInsert();
    m_showComment = dialog->GetShowComment();
    // Outside edition the dialog's choice for the block number is ignored and the present setting
    // kept.
    if (GetActiveDocMode() == kFctModeEdition)
        m_showBlockNumber = dialog->GetShowBlockNumber();
    NotifyGfxChanged();
    if (document) {
        // This follows the assignments above because the macro definition's block is copied from
        // this one and would otherwise receive the old settings.
        PassSettingsToMacroDefinition(*document);
        if (document->GetMode() != kFctModeEdition)
            NotifyViews(kNotifyValuesChanged, 1);
        document->RedrawViews();
        // An accepted dialog marks the document as modified even if every value stayed the same.
        document->SetModifiedFlag();
    }
    return answer;
}

void CFctBase::PassSettingsToMacroDefinition(IFctDocument& document)
{
    if (!IsInMacro() || GetFamily() == kFamilyMacro)
        return;
    if (m_gestFonction && m_gestFonction->GetListKind() == kKindMacroDef)
        return;  // the definition's own block is the model already
    CFctBase* macro = FindHoldingMacro();
    IFctBlockList* definition = macro ? macro->GetDefinitionBlockList() : nullptr;
    if (!definition)
        return;
    // The definition's block with the same block number is brought in line with this one. Without
    // such a block nothing is copied, yet the list view below is still refreshed.
    if (CFctBase* model = definition->FindFonction(GetNumber(), kNumberMaskBlock); model && model != this) {
        model->CopyFrom(*this);
        model->CopyAppearanceFrom(*this);
    }
    document.RefreshBlockListView();
}

int CFctBase::RunValuesDialog(ParamPageSet& pages, const QString& title)
{
    IFctHost* host = GetFctHost();
    std::unique_ptr<IFctParamDialog> dialog = host ? host->CreateParamDialog() : nullptr;
    if (!dialog)
        return 0;

    auto values = std::make_unique<OutputValueBlock>();
    auto block = std::make_unique<ParamBlock>();
    GetOutputValues(values.get());
    GetParamValues(block.get(), false);
    const int count = std::min<int>(pages.count, ParamPageSet::kMaxPages);
    for (int i = 0; i < count; ++i) {
        if (IFctPage* page = pages.pages[i]) {
            page->LoadValues(*values);
            // The parameters are loaded only for the pages to use. After an answer of 1 just the
            // output values are dispatched, so a parameter changed on a page is not written back
            // from here.
            page->LoadParams(*block);
            page->SetFonction(this);
        }
    }
    const int answer = dialog->RunPagesOnly(this, title, pages);
    if (answer == 1)
        DispatchOutputValues(values.get(), pages);
    return answer;
}
