/*
 * Provides the parameter pages of a digital and an analog input. Both fold the filter switch and
 * its setting into the single entry P2, so loading splits it and storing joins it again. The
 * analog page also picks one of two input ranges from a label table and edits a scaled minimum and
 * maximum. That table has to be set before LoadParams and OnInitDialog, which take the range code
 * and the radio labels from it. In both pages Exchange also updates which controls are enabled.
 */
#include "param/IhmParamInputs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlBitmap.h"
#include "dialogs/DialogHelpers.h"
#include "fct/FctBase.h"
#include "fct/blocks/FctFbdInAna.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxPlotES.h"
#include "platform/MessageBox.h"

namespace {

constexpr int kTimeRange = 1227;
constexpr int kFilterFrequencyRange = 1227;
// Lies just above the low byte, so no stored filter index, which is masked to 0 to 255, can be
// taken for "off".
constexpr int kStoredFilterOff = 256;
constexpr int kStoredLastFilter = 255;

// The base cycle times the program's cycle factor; 0 without document.
std::uint32_t ProgramCycleMs()
{
    const IFctDocument* document = GetActiveProjetDoc();
    return document ? document->GetProgramCycleMs() : 0;
}

}  // namespace

// --- Digital input -----------------------------------------------------------

void CIhmParamFbdInTorF::LoadParams(ParamBlock params)
{
    const std::int32_t stored = GetParamValue("P2", params);
    // P2 holds both the switch and the time: 0 or -1 means off, anything else is the time in
    // cycles. When off, time becomes 1, the lowest value the range check accepts.
    filterOn = stored != 0 && stored != -1 ? 1 : 0;
    time = filterOn ? stored : 1;
    const std::int32_t input = GetParamValue("P3", params);
    if (input != -1)
        state = input;
}

void CIhmParamFbdInTorF::StoreParams(ParamBlock& params)
{
    // Switching the filter off gives up the time: 12 with the box cleared is stored as 0 and comes
    // back as 1.
    SetParamValue("P2", filterOn ? time : 0, params);
    if (state != -1)
        SetParamValue("P3", state, params);
}

void CIhmParamFbdInTorF::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    AddCheck(kFilterCheck, 41810);
    QHBoxLayout* row = AddRow();
    AddLabel(34151, LoadShellString(34151), row);
    AddSpinEdit(kTimeEdit, kTimeSpin, kTimeRange, 1, 255, row);
    // The edit counts program cycles, and the label gives the length of one: a cycle of 10 ms
    // shows "x 10 ms", so 5 stands for 50 ms.
    AddLabel(kCycleLabel, QStringLiteral("x %1 ms").arg(ProgramCycleMs()), row);
    auto* group = new QGroupBox(LoadShellString(41814), this);
    auto* column = new QVBoxLayout(group);
    Register(8783, group);
    AddRadios({{kOpenRadio, 41812}, {kClosedRadio, 41813}}, column);
    Column().addStretch();
    UpdateData(false);
}

void CIhmParamFbdInTorF::Exchange(k52::ui::DataExchange& exchange)
{
    DDX_IntFormat(exchange, kTimeEdit, time);
    k52::ui::DDV_MinMaxInt(exchange, time, 1, 255);
    k52::ui::DDX_Check(exchange, kFilterCheck, filterOn);
    // Placed after the check box exchange so that it uses the value just read. It runs in both
    // directions, which gives the same state on opening and after a click.
    EnableControls({34151, kTimeEdit, kTimeSpin, kCycleLabel, kTimeRange}, filterOn != 0);
    k52::ui::DDX_Radio(exchange, {kOpenRadio, kClosedRadio}, state);
}

void CIhmParamFbdInTorF::OnClicked(int id)
{
    // Only the filter box changes other controls, so it alone needs an exchange at once; the
    // radios are read by the next one.
    if (id == kFilterCheck)
        UpdateData(true);
}

// --- Analog input ------------------------------------------------------------

CIhmParamFbdInAnaF::ModelNameLister CIhmParamFbdInAnaF::TerminalOf(CFctBase* block)
{
    // The empty function returned for a null block is what EnableRangeRadios tests for, and it
    // leaves both ranges disabled.
    if (!block)
        return {};
    // Holds the plain block pointer, so the block must outlive the function. The graphic is looked
    // up again on each call, which follows changes in the view.
    return [block](const char* name) {
        // The descriptor is the terminal of the block as the edit view shows it;
        // graphics of other views (supervision, clones) carry no wiring choice.
        CGfxObjet* graphic = AsGfx(block->FindGfxInView(BaseKind::kEditView));
        CGfxGestVue* view = graphic ? graphic->GetGestVue() : nullptr;
        if (!view)
            return false;
        for (CBaseObjet* element : view->Elements()) {
            auto* terminal = dynamic_cast<CGfxPlotES*>(element);
            // The view holds the elements of many blocks, so ownership is checked first. The first
            // terminal belonging to this graphic gives the answer.
            if (terminal && FindGfxFonction(terminal) == graphic)
                return terminal->ListsModelName(name);
        }
        return false;
    };
}

void CIhmParamFbdInAnaF::SetLabelTable(const FctAcquisitionType* table)
{
    // A null table is ignored and the one set earlier stays in use.
    if (table)
        m_table = table;
}

std::array<ParamFieldSpec, 3> CIhmParamFbdInAnaF::Fields()
{
    // One table serves loading and storing, so the two cannot drift apart. It points into this
    // page, and the returned array lives until the end of the call it is passed to.
    return {{{"P4", ParamPlace::Param, ParamEncoding::Whole, &scaling},
             {"P5", ParamPlace::Param, ParamEncoding::Signed16, &minimum},
             {"P6", ParamPlace::Param, ParamEncoding::Signed16, &maximum}}};
}

void CIhmParamFbdInAnaF::LoadParams(ParamBlock params)
{
    const std::int32_t filter = GetParamValue("P2", params);
    filterOn = filter == kStoredFilterOff ? 0 : 1;
    // 3 loads as on with index 3, 255 as on with the last step, and 256 as off with the last step
    // preselected. An index outside the list, such as -1, is kept until OnInitDialog replaces it.
    filterIndex = filter == kStoredLastFilter || filter == kStoredFilterOff ? kFilterSteps - 1 : filter;
    const int code = GetParamValue("P3", params) & 0xFF;
    rangeIndex = 0;
    // Only the second code is compared; an unknown code or a missing table gives range 0.
    if (m_table && m_table[1].code == code)
        rangeIndex = 1;
    LoadParamFields(Fields(), params);
}

void CIhmParamFbdInAnaF::StoreParams(ParamBlock& params)
{
    SetParamValue("P2", filterOn ? (filterIndex & 0xFF) : kStoredFilterOff, params);
    // P3 is written only where the block already has it. Without a table the range index itself is
    // stored.
    if (FindParam("P3", params) >= 0) {
        const int index = rangeIndex == 1 ? 1 : 0;
        SetParamValue("P3", m_table ? m_table[index].code : rangeIndex, params);
    }
    StoreParamFields(Fields(), params);
}

void CIhmParamFbdInAnaF::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    auto* group = new QGroupBox(LoadShellString(41914), this);
    auto* column = new QVBoxLayout(group);
    Register(8782, group);
    AddRadios({{kFirstRangeRadio, m_table ? m_table[0].label : 0}, {kFirstRangeRadio + 1, m_table ? m_table[1].label : 0}},
              column);
    Register(kPicture, new CIhmCtrlBitmap(this), column);

    AddCheck(kFilterCheck, 41810);
    QHBoxLayout* filterRow = AddRow();
    AddLabel(34158, LoadShellString(34158), filterRow);
    auto* list = new QComboBox(this);
    Register(kFilterList, list, filterRow);
    AddLabel(34159, LoadShellString(34159), filterRow);
    double lowest = 0;
    double highest = 0;
    // The call also fills lowest and highest, so the range label has to be made after this loop.
    for (const QString& frequency : CutOffFrequencies(ProgramCycleMs(), lowest, highest))
        list->addItem(frequency);
    // A fixed text, not one of the language's: the same in every language.
    AddLabel(kFilterFrequencyRange, QStringLiteral("(%1 à %2)").arg(lowest, 0, 'f', 2).arg(highest, 0, 'f', 2),
             filterRow);
    if (filterIndex < 0 || filterIndex >= kFilterSteps)
        filterIndex = kFilterSteps - 1;
    // Takes the index directly instead of running a full exchange, so choosing a filter does not
    // trigger the checks on minimum and maximum.
    connect(list, &QComboBox::activated, this, [this](int index) { filterIndex = index; });

    AddCheck(kScalingCheck, 41911);
    QHBoxLayout* scaleRow = AddRow();
    AddLabel(2160, LoadShellString(41912), scaleRow);
    AddEdit(kMinimumEdit, scaleRow);
    AddLabel(2157, RangeMessage(kTextRangeLabel, low, high), scaleRow);
    AddLabel(2161, LoadShellString(41913), scaleRow);
    AddEdit(kMaximumEdit, scaleRow);
    AddLabel(2158, RangeMessage(kTextRangeLabel, low, high), scaleRow);
    Column().addStretch();
    // Shown as loaded: a stored pair the checks refuse is reported at OK, not on opening.
    UpdateData(false);
    EnableControls({kMinimumEdit, kMaximumEdit}, scaling != 0);
}

void CIhmParamFbdInAnaF::EnableRangeRadios()
{
    // A range can be chosen only if the block's terminal lists its capability; without a
    // descriptor or a table both radios are disabled.
    for (int i = 0; i < 2; ++i)
        EnableControls({kFirstRangeRadio + i}, m_descriptor && m_table && m_descriptor(m_table[i].capability));
}

void CIhmParamFbdInAnaF::Exchange(k52::ui::DataExchange& exchange)
{
    // Taken before the check box is exchanged further down, so a save is judged by the scaling
    // state held until then. Ticking the box therefore goes through the plain range checks first,
    // and the minimum-below-maximum rule applies from the next save.
    const int scalingBefore = scaling;
    DDX_IntFormat(exchange, kMinimumEdit, minimum);
    DDX_IntFormat(exchange, kMaximumEdit, maximum);
    if (exchange.IsSaving()) {
        if (scalingBefore) {
            exchange.PrepareControl(kMinimumEdit);
            // Equal bounds are refused as well: 100 and 100 leave no span to scale over.
            if (minimum >= maximum) {
                k52::platform::AppMessageBox(LoadShellString(kTextMinimumNotBelow),
                                             k52::platform::kMbOk | k52::platform::kMbIconExclamation);
                exchange.Fail();
            }
            if (minimum < low || minimum > high || maximum < low || maximum > high) {
                k52::platform::AppMessageBox(RangeMessage(kTextRangeMessage, low, high), k52::platform::kMbOk);
                exchange.Fail();
            }
        } else {
            k52::ui::DDV_MinMaxInt(exchange, minimum, low, high);
            k52::ui::DDV_MinMaxInt(exchange, maximum, low, high);
        }
    }
    // Runs before the radios are read, so on a save it still shows the previous range.
    // OnRangeClicked sets the picture again after its own exchange.
    if (auto* picture = qobject_cast<CIhmCtrlBitmap*>(GetDlgItem(kPicture)); picture && m_table)
        picture->SetBitmapId(m_table[rangeIndex == 1 ? 1 : 0].picture);
    k52::ui::DDX_Radio(exchange, {kFirstRangeRadio, kFirstRangeRadio + 1}, rangeIndex);
    // An empty list (no cycle time known) keeps the stored index.
    if (auto* list = Item<QComboBox>(kFilterList); list && list->count() > 0)
        k52::ui::DDX_ListIndex(exchange, kFilterList, filterIndex);
    k52::ui::DDX_Check(exchange, kFilterCheck, filterOn);
    EnableControls({34158, kFilterList, 34159, kFilterFrequencyRange}, filterOn != 0);
    k52::ui::DDX_Check(exchange, kScalingCheck, scaling);
    EnableRangeRadios();
}

void CIhmParamFbdInAnaF::OnClicked(int id)
{
    if (id == kFirstRangeRadio || id == kFirstRangeRadio + 1) {
        OnRangeClicked();
    } else if (id == kFilterCheck) {
        UpdateData(true);
    } else if (id == kScalingCheck) {
        // The box must be read before scaling decides on the edits; the second exchange then
        // writes the fields back to the controls.
        UpdateData(true);
        EnableControls({kMinimumEdit, kMaximumEdit}, scaling != 0);
        UpdateData(false);
    }
}

void CIhmParamFbdInAnaF::OnRangeClicked()
{
    if (!m_table || rangeIndex >= 2)
        return;
    // Reads the clicked radio into rangeIndex, from which the picture is then chosen.
    UpdateData(true);
    if (auto* picture = qobject_cast<CIhmCtrlBitmap*>(GetDlgItem(kPicture)))
        picture->SetBitmapId(m_table[rangeIndex == 1 ? 1 : 0].picture);
    UpdateData(false);
}
