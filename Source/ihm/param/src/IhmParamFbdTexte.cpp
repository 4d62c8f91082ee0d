/*
 * Parameter page for composing the text that a text block shows on a four-row character display,
 * with a list of variables to drop into it. Opening the page takes one ParamBlock copy per text
 * block in the program, and m_current indexes both m_blocks and m_copies. Changing the selected
 * block stores the editor into the old copy, then loads the new one through m_zone back into the
 * editor. The variable list has to be filled before the display is refreshed, because placeholders
 * quote list positions. OnOK writes the selected copy back to its block.
 */
#include "param/IhmParamFbdTexte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlEditDisplay.h"
#include "controls/IhmCtrlList.h"
#include "display/DisplayTexts.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/blocks/FctDisplayParams.h"
#include "fct/blocks/FctFbdText.h"
#include "param/ListDragStart.h"
#include "param/TextBlockZone.h"

namespace {

constexpr std::uint16_t kTextBlockType = 98;
constexpr std::uint32_t kTextCurrent = 34262;
constexpr std::uint32_t kTextModifiable = 34081;
constexpr std::uint32_t kColumnTexts[] = {41102, 36364, 41104};
constexpr int kColumnWidths[] = {30, 165, 165};
// This table, kFixedKinds and the placeholders array in FillVariableList share one index: entry 1
// gives label 34080, kind 2 and HH:MM. A new fixed item needs an entry in all three.
constexpr std::uint32_t kFixedLabels[] = {34079, 34080, 34204};
constexpr int kFixedKinds[] = {1, 2, 30};
constexpr int kAvailable = 0x80;
constexpr int kDisplayRows = 4;

// Analog and integer input blocks: their values are never modified from the controller.
bool IsInputBlockType(std::uint16_t type)
{
    return type == 33 || type == 60 || type == 88 || type == 99;
}

// Zero padding makes row numbers sort properly as text in OnColumnClick: "02" comes before "10",
// whereas "2" would come after it.
QString TwoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

}  // namespace

CIhmParamFbdTexte::CIhmParamFbdTexte(QWidget* parent)
    : CIhmParamPropPage(kTemplate, parent), m_modifiable(new QCheckBox(this)), m_blockList(new QComboBox(this)),
      m_variables(new CIhmCtrlList(this)), m_editor(new CIhmCtrlEditDisplay(kDisplayRows, this))
{
    auto* layout = new QVBoxLayout(this);
    auto* current = new QLabel(this);
    for (QWidget* control : std::initializer_list<QWidget*>{current, m_blockList, m_variables, m_editor, m_modifiable})
        layout->addWidget(control);
    SetControl(kCurrentLabel, current);
    SetControl(kBlockList, m_blockList);
    SetControl(kVariableList, m_variables);
    SetControl(kDisplay, m_editor);
    SetControl(kModifiableCheck, m_modifiable);
    m_modifiable->setTristate(true);
    // Starts as an empty text covering the whole screen, so the page has a usable zone before
    // LoadParams runs.
    m_zone.SetRectAndText({0, 0, display::kScreenColumns, display::kScreenRows}, QString());
    // Qt emits activated for user choices and not for setCurrentIndex, so selecting or restoring
    // an entry from code does not re-enter the block change.
    connect(m_blockList, &QComboBox::activated, this, [this] { OnTextBlockChanged(); });
    // Qt emits clicked for user action and not for setCheckState, so UpdateModifCheckBox can set
    // the box without marking variables.
    connect(m_modifiable, &QCheckBox::clicked, this, [this] { OnModifClicked(); });
    connect(m_variables, &QTreeWidget::itemDoubleClicked, this, [this] { OnDblClkVariable(); });
    new CListDragStart(*m_variables, [this](QTreeWidgetItem* row) { OnBeginDragVariable(row); });
    connect(m_variables->header(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    connect(m_editor, &CIhmCtrlCharGrid::EditNotified, this, [this] { UpdateModifCheckBox(1); });
}

CIhmParamFbdTexte::~CIhmParamFbdTexte() = default;

void CIhmParamFbdTexte::LoadParams(ParamBlock params)
{
    // Connection flags start at input 2: m_connected[0] comes from InputConnected[2]. They are
    // filled first because ReadTextBlockZone receives them along with the parameters.
    for (std::size_t slot = 0; slot < m_connected.size(); ++slot)
        m_connected[slot] = params.InputConnected[2 + slot] != 0;
    ReadTextBlockZone(params, m_zone, &m_connected);
}

// Once the page is initialised the editor holds the reference text; before that m_zone does.
// Either way m_zone ends up equal to what was written, so a caller must not clear the editor
// before storing.
void CIhmParamFbdTexte::StoreParams(ParamBlock& params)
{
    CIhmTextZone work = IsInitialised() ? m_editor->GetZone() : m_zone;
    m_zone.CopyFrom(work);
    WriteTextBlockZone(work, params);
}

// Gives the block selected in the combo box, or m_block when m_current is outside the list. The
// result can be null if m_block is.
CFctBase* CIhmParamFbdTexte::ShownBlock() const
{
    const bool listed = m_current >= 0 && m_current < static_cast<int>(m_blocks.size());
    return listed ? m_blocks[static_cast<std::size_t>(m_current)] : m_block;
}

// An item without a source counts as modifiable; one fed by a block of type 33, 60, 88 or 99 does
// not.
bool CIhmParamFbdTexte::MayModify(const VariableItem& item) const
{
    return !item.source || !IsInputBlockType(item.source->GetType());
}

void CIhmParamFbdTexte::FillVariableList()
{
    // The cast gives null for a missing block or one of another class; the four inputs then have
    // no source and stay out of the list.
    auto* text = dynamic_cast<CFctFbdText*>(ShownBlock());
    for (int slot = 0; slot < 4; ++slot) {
        VariableItem& item = m_valueItems[static_cast<std::size_t>(slot)];
        // Items are reset first so that nothing from the previously shown block survives in an
        // unconnected input.
        item = {};
        item.input = slot;
        item.kind = display::kVariableValue;
        item.placeholder = QStringLiteral("******");
        QString label;
        item.source = text ? text->GetValueSource(slot, &label) : nullptr;
        if (item.source) {
            item.available = kAvailable;
            item.label = item.source->FormatNumber() + u' ' + label;
        }
    }
    IFctDocument* document = GetActiveProjetDoc();
    const bool clock = document && document->HasControllerCapability(QStringLiteral("HARD_CLOCK"));
    const QString placeholders[] = {GetDateFormatText(), QStringLiteral("HH:MM"), QStringLiteral("CCC")};
    for (int i = 0; i < 4; ++i) {
        VariableItem& item = m_fixedItems[static_cast<std::size_t>(i)];
        item = {};
        // The fixed tables have three entries, so the fourth item stays in its reset state; going
        // on would read past their ends.
        if (i == 3)
            continue;
        // Without the HARD_CLOCK capability the fixed items are marked unavailable and get no row.
        item.available = clock ? kAvailable : 0;
        item.kind = kFixedKinds[i];
        item.placeholder = placeholders[i];
        item.label = LoadShellString(kFixedLabels[i]);
    }
    m_variables->clear();
    int row = 1;
    // The row number is display only; the item key goes in the user data. With a clock and inputs
    // 0 and 2 connected, the fixed items take rows 01 to 03, and keys 0 and 2 take rows 04 and 05.
    const auto addRow = [&](const VariableItem& item, int data) {
        auto* line = new QTreeWidgetItem(m_variables);
        line->setData(0, Qt::UserRole, data);
        line->setText(0, TwoDigits(row++));
        line->setText(1, QString(item.label).remove(u'&'));
        line->setText(2, item.comment);
    };
    for (int i = 0; i < 4; ++i)
        if (m_fixedItems[static_cast<std::size_t>(i)].available)
            addRow(m_fixedItems[static_cast<std::size_t>(i)], kFixedItemData + i);
    for (int i = 0; i < 4; ++i)
        if (m_valueItems[static_cast<std::size_t>(i)].available)
            addRow(m_valueItems[static_cast<std::size_t>(i)], m_valueItems[static_cast<std::size_t>(i)].input);
}

// Keys 0 to 3 are block inputs, and the four keys from kFixedItemData are fixed items. Other keys
// give null, which callers must check.
const CIhmParamFbdTexte::VariableItem* CIhmParamFbdTexte::ItemOfKey(int key) const
{
    if (key >= 0 && key < 4)
        return &m_valueItems[static_cast<std::size_t>(key)];
    if (key >= kFixedItemData && key < kFixedItemData + 4)
        return &m_fixedItems[static_cast<std::size_t>(key - kFixedItemData)];
    return nullptr;
}

// Returns the one-based list position, or 0 for a key that has no row, so the list must be filled
// before placeholders are built.
int CIhmParamFbdTexte::RowOfKey(int key) const
{
    for (int row = 0; row < m_variables->topLevelItemCount(); ++row)
        if (m_variables->topLevelItem(row)->data(0, Qt::UserRole).toInt() == key)
            return row + 1;
    return 0;
}

// Builds a one-line zone as wide as the placeholder. Text up to and including an equals sign
// becomes plain text and the rest the variable: "A=BBB" would give "A=" and a variable "BBB" at
// column 2. An unknown key leaves the zone untouched.
void CIhmParamFbdTexte::MakeItemZone(int key, CIhmTextZone& zone)
{
    const VariableItem* item = ItemOfKey(key);
    if (!item)
        return;
    const bool value = key < kFixedItemData;
    const QString placeholder = value ? QStringLiteral("**#%1**").arg(RowOfKey(key)) : item->placeholder;
    const int equal = placeholder.indexOf(u'=');
    const QString head = equal < 0 ? QString() : placeholder.left(equal + 1);
    zone.SetRectAndText({0, 0, static_cast<int>(placeholder.size()), 1}, head);
    CIhmTextZoneVar variable;
    variable.column = static_cast<int>(head.size());
    variable.text = placeholder.mid(head.size());
    // The order must match the kTextVar indices that ApplyPlaceholders uses on the same array.
    // Fixed items are always marked as modifiable here.
    variable.values = {0, value ? (MayModify(*item) ? 1 : 0) : 1, item->available, item->kind, key};
    zone.AddVar(variable);
}

// Rebuilds the zone with the same rectangle and text but recomputed variables, since the row
// number in a stored placeholder may no longer match the list. Input 0 on row 4 reads "**#4**".
void CIhmParamFbdTexte::ApplyPlaceholders(CIhmTextZone& zone)
{
    CIhmTextZone shown;
    shown.SetRectAndText(zone.GetRect(), zone.GetZoneText());
    for (int i = 0; i < zone.GetVarCount(); ++i) {
        CIhmTextZoneVar variable = *zone.GetVar(i);
        const int key = variable.values[kTextVarKey];
        const VariableItem* item = ItemOfKey(key);
        if (key < kFixedItemData) {
            variable.text = QStringLiteral("**#%1**").arg(RowOfKey(key));
            const bool may = !item || MayModify(*item);
            variable.values[kTextVarMayModify] = may ? 1 : 0;
            // A mark left from an earlier source is dropped when the input is now fed by a block
            // whose value may not be modified.
            if (!may)
                variable.values[kTextVarAllowed] = 0;
        } else if (item) {
            variable.text = item->placeholder;
        }
        shown.AddVar(variable);
    }
    shown.BlankVars();
    zone = shown;
}

// Pushes m_zone into the editor, then stores the result in the current copy, so that copy also
// gets the recomputed placeholders and cleared marks. Storing has to follow MoveZone, or the
// cleared editor could be saved instead.
void CIhmParamFbdTexte::RefreshDisplay(int show)
{
    UpdateData(true);
    ApplyPlaceholders(m_zone);
    m_editor->ClearZone();
    m_editor->SetSelection(0, 0, 0, 0);
    m_editor->MoveZone(m_zone);
    if (m_current >= 0 && m_current < static_cast<int>(m_copies.size()))
        StoreParams(*m_copies[static_cast<std::size_t>(m_current)]);
    m_editor->SetSelection(0, 0, 0, 0);
    UpdateModifCheckBox(show);
}

void CIhmParamFbdTexte::UpdateModifCheckBox(int show)
{
    if (m_docMode != kModeEdition || !show) {
        m_modifiable->hide();
        return;
    }
    const int state = m_editor->GetSelectionEditMark();
    // Editor notifications ask for the box with show set to 1; m_switching keeps it hidden while
    // one block's text is being replaced by another's.
    if (state == 2 || m_switching) {
        m_modifiable->hide();
        return;
    }
    m_modifiable->show();
    m_modifiable->setCheckState(state == 1 ? Qt::Checked : Qt::Unchecked);
}

void CIhmParamFbdTexte::OnModifClicked()
{
    m_editor->MarkSelectionVars(m_modifiable->checkState() == Qt::Checked ? 1 : 0);
}

void CIhmParamFbdTexte::OnInitDialog()
{
    CIhmParamPropPage::OnInitDialog();
    Item<QLabel>(kCurrentLabel)->setText(LoadShellString(kTextCurrent));
    m_modifiable->setText(LoadShellString(kTextModifiable));
    QStringList titles;
    for (const std::uint32_t text : kColumnTexts)
        titles << LoadShellString(text);
    m_variables->setColumnCount(3);
    m_variables->setHeaderLabels(titles);
    m_variables->setRootIsDecorated(false);
    int columnsWidth = 0;
    for (int column = 0; column < 3; ++column) {
        m_variables->setColumnWidth(column, kColumnWidths[column]);
        columnsWidth += kColumnWidths[column];
    }
    // Wide enough for its columns and a vertical scroll bar: the comments
    // read without scrolling sideways.
    m_variables->setMinimumWidth(columnsWidth + 2 * m_variables->frameWidth()
                                 + m_variables->verticalScrollBar()->sizeHint().width());
    m_variables->InitOwnerDraw(1, 0);
    m_variables->header()->setSectionsClickable(true);
    IFctDocument* document = GetActiveProjetDoc();
    // With no document, or a block list of another class, the combo box stays empty and m_current
    // remains -1.
    auto* program = document ? dynamic_cast<CFctGestFonction*>(document->GetBlockList()) : nullptr;
    if (program) {
        CBaseGestObjet found;
        program->CollectByType(found, kTextBlockType);
        for (CBaseObjet* element : found.Elements()) {
            auto* block = dynamic_cast<CFctBase*>(element);
            if (!block)
                continue;
            auto copy = std::make_unique<ParamBlock>();
            block->GetParamValues(copy.get(), false);
            // The entry carries its index, taken before the two push_back calls, which keep
            // m_copies and m_blocks aligned. Skipped elements therefore leave no gap.
            m_blockList->addItem(block->FormatNumber(), static_cast<int>(m_blocks.size()));
            m_copies.push_back(std::move(copy));
            m_blocks.push_back(block);
        }
    }
    // Blocks are matched by formatted number rather than by pointer, so m_block need not be the
    // object held in the list. No match leaves -1 and the display is not filled.
    m_current = -1;
    for (std::size_t i = 0; i < m_blocks.size(); ++i)
        if (m_block && m_blocks[i]->FormatNumber() == m_block->FormatNumber())
            m_current = static_cast<int>(i);
    // Needs m_current, and must come before RefreshDisplay. The copy is not loaded here, so m_zone
    // must already hold the block's text.
    FillVariableList();
    if (m_current >= 0) {
        m_blockList->setCurrentIndex(m_current);
        RefreshDisplay(0);
    }
    if (m_docMode != kModeEdition)
        m_editor->setEnabled(false);
}

void CIhmParamFbdTexte::OnTextBlockChanged()
{
    const int chosen = m_blockList->currentData().isValid() ? m_blockList->currentData().toInt() : -1;
    // A choice that names no copy is ignored.
    if (chosen < 0 || chosen >= static_cast<int>(m_copies.size())) {
        m_blockList->setCurrentIndex(m_current);
        return;
    }
    m_switching = 1;
    UpdateData(true);
    // The outgoing text is saved while the editor still holds it and m_current still names its
    // copy; clearing or reassigning first would lose it or overwrite another block's copy.
    if (m_current >= 0 && m_current < static_cast<int>(m_copies.size()))
        StoreParams(*m_copies[static_cast<std::size_t>(m_current)]);
    m_editor->ClearZone();
    m_variables->clear();
    m_current = chosen;
    FillVariableList();
    LoadParams(*m_copies[static_cast<std::size_t>(m_current)]);
    UpdateData(false);
    RefreshDisplay(0);
    m_switching = 0;
}

void CIhmParamFbdTexte::OnDblClkVariable()
{
    QTreeWidgetItem* row = m_variables->currentItem();
    if (!row)
        return;
    CIhmTextZone zone;
    MakeItemZone(row->data(0, Qt::UserRole).toInt(), zone);
    m_editor->MoveZone(zone);
}

void CIhmParamFbdTexte::OnBeginDragVariable(QTreeWidgetItem* row)
{
    if (m_docMode != kModeEdition || !row)
        return;
    const int key = row->data(0, Qt::UserRole).toInt();
    // A variable is placed at most once.
    if (m_editor->GetZone().FindVarByKey(key))
        return;
    CIhmTextZone zone;
    MakeItemZone(key, zone);
    // The grab point is the middle of the placeholder: column 3 for the six characters of
    // "**#4**".
    m_editor->BeginDrag(zone, zone.GetRect().Width() / 2, 0);
}

void CIhmParamFbdTexte::OnColumnClick(int column)
{
    if (column < 0 || column > 2)
        return;
    // A second click on the same column reverses the order; another column starts ascending.
    if (column == m_sortColumn)
        m_ascending = m_ascending ? 0 : 1;
    else {
        m_sortColumn = column;
        m_ascending = 1;
    }
    std::vector<QTreeWidgetItem*> rows;
    // takeTopLevelItem hands ownership to the caller, so each row taken here must be added back
    // below.
    while (m_variables->topLevelItemCount() > 0)
        rows.push_back(m_variables->takeTopLevelItem(0));
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const int order = QString::compare(a->text(column), b->text(column));
        // Both directions use a strict comparison, as stable_sort requires; equal rows keep their
        // previous relative order.
        return m_ascending ? order < 0 : order > 0;
    });
    for (QTreeWidgetItem* row : rows)
        m_variables->addTopLevelItem(row);
}

// Does nothing outside edition mode, when UpdateData fails or when no copy is selected. The target
// is the first block whose formatted number equals the combo box text, and other copies are not
// written.
void CIhmParamFbdTexte::OnOK()
{
    if (!UpdateData(true) || m_docMode != kModeEdition)
        return;
    if (m_current < 0 || m_current >= static_cast<int>(m_copies.size()))
        return;
    ParamBlock& copy = *m_copies[static_cast<std::size_t>(m_current)];
    StoreParams(copy);
    const QString shown = m_blockList->currentText();
    for (CFctBase* block : m_blocks)
        if (block->FormatNumber() == shown) {
            block->UpdateParamValues(&copy);
            break;
        }
}
