/*
 * Edits the register range of a network block together with the label, unit, decimals and initial
 * value of its lines, an optional period and power-cut retention. The range rows are supplied
 * first; LoadParams then finds the stored range and reads the section's labels into m_records. The
 * visible lines are a window onto those records that starts at the selected range's code, and
 * DoDataExchange saves them before it takes a new selection. StoreParams writes the parameters,
 * the changed labels and, for a data-logging block, its channel ownership.
 */
#include "param/IhmParamFbdDatalogging.h"
#include "param/LabelTextValidator.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlEdit.h"
#include "controls/IhmSpinButton.h"
#include "fct/FctBase.h"
#include "fct/blocks/FctFbdEvent.h"
#include "fct/blocks/FctReseau.h"
#include "param/NetworkPageRows.h"
#include "platform/MessageBox.h"

namespace {

constexpr std::uint32_t kTextOutputRange = 41391;
constexpr std::uint32_t kTextInputRange = 41390;
constexpr std::uint32_t kTextPowerCut = 36350;
constexpr std::uint32_t kTextPeriodic = 41819;
constexpr std::uint32_t kTextLabelNames = 41840;
constexpr std::uint32_t kTextSeconds = 41821;
constexpr std::uint32_t kTextMinutes = 34206;
constexpr std::uint32_t kTextHours = 41822;
constexpr std::uint32_t kTextColumns[] = {41972, 41973, 41974, 36332, 41975};
constexpr std::uint32_t kTextNote = 35226;
constexpr int kLabelLength = 24;
constexpr int kUnitLength = 5;
// The first initial value parameter, then one a line.
constexpr int kFirstInitialParam = 3;
// The codes of the three data-logging groups: only they own channels.
constexpr bool IsGroupCode(int code)
{
    return code == 1 || code == 9 || code == 17;
}

QByteArray InitialParamName(int line)
{
    return QStringLiteral("P%1").arg(kFirstInitialParam + line).toLatin1();
}

}  // namespace

CIhmParamFbdDatalogging::CIhmParamFbdDatalogging(int blockType, int isOutput, QWidget* parent)
    : CIhmParamPropPage(kTemplate, parent)
{
    ResetFields(blockType, isOutput);
    CreateControls();
}

// Puts the page in its starting state: no line in use, and the two record sets equal, so there is
// nothing to write back yet.
void CIhmParamFbdDatalogging::ResetFields(int blockType, int isOutput)
{
    m_periodOption = 1;
    m_isOutput = isOutput;
    m_blockType = blockType;
    m_rangeIndex = 0;
    m_rangeNumber = 0;
    m_period = {};
    m_limits = {};
    m_periodic = 0;
    m_powerCut = 0;
    m_messageLink = 0;
    m_lineUsed.fill(0);
    m_records.assign(kRecords, LabelText{});
    m_loadedRecords = m_records;
}

void CIhmParamFbdDatalogging::CreateControls()
{
    auto* grid = new QGridLayout(this);
    // Registers a control under its id and places it in the grid in one step.
    const auto add = [&](int id, QWidget* control, int row, int column, int span = 1) {
        SetControl(id, control);
        grid->addWidget(control, row, column, 1, span);
    };
    add(kRangeLabel, new QLabel(this), 0, 0, 2);
    m_rangeList = new QComboBox(this);
    add(kRangeList, m_rangeList, 1, 0);
    add(kPeriodicCheck, new QCheckBox(this), 2, 0, 2);
    const int captions[] = {kHoursCaption, kMinutesCaption, kSecondsCaption};
    const int edits[] = {kHoursEdit, kMinutesEdit, kSecondsEdit};
    const int spins[] = {kHoursSpin, kMinutesSpin, kSecondsSpin};
    // Hours, minutes and seconds take grid columns 2 to 4, with the caption in row 1 and the field
    // with its spin button in row 2. This order also holds for m_periodEdits and m_spins wherever
    // they are indexed.
    for (int i = 0; i < 3; ++i) {
        add(captions[i], new QLabel(this), 1, 2 + i);
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        m_periodEdits[i] = new QLineEdit(box);
        m_spins[i] = new CIhmSpinButton(box);
        m_spins[i]->SetBuddy(m_periodEdits[i]);
        row->addWidget(m_periodEdits[i]);
        row->addWidget(m_spins[i]);
        SetControl(edits[i], m_periodEdits[i]);
        SetControl(spins[i], m_spins[i]);
        grid->addWidget(box, 2, 2 + i);
        connect(m_periodEdits[i], &QLineEdit::editingFinished, this, [this] { OnPeriodChanged(); });
    }
    add(kPeriodRange, new QLabel(this), 2, 5);
    add(kLabelsTitle, new QLabel(this), 3, 0, 2);
    // The titles land in grid columns 0, 2, 3, 4 and 5, because the label field below them spans
    // columns 1 and 2.
    for (int column = 0; column < 5; ++column)
        add(kColumnTitles[column], new QLabel(this), 4, column == 0 ? 0 : column + 1, column == 1 ? 1 : 1);
    for (int line = 0; line < kLines; ++line) {
        const int row = 5 + line;
        add(kLineCaption + line, new QLabel(this), row, 0);
        auto* label = new QLineEdit(this);
        label->setMaxLength(kLabelLength);
        add(kLabelEdit + line, label, row, 1, 2);
        m_initialEdits[line] = new CIhmCtrlEdit(this);
        add(kInitialEdit + line, m_initialEdits[line], row, 3);
        auto* unit = new QLineEdit(this);
        unit->setMaxLength(kUnitLength);
        add(UnitEdit(line), unit, row, 4);
        m_decimalLists[line] = new QComboBox(this);
        add(kDecimalsList + line, m_decimalLists[line], row, 5);
        // The label and unit take label characters only; the initial value gets its own value type
        // in ExchangeInitialValue.
        RefuseNonLabelText(label);
        RefuseNonLabelText(unit);
        for (QLineEdit* edit : {label, static_cast<QLineEdit*>(m_initialEdits[line]), unit})
            connect(edit, &QLineEdit::editingFinished, this, [this] { OnLineChanged(); });
        // Qt emits activated for the person's choice and not for setCurrentIndex, so filling the
        // list during an exchange does not call the handler.
        connect(m_decimalLists[line], &QComboBox::activated, this, [this] { OnLineChanged(); });
    }
    add(kNote, new QLabel(this), 5 + kLines, 0, 6);
    add(kPowerCutCheck, new QCheckBox(this), 6 + kLines, 0, 6);
    connect(m_rangeList, &QComboBox::activated, this, [this] { OnRangeChanged(); });
    connect(Item<QCheckBox>(kPeriodicCheck), &QCheckBox::clicked, this, [this] { OnControlChanged(); });
    connect(Item<QCheckBox>(kPowerCutCheck), &QCheckBox::clicked, this, [this] { OnControlChanged(); });
}

void CIhmParamFbdDatalogging::SetFonction(CFctBase* block)
{
    CIhmParamPropPage::SetFonction(block);
    // Null for a block that is no network block; loading and storing then skip the labels, the
    // initial values and the channels.
    m_network = dynamic_cast<CFctBaseReseau*>(block);
}

void CIhmParamFbdDatalogging::SetRangeChoices(const RangeChoiceList& rows)
{
    // The vector holds pointers, so the rows must live as long as the page uses them. They are
    // needed before LoadParams, which looks the stored code up in them.
    m_rangeRows = rows.Rows();
}

void CIhmParamFbdDatalogging::SetRegisterChoices(const RangeChoiceList& rows)
{
    m_registerRows = rows.Rows();
}

const RangeChoice_s* CIhmParamFbdDatalogging::SelectedRow() const
{
    // An index of -1, or one past the end, means that nothing is selected.
    if (m_rangeIndex < 0 || m_rangeIndex >= static_cast<int>(m_rangeRows.size()))
        return nullptr;
    return m_rangeRows[static_cast<std::size_t>(m_rangeIndex)];
}

int CIhmParamFbdDatalogging::SelectedCode() const
{
    const RangeChoice_s* row = SelectedRow();
    // Code 0 stands for no range. Real codes count from 1, which is why the record index is code -
    // 1 + line.
    return row ? row->code : 0;
}

int CIhmParamFbdDatalogging::IsBitSection() const
{
    if (!m_network)
        return 0;
    const int kind = m_network->GetLabelSectionType();
    return kind == 2 || kind == 4 || kind == 6 || kind == 8 ? 1 : 0;
}

// Takes the range first, then the period, then the records. Without a network block the records
// stay as they were.
void CIhmParamFbdDatalogging::LoadParams(ParamBlock params)
{
    SelectRangeOfCode(static_cast<std::int16_t>(GetParamValue(kParamAdresse, params)));
    if (m_periodOption == 1 && FindParam(kParamPeriod, params) >= 0) {
        // A file may hold any value: beyond the longest period it opens as the longest.
        auto seconds = std::min<std::uint32_t>(static_cast<std::uint32_t>(GetParamValue(kParamPeriod, params)),
                                               kLongestHmsSeconds);
        // A stored 0 means not periodic, and the fields then show 10 seconds. Otherwise the period
        // is at least 10: a stored 4 opens as 10, and 75 as 1 minute 15 seconds.
        if (seconds != 0) {
            seconds = std::max<std::uint32_t>(seconds, 10);
            m_period = Hms::FromSeconds(static_cast<int>(seconds));
            m_periodic = 1;
        } else {
            m_periodic = 0;
            m_period = {0, 0, 10};
        }
        m_limits = PeriodHmsLimits(m_period);
    }
    if (m_network) {
        // The labels come first because this call replaces m_records as a whole; the block's own
        // initial values are then laid over them.
        ReadSectionLabels();
        if (!m_isOutput) {
            m_powerCut = IsPowerCutRetentionParamOn(params);
            for (int line = 0; line < kLines; ++line)
                m_records[static_cast<std::size_t>(line)].defaultValue =
                    static_cast<std::int16_t>(GetParamValue(InitialParamName(line).constData(), params));
            const int size = std::min(m_network->GetLabelCount(), kRecords);
            // Repeats the initial values of the first kLines records through the records that
            // follow, so record kLines takes the value of record 0 and another range shows the
            // block's values too.
            if (size != kLines)
                for (int j = kLines; j < size; ++j)
                    m_records[static_cast<std::size_t>(j)].defaultValue =
                        m_records[static_cast<std::size_t>(j - kLines)].defaultValue;
        }
        // Taken after the initial values are laid over the labels, so that WriteSectionLabels does
        // not count them as a change.
        m_loadedRecords = m_records;
        ReadUsedLines();
    }
}

void CIhmParamFbdDatalogging::FillRangeList()
{
    m_rangeList->clear();
    // The position is looked up again by range number, since dropping rows may have moved it. The
    // first match wins, and -1 remains if the row is gone.
    m_rangeIndex = -1;
    for (std::size_t i = 0; i < m_rangeRows.size(); ++i) {
        m_rangeList->addItem(m_rangeRows[i]->text);
        if (m_rangeIndex < 0 && m_rangeRows[i]->rangeNumber == m_rangeNumber)
            m_rangeIndex = static_cast<int>(i);
    }
}

// Links one visible line with one record, in the direction save gives. The caller makes sure that
// the record index is valid.
void CIhmParamFbdDatalogging::ExchangeLine(int line, int record, bool save)
{
    ExchangeLabel(kLabelEdit + line, record, save);
    ExchangeUnit(UnitEdit(line), record, save);
    ExchangeInitialValue(kInitialEdit + line, record, save);
    // A list without a selection has index -1, which is saved as 0 decimals.
    LabelText& text = m_records[static_cast<std::size_t>(record)];
    if (save)
        text.decimals = std::max(0, m_decimalLists[line]->currentIndex());
    else
        m_decimalLists[line]->setCurrentIndex(DecimalIndex(text.decimals));
}

void CIhmParamFbdDatalogging::SelectRangeOfCode(int code)
{
    // An unknown code falls back to range number 0 and the first row.
    m_rangeNumber = 0;
    m_rangeIndex = 0;
    // The position too, so that a page stored without being shown keeps its range.
    for (std::size_t i = 0; i < m_rangeRows.size(); ++i) {
        if (m_rangeRows[i]->code == code) {
            m_rangeNumber = m_rangeRows[i]->rangeNumber;
            m_rangeIndex = static_cast<int>(i);
            break;
        }
    }
}

void CIhmParamFbdDatalogging::ReadSectionLabels()
{
    std::vector<LabelText> labels;
    m_network->GetLabels(labels, true);
    // Pads with empty records up to kRecords, so the fixed indexes stay valid when the section has
    // fewer labels; labels beyond that are ignored.
    m_records.assign(kRecords, LabelText{});
    std::copy_n(labels.begin(), std::min<std::size_t>(labels.size(), kRecords), m_records.begin());
}

void CIhmParamFbdDatalogging::ReadUsedLines()
{
    VariableMap used;
    m_network->GetUsedVariables(used);
    m_lineUsed.fill(0);
    for (const auto& [number, record] : used)
        if (number >= 1 && number <= kLines)
            m_lineUsed[static_cast<std::size_t>(number - 1)] = record->used;
}

void CIhmParamFbdDatalogging::WriteSectionLabels()
{
    const int size = std::min(m_network->GetLabelCount(), kRecords);
    // The section is written only when one of its records differs from the last copy. Renewing the
    // copy afterwards keeps a second store from writing the same labels again.
    if (!std::equal(m_records.begin(), m_records.begin() + size, m_loadedRecords.begin())) {
        m_network->SetLabels(std::vector<LabelText>(m_records.begin(), m_records.begin() + size), true);
        m_loadedRecords = m_records;
    }
}

void CIhmParamFbdDatalogging::StoreParams(ParamBlock& params)
{
    const int code = SelectedCode();
    // Read before the new code replaces it, because ClearGroupChannels below needs the group the
    // block had until now.
    const std::int32_t oldCode = GetParamValue(kParamAdresse, params);
    SetParamValue(kParamAdresse, code, params);
    if (m_periodOption == 1)
        SetParamValue(kParamPeriod, m_periodic ? m_period.ToSeconds() : 0, params);
    if (!m_isOutput) {
        SetPowerCutRetentionParam(params, m_powerCut);
        if (code > 0)
            for (int line = 0; line < kLines && code - 1 + line < kRecords; ++line)
                SetParamValue(InitialParamName(line).constData(),
                              m_records[static_cast<std::size_t>(code - 1 + line)].defaultValue, params);
    }
    if (!m_network)
        return;
    WriteSectionLabels();
    auto* datalog = dynamic_cast<CFctFbdDataLogging*>(m_block);
    if (m_network->GetLabelSectionType() != kLabelDatalog || !datalog)
        return;
    // The old group is released before the new one is claimed. In the other order, a block that
    // keeps its range would clear the channels it had just set.
    datalog->ClearGroupChannels(oldCode);
    // "?" owns no channels: the channels after it belong to other groups.
    if (!IsGroupCode(code))
        return;
    for (int line = 0; line < kLines; ++line)
        datalog->SetChannel(code + line, m_lineUsed[static_cast<std::size_t>(line)] == 0 ? 1 : 0, 1);
}

void CIhmParamFbdDatalogging::DropRangesOfOtherBlocks(int noRangeCode)
{
    DropRowsOfOtherBlocks(m_rangeRows, m_block, static_cast<std::uint16_t>(m_blockType), noRangeCode);
}

// Prepares the spin buttons, then fills the lists and texts and shows the values. Without an
// active project it stops after the base class has run.
void CIhmParamFbdDatalogging::OnInitDialog()
{
    for (int i = 0; i < 3; ++i)
        m_spins[static_cast<std::size_t>(i)]->SetAccel(SpinAccelerationTable(0, i == 0 ? 9 : 59));
    ApplyHmsLimits(m_limits, m_spins[0], m_spins[1], m_spins[2]);
    CIhmParamPropPage::OnInitDialog();
    if (!GetActiveProjetDoc())
        return;
    // The rows go before the list is filled, so that list positions and m_rangeRows agree.
    DropRangesOfOtherBlocks();
    FillRangeList();
    if (m_periodOption == 1 && !m_periodic)
        EnablePeriodControls(false);
    FillDecimalLists();
    InitControlTexts();
    ShowRangeLines();
    UpdateData(false);
    // Comes last because ShowRangeLines enables the lines in use without regard to the mode.
    if (m_docMode != kModeEdition)
        EnableAllControls(0);
}

void CIhmParamFbdDatalogging::FillDecimalLists()
{
    for (QComboBox* list : m_decimalLists)
        FillDecimalList(*list);
}

void CIhmParamFbdDatalogging::InitControlTexts()
{
    // Serves labels and check boxes alike; an id without a control is passed over.
    const auto setText = [this](int id, const QString& text) {
        if (QWidget* control = GetDlgItem(id)) {
            if (auto* label = qobject_cast<QLabel*>(control))
                label->setText(text);
            else if (auto* box = qobject_cast<QCheckBox*>(control))
                box->setText(text);
        }
    };
    const auto hide = [this](int id) {
        if (QWidget* control = GetDlgItem(id))
            control->hide();
    };
    if (m_isOutput) {
        setText(kRangeLabel, LoadShellString(kTextOutputRange));
        hide(kPowerCutCheck);
    } else {
        setText(kRangeLabel, LoadShellString(kTextInputRange));
        setText(kPowerCutCheck, LoadShellString(kTextPowerCut));
    }
    if (m_periodOption == 1) {
        setText(kPeriodicCheck, LoadShellString(kTextPeriodic));
    } else {
        hide(kPeriodicCheck);
        // Hides the period controls by counting through their ids, so these must stay in one run
        // from kHoursCaption to kHoursSpin.
        for (int id = kHoursCaption; id <= kHoursSpin; ++id)
            hide(id);
    }
    setText(kLabelsTitle, LoadShellString(kTextLabelNames));
    setText(kSecondsCaption, LoadShellString(kTextSeconds));
    setText(kMinutesCaption, LoadShellString(kTextMinutes));
    setText(kHoursCaption, LoadShellString(kTextHours));
    setText(kPeriodRange, QStringLiteral("( [10 ; 32767] ") + LoadShellString(kTextSeconds) + QStringLiteral(")"));
    for (int column = 0; column < 5; ++column)
        setText(kColumnTitles[column], LoadShellString(kTextColumns[column]));
    setText(kNote, LoadShellString(kTextNote));
}

// Writes the captions and line values for the selected range and greys the lines not in use. The
// decimals lists get their values from ExchangeLine instead.
void CIhmParamFbdDatalogging::ShowRangeLines()
{
    const QString prefix = m_network ? m_network->GetSectionName() : QString();
    const int code = SelectedCode();
    const bool selected = code != 0;
    for (int line = 0; line < kLines; ++line) {
        auto* caption = Item<QLabel>(kLineCaption + line);
        auto* label = Item<QLineEdit>(kLabelEdit + line);
        auto* unit = Item<QLineEdit>(UnitEdit(line));
        const int record = code - 1 + line;
        if (selected && record >= 0 && record < kRecords) {
            const LabelText& text = m_records[static_cast<std::size_t>(record)];
            label->setText(text.label);
            m_initialEdits[line]->setText(QString::number(text.defaultValue));
            unit->setText(text.unit);
            caption->setText(prefix + QStringLiteral("_%1").arg(code + line));
        } else {
            label->clear();
            m_initialEdits[line]->setText(QStringLiteral("0"));
            unit->clear();
            caption->setText(prefix + (line == 0 ? QStringLiteral("_i") : QStringLiteral("_i+%1").arg(line)));
        }
        // A line can be edited only if its variable is in use and a range is selected; its initial
        // value also needs an input block.
        const bool enabled = m_lineUsed[static_cast<std::size_t>(line)] != 0 && selected;
        caption->setEnabled(enabled);
        label->setEnabled(enabled);
        unit->setEnabled(enabled);
        m_decimalLists[line]->setEnabled(enabled);
        m_initialEdits[line]->setEnabled(enabled && !m_isOutput);
    }
}

void CIhmParamFbdDatalogging::EnableAllControls(int enable)
{
    std::vector<int> ids = {kRangeList, kPeriodicCheck, kHoursEdit, kMinutesEdit, kSecondsEdit,
                            kSecondsSpin, kMinutesSpin, kHoursSpin, kPowerCutCheck};
    for (int line = 0; line < kLines; ++line)
        for (const int id : {kLabelEdit + line, kInitialEdit + line, UnitEdit(line), kDecimalsList + line})
            ids.push_back(id);
    for (const int id : ids)
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(enable != 0);
}

void CIhmParamFbdDatalogging::EnablePeriodControls(bool enable)
{
    for (std::size_t i = 0; i < 3; ++i) {
        m_periodEdits[i]->setEnabled(enable);
        m_spins[i]->setEnabled(enable);
    }
}

void CIhmParamFbdDatalogging::ExchangeLabel(int control, int record, bool save)
{
    auto* edit = Item<QLineEdit>(control);
    if (!edit)
        return;
    // The edit cuts a longer label to 24 characters when it is loaded, so the next save stores the
    // short form.
    edit->setMaxLength(kLabelLength);
    LabelText& text = m_records[static_cast<std::size_t>(record)];
    if (save)
        text.label = edit->text().left(kLabelLength);
    else
        edit->setText(text.label);
}

void CIhmParamFbdDatalogging::ExchangeUnit(int control, int record, bool save)
{
    auto* edit = Item<QLineEdit>(control);
    if (!edit)
        return;
    edit->setMaxLength(kUnitLength);
    LabelText& text = m_records[static_cast<std::size_t>(record)];
    if (save)
        text.unit = edit->text().left(kUnitLength);
    else
        edit->setText(text.unit);
}

void CIhmParamFbdDatalogging::ExchangeInitialValue(int control, int record, bool save)
{
    // Output blocks have no initial values on this page, so their records keep what they hold.
    if (m_isOutput)
        return;
    auto* edit = Item<CIhmCtrlEdit>(control);
    if (!edit)
        return;
    // The type is set before a value is written or read, so the field applies the rules of the
    // current section.
    edit->SetValueType(IsBitSection() ? static_cast<int>(EditValueType::Binary)
                                      : static_cast<int>(EditValueType::Signed16));
    // An emptied field counts as 0, so clearing it and saving stores 0.
    if (edit->text().isEmpty())
        edit->setText(QStringLiteral("0"));
    LabelText& text = m_records[static_cast<std::size_t>(record)];
    if (!save) {
        edit->setText(QString::number(text.defaultValue));
        return;
    }
    // The edit lets only numbers of the kind through: a text that still
    // does not read keeps the value.
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    if (ok && value >= -32768 && value <= 32767)
        text.defaultValue = static_cast<std::int16_t>(value);
}

bool CIhmParamFbdDatalogging::DoDataExchange(bool save)
{
    // The lines first: a new range selection is read only afterwards.
    const int code = SelectedCode();
    if (code != 0) {
        for (int line = 0; line < kLines; ++line) {
            const int record = code - 1 + line;
            if (record < 0 || record >= kRecords)
                continue;
            ExchangeLine(line, record, save);
        }
    }
    auto* periodic = Item<QCheckBox>(kPeriodicCheck);
    auto* powerCut = Item<QCheckBox>(kPowerCutCheck);
    if (save) {
        m_rangeIndex = m_rangeList->currentIndex();
        m_periodic = periodic->isChecked() ? 1 : 0;
        m_powerCut = powerCut->isChecked() ? 1 : 0;
    } else {
        m_rangeList->setCurrentIndex(m_rangeIndex);
        periodic->setChecked(m_periodic != 0);
        powerCut->setChecked(m_powerCut != 0);
    }
    return ExchangePeriod(save);
}

// Transfers the period and keeps the fields, the limits and the spin buttons in agreement. It
// returns true even after an invalid entry, which is reported and replaced by the last valid
// period.
bool CIhmParamFbdDatalogging::ExchangePeriod(bool save)
{
    const auto show = [this](const Hms& value) {
        m_periodEdits[0]->setText(QString::number(value.hours));
        m_periodEdits[1]->setText(QString::number(value.minutes));
        m_periodEdits[2]->setText(QString::number(value.seconds));
    };
    // Not periodic: the fields are greyed and their text is not read, so m_period keeps its value
    // for when the box is ticked again.
    if (!m_periodic) {
        EnablePeriodControls(false);
        if (!save)
            show(m_period);
        return true;
    }
    EnablePeriodControls(m_docMode == kModeEdition);
    if (!save) {
        show(m_period);
    } else {
        // One empty field brings the last valid period back into all three, without a message.
        if (std::any_of(m_periodEdits.begin(), m_periodEdits.end(), [](QLineEdit* e) { return e->text().isEmpty(); }))
            show(m_period);
        Hms typed;
        const bool read = ReadBoundedInt(*m_periodEdits[0], 0, 9, typed.hours) &&
                          ReadBoundedInt(*m_periodEdits[1], 0, 59, typed.minutes) &&
                          ReadBoundedInt(*m_periodEdits[2], 0, 59, typed.seconds);
        // Checked against the bounds the typed period itself sets, so that
        // the order in which the fields are typed does not matter.
        if (read && typed.ToSeconds() != 0 && PeriodHmsLimits(typed).Contains(typed)) {
            m_period = typed;
        } else {
            k52::platform::AppMessageBox(LoadShellString(kTextInvalid), k52::platform::kMbOk);
            show(m_period);
        }
    }
    // The limits depend on the period just accepted, and the spins get them before their position
    // so that the position falls within range.
    m_limits = PeriodHmsLimits(m_period);
    ApplyHmsLimits(m_limits, m_spins[0], m_spins[1], m_spins[2]);
    // The spins write their position into the edits: it must be the period's.
    const int values[] = {m_period.hours, m_period.minutes, m_period.seconds};
    for (std::size_t i = 0; i < 3; ++i)
        m_spins[i]->SetPos(values[i]);
    return true;
}

void CIhmParamFbdDatalogging::OnRangeChanged()
{
    // Saves the lines under the old range and then takes the new selection, so ShowRangeLines
    // below already works with the new one.
    UpdateData(true);
    ShowRangeLines();
    if (m_messageLink && m_block) {
        // Without a selection the message part follows no record.
        const RangeChoice_s* row = SelectedRow();
        if (auto* message = dynamic_cast<CFctMessageFBD*>(m_block))
            message->SetRememberedValue(row ? row->order : 0);
    }
    // Brings the decimals lists to the new range, which ShowRangeLines does not do.
    UpdateData(false);
}

void CIhmParamFbdDatalogging::OnOK()
{
    UpdateData(true);
    const RangeChoice_s* row = SelectedRow();
    // The range number also serves as the block's picture index, so the picture follows the range;
    // no selection gives picture 0.
    m_rangeNumber = row ? row->rangeNumber : 0;
    SetHostPictureChoice(m_rangeNumber);
    if (m_block)
        m_block->SetPictureIndex(m_rangeNumber);
}
