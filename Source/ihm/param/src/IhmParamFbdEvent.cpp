/*
 * Lets the user pick one event of a network block and edit its label together with the label, unit
 * and decimals of its two data. The texts of the whole section are held in records indexed by
 * event number minus one, and the controls show the record of the chosen event. Loading fills
 * these records and finds the event's position among the choices, which must therefore be set
 * beforehand. Each exchange moves the texts before the choice, so that typed text stays with the
 * event it was typed for. Storing writes the section back only when a record has changed, then the
 * chosen event number.
 */
#include "param/IhmParamFbdEvent.h"
#include "param/LabelTextValidator.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/BaseRessources.h"
#include "fct/FctBase.h"
#include "fct/blocks/FctMessageFBD.h"
#include "fct/blocks/FctReseau.h"
#include "param/NetworkPageRows.h"
#include "platform/MessageBox.h"

namespace {

constexpr std::uint16_t kEventType = 105;
constexpr std::uint32_t kTextTitle = 41856;
// The title controls and kColumnTexts are matched by position, one pair for each of the four
// columns.
constexpr int kColumnTitles[] = {2215, 2216, 2218, 2219};
constexpr std::uint32_t kColumnTexts[] = {41972, 41973, 36332, 41975};

}  // namespace

CIhmParamFbdEvent::CIhmParamFbdEvent(QWidget* parent) : CIhmParamPropPage(kTemplate, parent), m_records(kEvents)
{
    // The reference copy starts equal to the empty records, so that storing before any load does
    // not count as a change.
    m_loadedRecords = m_records;
    auto* grid = new QGridLayout(this);
    const auto add = [&](int id, QWidget* control, int row, int column) {
        SetControl(id, control);
        grid->addWidget(control, row, column);
    };
    add(kTitle, new QLabel(this), 0, 0);
    auto* list = new QComboBox(this);
    add(kEventList, list, 0, 1);
    for (int column = 0; column < 4; ++column)
        add(kColumnTitles[column], new QLabel(this), 1, column);
    add(kEventName, new QLabel(this), 2, 0);
    add(kEventLabel, new QLineEdit(this), 2, 1);
    for (int data = 0; data < 2; ++data) {
        add(kDataNames[data], new QLabel(this), 3 + data, 0);
        add(kDataLabels[data], new QLineEdit(this), 3 + data, 1);
        add(kDataUnits[data], new QLineEdit(this), 3 + data, 2);
        auto* decimals = new QComboBox(this);
        add(kDataDecimals[data], decimals, 3 + data, 3);
        // This signal comes only from a user's choice, so setting the index during the exchange
        // does not bring OnTextChanged back.
        connect(decimals, &QComboBox::activated, this, [this] { OnTextChanged(); });
    }
    for (const int id : {kEventLabel, kDataLabels[0], kDataUnits[0], kDataLabels[1], kDataUnits[1]}) {
        RefuseNonLabelText(Item<QLineEdit>(id));
        // The texts are taken when the user leaves the field or presses Return, not at each key,
        // so the length message can't interrupt the typing.
        connect(Item<QLineEdit>(id), &QLineEdit::editingFinished, this, [this] { OnTextChanged(); });
    }
    connect(list, &QComboBox::activated, this, [this] { OnEventChanged(); });
}

void CIhmParamFbdEvent::SetFonction(CFctBase* block)
{
    CIhmParamPropPage::SetFonction(block);
    // The result is null for a block that is not a network block. The section's name and texts are
    // then neither read nor written.
    m_network = dynamic_cast<CFctBaseReseau*>(block);
}

void CIhmParamFbdEvent::SetChoices(const RangeChoiceList& rows)
{
    // LoadParams looks the stored event up in these rows, so they have to be set first.
    m_choices = rows.Rows();
}

// Gives the number of the selected event, or 0 when nothing is selected or the row's code lies
// outside 1 to kEvents. A result other than 0 is therefore a valid record index once 1 is
// subtracted.
int CIhmParamFbdEvent::ChosenEvent() const
{
    if (m_choiceIndex < 0 || m_choiceIndex >= static_cast<int>(m_choices.size()))
        return 0;
    const int number = m_choices[static_cast<std::size_t>(m_choiceIndex)]->code;
    return number >= 1 && number <= kEvents ? number : 0;
}

void CIhmParamFbdEvent::LoadParams(ParamBlock params)
{
    // Only the low byte holds the event number, so a stored 259 gives event 3. A number absent
    // from the choices leaves m_event at 0.
    const int number = GetParamValue(kParamAdresse, params) & 0xFF;
    m_event = 0;
    m_choiceIndex = 0;
    // The position too, so that a page stored without being shown keeps its event.
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        if (m_choices[i]->code == number) {
            m_event = number;
            m_choiceIndex = static_cast<int>(i);
            break;
        }
    }
    if (!m_network)
        return;
    std::vector<EventLabelText> labels;
    m_network->GetEventLabels(labels, true);
    // The records always number kEvents: a shorter list leaves the remaining ones empty and a
    // longer one is cut, which keeps the indexing by event number valid.
    m_records.assign(kEvents, EventLabelText{});
    std::copy_n(labels.begin(), std::min<std::size_t>(labels.size(), kEvents), m_records.begin());
    m_loadedRecords = m_records;
    VariableMap used;
    m_network->GetUsedVariables(used);
    // The number here is that of the variable and hides the event number above. Variables 1 and 2
    // are the event's two data, and their use decides which rows can be edited.
    for (const auto& [number, record] : used)
        if (number == 1 || number == 2)
            m_dataInUse[number - 1] = record->used;
}

void CIhmParamFbdEvent::StoreParams(ParamBlock& params)
{
    // An untouched section is not written: the table's records would not
    // read back byte for byte.
    if (m_network && m_records != m_loadedRecords) {
        m_network->SetEventLabels(m_records, true);
        // The reference follows what was written, so a second store without further edits leaves
        // the section alone.
        m_loadedRecords = m_records;
    }
    SetParamValue(kParamAdresse, ChosenEvent(), params);
}

void CIhmParamFbdEvent::OnInitDialog()
{
    CIhmParamPropPage::OnInitDialog();
    if (!GetActiveProjetDoc())
        return;
    // Dropping rows shifts the positions found by LoadParams, so the index is searched again by
    // event number below. It stays -1, an empty selection, when the event is gone.
    DropRowsOfOtherBlocks(m_choices, m_block, kEventType);
    auto* list = Item<QComboBox>(kEventList);
    list->clear();
    m_choiceIndex = -1;
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        list->addItem(m_choices[i]->text);
        if (m_choiceIndex < 0 && m_choices[i]->code == m_event)
            m_choiceIndex = static_cast<int>(i);
    }
    // The decimal lists need their entries before UpdateData(false) can select one.
    for (const int id : kDataDecimals)
        FillDecimalList(*Item<QComboBox>(id));
    Item<QLabel>(kTitle)->setText(LoadShellString(kTextTitle));
    for (int column = 0; column < 4; ++column)
        Item<QLabel>(kColumnTitles[column])->setText(LoadShellString(kColumnTexts[column]));
    RefreshEventControls();
    m_labelTruncated = 0;
    m_unitTruncated = 0;
    UpdateData(false);
    // This comes last because RefreshEventControls enables controls one by one and would undo it.
    if (m_docMode != kModeEdition)
        EnableControls(false);
}

void CIhmParamFbdEvent::EnableControls(bool enable)
{
    for (const int id : {kEventList, kEventLabel, kDataLabels[0], kDataUnits[0], kDataDecimals[0], kDataLabels[1],
                         kDataUnits[1], kDataDecimals[1]})
        GetDlgItem(id)->setEnabled(enable);
}

void CIhmParamFbdEvent::RefreshEventControls()
{
    // Sets the captions, the texts and the enabled state for the chosen event. The decimals are
    // left out, since OnInitDialog and OnEventChanged both follow with UpdateData(false).
    const QString name = m_network ? m_network->GetSectionName() : QString();
    const int event = ChosenEvent();
    auto* eventLabel = Item<QLineEdit>(kEventLabel);
    if (event != 0) {
        const EventLabelText& record = m_records[static_cast<std::size_t>(event - 1)];
        eventLabel->setText(record.name);
        Item<QLineEdit>(kDataLabels[0])->setText(record.data1.label);
        Item<QLineEdit>(kDataUnits[0])->setText(record.data1.unit);
        Item<QLineEdit>(kDataLabels[1])->setText(record.data2.label);
        Item<QLineEdit>(kDataUnits[1])->setText(record.data2.unit);
    } else {
        for (const int id : {kEventLabel, kDataLabels[0], kDataUnits[0], kDataLabels[1], kDataUnits[1]})
            Item<QLineEdit>(id)->clear();
    }
    // Without an event the letter i stands in for the number. Event 3 gives the section name
    // followed by _3, and its second datum ends in _3_2.
    const QString number = event != 0 ? QString::number(event) : QStringLiteral("i");
    Item<QLabel>(kEventName)->setText(name + u'_' + number);
    Item<QLabel>(kEventName)->setEnabled(event != 0);
    eventLabel->setEnabled(event != 0);
    for (int data = 0; data < 2; ++data) {
        Item<QLabel>(kDataNames[data])->setText(name + u'_' + number + QStringLiteral("_%1").arg(data + 1));
        // A datum can be edited only when an event is chosen and the program uses the variable of
        // that datum.
        const bool enabled = event != 0 && m_dataInUse[data] != 0;
        for (const int id : {kDataNames[data], kDataLabels[data], kDataUnits[data], kDataDecimals[data]})
            GetDlgItem(id)->setEnabled(enabled);
    }
}

void CIhmParamFbdEvent::TransferText(int control, QString& text, int length, int& truncated, bool save)
{
    auto* edit = Item<QLineEdit>(control);
    if (!save) {
        edit->setText(text);
        return;
    }
    QString typed = edit->text();
    // A text that is too long is cut, and the cut version is put back in the control. The flag is
    // only ever raised here, so one flag can serve several fields until the exchange resets it.
    if (typed.size() > length) {
        truncated = 1;
        typed.truncate(length);
        edit->setText(typed);
    }
    text = typed;
}

bool CIhmParamFbdEvent::DoDataExchange(bool save)
{
    m_labelTruncated = 0;
    m_unitTruncated = 0;
    // The texts first: a new choice is read only afterwards, so that the
    // texts shown go into the event shown so far.
    if (const int event = ChosenEvent()) {
        EventLabelText& record = m_records[static_cast<std::size_t>(event - 1)];
        TransferText(kEventLabel, record.name, kLabelLength, m_labelTruncated, save);
        LabelText* data[] = {&record.data1, &record.data2};
        for (int i = 0; i < 2; ++i) {
            TransferText(kDataLabels[i], data[i]->label, kLabelLength, m_labelTruncated, save);
            TransferText(kDataUnits[i], data[i]->unit, kUnitLength, m_unitTruncated, save);
            auto* decimals = Item<QComboBox>(kDataDecimals[i]);
            if (save)
                data[i]->decimals = std::max(0, decimals->currentIndex());
            else
                decimals->setCurrentIndex(DecimalIndex(data[i]->decimals));
        }
    }
    auto* list = Item<QComboBox>(kEventList);
    if (save)
        m_choiceIndex = list->currentIndex();
    else
        list->setCurrentIndex(m_choiceIndex);
    return true;
}

void CIhmParamFbdEvent::OnEventChanged()
{
    // This reads the texts into the former event and only then takes the new choice. The controls
    // can be refilled afterwards without losing what was typed.
    UpdateData(true);
    RefreshEventControls();
    if (m_messagePagePresent && m_block)
        if (auto* message = dynamic_cast<CFctMessageFBD*>(m_block))
            message->SetRememberedValue(ChosenEvent());
    UpdateData(false);
}

void CIhmParamFbdEvent::OnTextChanged()
{
    UpdateData(true);
    // The exchange has already cut the text and corrected the control, so all that remains is to
    // tell the user the permitted length.
    if (m_labelTruncated) {
        m_labelTruncated = 0;
        k52::platform::AppMessageBox(RangeMessage(kTextLabelTooLong, kLabelLength, 0), k52::platform::kMbOk);
    }
    if (m_unitTruncated) {
        m_unitTruncated = 0;
        k52::platform::AppMessageBox(RangeMessage(kTextUnitTooLong, kUnitLength, 0), k52::platform::kMbOk);
    }
}
