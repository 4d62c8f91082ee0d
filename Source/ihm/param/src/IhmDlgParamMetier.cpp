/*
 * Edits the values of a parameter block one entry at a time: a list picks the entry and a group
 * box shows the kind of editor that suits it. LoadParams fills a working copy, ShowEntry reads the
 * selected entry from it into members, and Exchange moves those to and from the controls.
 * StoreCurrent takes the way back into the copy when the selection changes, when focus leaves a
 * text field, and on CheckParams or OnOK. StoreParams finally hands the values to the caller.
 * m_selectedRow and m_kind tell each step which entry and editor are in play, so they must match
 * what is on show.
 */
#include "param/IhmDlgParamMetier.h"

#include <algorithm>
#include <cstring>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmSpinButton.h"

namespace {

// The template's own texts, replaced as soon as a parameter shows.
const char* const kGroupPlaceholder = "Nom parametre";
const char* const kUnitPlaceholder = "unite";

}  // namespace

// The page keeps the infos pointer and reads through it at each selection, so the table must
// outlive the page. MetierRows uses m_infos, which therefore has to be declared before m_rows in
// the class.
CIhmDlgParamMetier::CIhmDlgParamMetier(const std::uint8_t* infos)
    : CIhmParamFormPage(kTemplate), m_infos(infos), m_rows(MetierRows(m_infos)), m_params(std::make_unique<ParamBlock>())
{
    // An entry shown before LoadParams is read from zeros. Clearing by bytes requires ParamBlock
    // to stay a plain data type.
    std::memset(m_params.get(), 0, sizeof(ParamBlock));
}

CIhmDlgParamMetier::~CIhmDlgParamMetier() = default;

// Replaces the whole working copy but does not touch the controls: an entry's value is read from
// the copy when its row is selected.
void CIhmDlgParamMetier::LoadParams(ParamBlock params)
{
    *m_params = params;
    m_loaded = true;
}

void CIhmDlgParamMetier::StoreParams(ParamBlock& params)
{
    // A page that was never given the block's parameters has nothing to give back.
    if (!m_loaded)
        return;
    // Only Val goes back; the other fields of each entry stay as the caller had them.
    for (int i = 0; i < kParamBlockEntries; ++i)
        params.Entries[i].Val = m_params->Entries[i].Val;
}

// Returns 1 when the page may be left and 0 when StoreCurrent turns the entry down. A page not yet
// built or without a selection passes, as no edit is pending. A valid edit is also written to the
// working copy.
int CIhmDlgParamMetier::CheckParams()
{
    if (!IsInitialised() || m_selectedRow < 0)
        return 1;
    return StoreCurrent(m_selectedRow) ? 1 : 0;
}

void CIhmDlgParamMetier::OnOK()
{
    // The result is not looked at: a refused edit leaves the entry's previous value in the working
    // copy.
    if (m_selectedRow >= 0)
        StoreCurrent(m_selectedRow);
    CIhmParamFormPage::OnOK();
}

void CIhmDlgParamMetier::OnCancel()
{
    // With no selection, a later focus change or CheckParams no longer writes the editor's content
    // to the working copy.
    m_selectedRow = -1;
}

void CIhmDlgParamMetier::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    AddLabel(kPrompt, LoadShellString(kTextPrompt));
    m_list = new QListWidget(this);
    Register(kParamList, m_list);

    m_group = new QGroupBox(QString::fromLatin1(kGroupPlaceholder), this);
    auto* inside = new QVBoxLayout(m_group);
    Register(kGroup, m_group);
    AddRadios({{kRadios[0], 0}, {kRadios[1], 0}, {kRadios[2], 0}}, inside);
    for (const int id : kRadios) {
        m_radios.push_back(Item<QRadioButton>(id));
        // The captions stay empty here because they belong to the selected entry; ShowChoice sets
        // them.
        m_radios.back()->setText(QString());
    }
    m_combo = new QComboBox(m_group);
    Register(kChoiceList, m_combo, inside);
    m_textEdit = new QLineEdit(m_group);
    Register(kTextEdit, m_textEdit, inside);
    auto* valueRow = new QHBoxLayout;
    inside->addLayout(valueRow);
    m_valueEdit = new QLineEdit(m_group);
    Register(kValueEdit, m_valueEdit, valueRow);
    m_spin = new CIhmSpinButton(m_group);
    Register(kValueSpin, m_spin, valueRow);
    m_spin->SetBuddy(m_valueEdit);
    m_unit = AddLabel(kUnit, QString::fromLatin1(kUnitPlaceholder), valueRow);
    valueRow->addStretch();
    // Only the two text fields are watched. A radio button or combo box choice is picked up by the
    // next StoreCurrent.
    m_textEdit->installEventFilter(this);
    m_valueEdit->installEventFilter(this);

    FillList();
    HideEditors();
    // Connected last, so that no selection change reaches OnSelectParam before the editors it
    // hides and fills exist.
    connect(m_list, &QListWidget::currentRowChanged, this, &CIhmDlgParamMetier::OnSelectParam);
}

void CIhmDlgParamMetier::FillList()
{
    // List row n must stay m_rows[n], because EntryOfRow indexes m_rows with the list's row.
    // Sorting the list would break this.
    for (const MetierRow& row : m_rows) {
        auto* item = new QListWidgetItem(row.text, m_list);
        item->setData(Qt::UserRole, row.number);
    }
}

// Dereferences every editor without a test, so it may run only once OnInitDialog has created them.
void CIhmDlgParamMetier::HideEditors()
{
    for (QRadioButton* radio : m_radios)
        radio->hide();
    for (QWidget* editor : {static_cast<QWidget*>(m_combo), static_cast<QWidget*>(m_textEdit),
                            static_cast<QWidget*>(m_valueEdit), static_cast<QWidget*>(m_spin),
                            static_cast<QWidget*>(m_unit)})
        editor->hide();
}

// Gives null for a row outside m_rows, including the -1 Qt reports when the list has no current
// row.
const FctMetierEntry* CIhmDlgParamMetier::EntryOfRow(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return nullptr;
    return FindMetierEntry(m_infos, m_rows[std::size_t(row)]);
}

void CIhmDlgParamMetier::SelectRowQuietly(int row)
{
    if (!m_list)
        return;
    // Without the blocker, putting the selection back would call OnSelectParam again and try to
    // store the refused value a second time.
    const QSignalBlocker quiet(m_list);
    m_list->setCurrentRow(row);
}

void CIhmDlgParamMetier::OnSelectParam(int row)
{
    // The old entry is stored before the new one shows, since both may use the same editor. If row
    // 2 holds a refused value and row 5 is clicked, m_selectedRow stays 2 and the list goes back
    // to row 2.
    if (m_selectedRow != -1 && !StoreCurrent(m_selectedRow)) {
        SelectRowQuietly(m_selectedRow);
        return;
    }
    // Set before ShowEntry, which takes the entry's kind from m_rows at this index.
    m_selectedRow = row;
    const FctMetierEntry* entry = EntryOfRow(row);
    if (!entry) {
        HideEditors();
        m_kind = MetierEntryKind::None;
        return;
    }
    ShowEntry(*entry);
}

void CIhmDlgParamMetier::ShowEntry(const FctMetierEntry& entry)
{
    if (!m_group)
        return;
    HideEditors();
    m_group->setTitle(entry.title);
    switch (m_rows[std::size_t(m_selectedRow)].kind) {
    case MetierEntryKind::Choice:
        ShowChoice(entry);
        break;
    case MetierEntryKind::Value:
        ShowValue(entry);
        break;
    case MetierEntryKind::Characters:
        ShowCharacters(entry);
        break;
    case MetierEntryKind::None:
        break;
    }
    // A read-only parameter is edited only in the product family that may.
    const bool editable = !(entry.access == kAccessReadOnly && GetDocMode() != kFamilyReadOnlyEditable);
    // The group itself stays enabled, so the title and unit of a read-only entry are not greyed;
    // only the editors are.
    m_group->setEnabled(true);
    for (QWidget* editor : {static_cast<QWidget*>(m_combo), static_cast<QWidget*>(m_textEdit),
                            static_cast<QWidget*>(m_valueEdit), static_cast<QWidget*>(m_spin)})
        editor->setEnabled(editable);
    for (QRadioButton* radio : m_radios)
        radio->setEnabled(editable);
    // Sends the members just filled to the controls. It has to follow the switch, because Exchange
    // relies on the m_kind and limits set there.
    UpdateData(false);
}

void CIhmDlgParamMetier::ShowChoice(const FctMetierEntry& entry)
{
    m_kind = MetierEntryKind::Choice;
    const std::int32_t current = ReadMetierField(*m_params, entry);
    // The declared count is capped by the options really held, so the loops below cannot run past
    // the vector.
    const int count = std::min<int>(entry.optionCount, int(entry.options.size()));
    // Stays -1 when the current value matches no option: no button is then chosen and the stored
    // value is kept. With radio buttons for values 10 and 20, a current value of 20 gives index 1.
    // If two options share a value, the first wins.
    m_radio = -1;
    if (count >= 1 && count <= kMaxRadios) {
        for (int i = 0; i < count; ++i) {
            m_radios[std::size_t(i)]->setText(entry.options[std::size_t(i)].text);
            m_radios[std::size_t(i)]->show();
            if (m_radio < 0 && entry.options[std::size_t(i)].value == current)
                m_radio = i;
        }
        return;
    }
    if (count > kMaxRadios) {
        // Clearing and filling change the combo box's current index; the blocker keeps these
        // changes from being signalled as a user's choice.
        const QSignalBlocker quiet(m_combo);
        m_combo->clear();
        int widest = 0;
        int selected = -1;
        for (int i = 0; i < count; ++i) {
            const FctMetierEntry::Option& option = entry.options[std::size_t(i)];
            m_combo->addItem(option.text, int(option.value));
            widest = std::max(widest, m_combo->fontMetrics().horizontalAdvance(option.text));
            if (selected < 0 && option.value == current)
                selected = i;
        }
        const int edge = m_combo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_combo);
        const int scrollBar = m_combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_combo);
        // Widens the drop-down list to its longest text, plus a frame on both sides and a scroll
        // bar: 120 + 2 * 1 + 16 gives 138 pixels.
        m_combo->view()->setMinimumWidth(widest + 2 * edge + scrollBar);
        // Qt selects the first item when an empty combo box is filled. Setting -1 undoes that, so
        // an unmatched value is not silently turned into the first option.
        m_combo->setCurrentIndex(selected);
        m_combo->show();
    }
}

void CIhmDlgParamMetier::ShowValue(const FctMetierEntry& entry)
{
    m_kind = MetierEntryKind::Value;
    // A range written the wrong way round would refuse every value.
    m_minimum = std::min(entry.minimum, entry.maximum);
    // Limits given as 100 and 0 are thus used as 0 to 100.
    m_maximum = std::max(entry.minimum, entry.maximum);
    m_value = ReadMetierField(*m_params, entry);
    m_unit->setText(entry.unit);
    m_unit->setVisible(!entry.unit.isEmpty());
    m_spin->SetRange32(m_minimum, m_maximum);
    m_valueEdit->show();
    m_spin->show();
}

void CIhmDlgParamMetier::ShowCharacters(const FctMetierEntry& entry)
{
    m_kind = MetierEntryKind::Characters;
    m_text = ReadMetierCharacters(*m_params, entry);
    m_maxText = entry.count;
    // The field accepts at least one character, even for an entry whose count is zero.
    m_textEdit->setMaxLength(std::max(1, m_maxText));
    m_textEdit->show();
}

// Runs in both directions, for showing and for reading. m_kind chooses which text field takes
// part, so it must be set before any UpdateData.
void CIhmDlgParamMetier::Exchange(k52::ui::DataExchange& exchange)
{
    k52::ui::DDX_Radio(exchange, {kRadios[0], kRadios[1], kRadios[2]}, m_radio);
    if (m_kind == MetierEntryKind::Characters) {
        k52::ui::DDX_Text(exchange, kTextEdit, m_text);
        k52::ui::DDV_MaxChars(exchange, m_text, m_maxText);
    } else if (m_kind == MetierEntryKind::Value) {
        // Only a value shows the number: a hidden field checks nothing.
        k52::ui::DDX_Text(exchange, kValueEdit, m_value);
        k52::ui::DDV_MinMaxInt(exchange, m_value, m_minimum, m_maximum);
    }
}

// Must pick radio buttons or combo box by the same count rule as ShowChoice, or the index would be
// read from a control that is not on show. On false, value is left untouched.
bool CIhmDlgParamMetier::ChosenOption(const FctMetierEntry& entry, std::int32_t& value) const
{
    const int count = std::min<int>(entry.optionCount, int(entry.options.size()));
    int chosen = -1;
    if (count >= 1 && count <= kMaxRadios)
        chosen = m_radio;
    else if (count > kMaxRadios && m_combo)
        chosen = m_combo->currentIndex();
    if (chosen < 0 || chosen >= count)
        return false;
    value = entry.options[std::size_t(chosen)].value;
    return true;
}

bool CIhmDlgParamMetier::StoreCurrent(int row)
{
    // Without a parameter on show there is nothing to check or store.
    const FctMetierEntry* entry = EntryOfRow(row);
    if (!entry || row != m_selectedRow)
        return false;
    // Runs Exchange with its checks; on failure nothing has been written to the working copy yet.
    if (!UpdateData(true))
        return false;
    switch (m_kind) {
    case MetierEntryKind::Choice: {
        // No option chosen: the parameter keeps its value.
        std::int32_t value = 0;
        if (ChosenOption(*entry, value))
            WriteMetierField(*m_params, *entry, value);
        break;
    }
    case MetierEntryKind::Value:
        WriteMetierField(*m_params, *entry, m_value);
        break;
    case MetierEntryKind::Characters:
        WriteMetierCharacters(*m_params, *entry, m_text);
        break;
    case MetierEntryKind::None:
        return false;
    }
    return true;
}

bool CIhmDlgParamMetier::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == m_textEdit || watched == m_valueEdit)) {
        // Leaving for another control of the page stores the parameter; a
        // click in the list stores through the selection, and OK and Cancel
        // outside the page do their own.
        QWidget* next = QApplication::focusWidget();
        // next is null when focus leaves the application, and nothing is stored then. A refused
        // value does not hold the focus back: the result is ignored and the next selection change
        // tries again.
        if (next && next != m_list && isAncestorOf(next) && m_selectedRow >= 0)
            StoreCurrent(m_selectedRow);
    }
    return CIhmParamFormPage::eventFilter(watched, event);
}
