/*
 * Common parts of the timer pages: laying out the controls in a grid and moving time presets
 * between the parameter block, the members and the fields. A preset that is not single-only has
 * two forms, one value and hours, minutes and seconds, and m_unitIndex 0 puts the second on
 * screen. LoadPreset splits the value when asked, ExchangePreset reads or fills the form that the
 * unit shows, and StorePreset joins the parts again when asked. On a change of unit the fields
 * must be read before TakeChosenUnit, since the old unit says which form holds the input.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSizePolicy>

#include <vector>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlBitmap.h"
#include "controls/IhmSpinButton.h"
#include "controls/SpinAcceleration.h"
#include "param/IhmParamFbdTimers.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr std::uint32_t kTextRangeLabel = 38121;  // "(%d...%d)"
constexpr std::uint32_t kTextHours = 41370;
constexpr std::uint32_t kTextMinutes = 41371;
constexpr std::uint32_t kTextSeconds = 41372;

// An absent field counts as read and leaves the value alone, so pages may leave controls out.
// False means that the user has already been told, so callers need no message of their own.
bool ReadOrTell(const QLineEdit* edit, int minimum, int maximum, int& value)
{
    if (!edit)
        return true;
    if (ReadBoundedInt(*edit, minimum, maximum, value))
        return true;
    k52::platform::AppMessageBox(RangeMessage(CIhmParamTimerPage::kTextRange, minimum, maximum),
                                 k52::platform::kMbOk);
    return false;
}

}  // namespace

// The condition groups as (not initialised or read successfully). A page that was never opened has
// nothing typed to check, so it passes.
int CIhmParamTimerPage::CheckParams()
{
    return !IsInitialised() || UpdateData(true) ? 1 : 0;
}

void CIhmParamTimerPage::OnOK()
{
    UpdateData(true);
}

QComboBox* CIhmParamTimerPage::AddUnitList(QGridLayout& grid, int row, int listId, int labelId,
                                           std::uint32_t labelText)
{
    AddCaption(grid, row, 0, labelId, labelText);
    auto* list = new QComboBox(this);
    SetControl(listId, list);
    grid.addWidget(list, row, 1);
    FillTimeUnitList(*list);
    return list;
}

void CIhmParamTimerPage::AddCheck(QGridLayout& grid, int row, int id, std::uint32_t text)
{
    auto* box = new QCheckBox(LoadShellString(text), this);
    SetControl(id, box);
    grid.addWidget(box, row, 0, 1, 4);
}

// A button's id in the group is its position in the list, which RadioIndex returns and CheckRadio
// expects. Texts must have at least as many entries as ids. The buttons take one row each: three
// ids from row 2 fill rows 2 to 4.
QButtonGroup* CIhmParamTimerPage::AddRadios(QGridLayout& grid, int row, const std::vector<int>& ids,
                                            const std::vector<std::uint32_t>& texts)
{
    auto* group = new QButtonGroup(this);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto* radio = new QRadioButton(LoadShellString(texts[i]), this);
        SetControl(ids[i], radio);
        group->addButton(radio, static_cast<int>(i));
        grid.addWidget(radio, row + static_cast<int>(i), 0, 1, 4);
    }
    return group;
}

void CIhmParamTimerPage::AddPicture(QGridLayout& grid, int row, int id, std::uint32_t bitmap, int width, int height)
{
    auto* picture = new CIhmCtrlBitmap(width, height, this);
    picture->setMinimumSize(width, height);
    picture->SetBitmapId(bitmap);
    SetControl(id, picture);
    // Columns 0 to 3 are spanned by the checks and radios, so the picture stands to their right.
    grid.addWidget(picture, row, 4, 1, 2);
}

void CIhmParamTimerPage::AddCaption(QGridLayout& grid, int row, int column, int id, std::uint32_t text)
{
    auto* label = new QLabel(text ? LoadShellString(text) : QString(), this);
    // Id 0 means a caption that is not looked up later, so it is not registered. Text 0 makes an
    // empty label, filled later as SetupSpin does for the range and ShowPresetByUnit for the unit.
    if (id)
        SetControl(id, label);
    grid.addWidget(label, row, column);
}

void CIhmParamTimerPage::AddPreset(QGridLayout& grid, int row, TimerPreset& preset)
{
    const TimerPresetIds& ids = preset.ids;
    // A preset that the unit shows as one value or as hours, minutes and
    // seconds shows either in the same place: the value on the row of the
    // three fields, under their captions. Both keep their room while hidden,
    // so that the page, sized once, holds whichever the unit shows.
    const bool split = !preset.IsSingleOnly();
    // A split preset placed at row 3 has its captions on row 3 and its fields on row 4, so the
    // caller must leave two rows for it. A single-only preset takes one.
    const int valueRow = split ? row + 1 : row;
    std::vector<QWidget*> made;
    const auto addEdit = [&](int id, int spinId, int column, int r) {
        auto* edit = new QLineEdit(this);
        auto* spin = new CIhmSpinButton(this);
        spin->SetBuddy(edit);
        SetControl(id, edit);
        SetControl(spinId, spin);
        grid.addWidget(edit, r, column);
        grid.addWidget(spin, r, column + 1);
        made.insert(made.end(), {edit, spin});
    };
    const auto addCaption = [&](int r, int column, int id, std::uint32_t text) {
        AddCaption(grid, r, column, id, text);
        // The label is found again through its id. For an id that is not registered this adds
        // null, hence the test in the loop over these widgets.
        made.push_back(GetDlgItem(id));
    };
    addEdit(ids.single, ids.singleSpin, 0, valueRow);
    addCaption(valueRow, 2, ids.rangeLabel, 0);
    if (ids.unitLabel)
        addCaption(valueRow, 3, ids.unitLabel, 0);
    if (!split)
        return;
    addCaption(row, 0, ids.hoursLabel, kTextHours);
    addCaption(row, 2, ids.minutesLabel, kTextMinutes);
    addCaption(row, 4, ids.secondsLabel, kTextSeconds);
    // Each field takes two columns, edit then spin button: hours 0 and 1, minutes 2 and 3, seconds
    // 4 and 5. The single value, its range and its unit lie in columns 0 to 3 of the same row, so
    // ShowPresetByUnit must keep one of the two sets hidden.
    addEdit(ids.hours, ids.hoursSpin, 0, valueRow);
    addEdit(ids.minutes, ids.minutesSpin, 2, valueRow);
    addEdit(ids.seconds, ids.secondsSpin, 4, valueRow);
    for (QWidget* widget : made) {
        if (!widget)
            continue;
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }
    for (const int id : {ids.hours, ids.minutes, ids.seconds}) {
        // The end of an edit is awaited because bounds worked out from a half typed number would
        // be wrong. After a refusal nothing is refilled, so the typed text stays there to be
        // corrected.
        connect(Item<QLineEdit>(id), &QLineEdit::editingFinished, this, [this] {
            // The bounds follow the hours and minutes just typed.
            if (UpdateData(true))
                UpdateData(false);
        });
    }
}

// The arrows and the printed range get the same two bounds, so they cannot disagree. The label is
// optional, and without the spin button nothing is done.
void CIhmParamTimerPage::SetupSpin(int spinId, int labelId, int minimum, int maximum, bool wrap)
{
    auto* spin = Item<CIhmSpinButton>(spinId);
    if (!spin)
        return;
    spin->SetAccel(SpinAccelerationTable(minimum, maximum));
    spin->SetRange32(minimum, maximum);
    spin->SetWrap(wrap);
    if (auto* label = Item<QLabel>(labelId))
        label->setText(RangeMessage(kTextRangeLabel, minimum, maximum));
}

// If the block lacks the preset's output, the preset keeps the values it had.
void CIhmParamTimerPage::LoadPreset(TimerPreset& preset, const ParamBlock& params, bool split)
{
    if (FindOutputParam(preset.output, params) < 0)
        return;
    // The cast restores the sign of a 16 bit number: 65535 becomes -1.
    preset.value = static_cast<std::int16_t>(GetOutputParamValue(preset.output, params));
    // For example, 3725 seconds become 1 h 2 min 5 s. Split makes sense only when the stored value
    // counts seconds.
    if (split && !preset.IsSingleOnly())
        preset.hms = Hms::FromSeconds(preset.value);
}

void CIhmParamTimerPage::StorePreset(TimerPreset& preset, ParamBlock& params, bool join) const
{
    // Join must be off when the single field was the one edited: the parts were not updated then,
    // and joining them would overwrite the value just typed.
    if (join && !preset.IsSingleOnly())
        preset.value = preset.hms.ToSeconds();
    SetOutputParamValue(preset.output, static_cast<std::int16_t>(preset.value), params);
}

// Returns false only when a typed field is refused; filling the controls always succeeds. The form
// is chosen by m_unitIndex, so that must still be the unit on screen.
bool CIhmParamTimerPage::ExchangePreset(TimerPreset& preset, bool save)
{
    const TimerPresetIds& ids = preset.ids;
    if (preset.IsSingleOnly() || m_unitIndex != 0) {
        auto* single = Item<QLineEdit>(ids.single);
        if (!save) {
            if (single)
                single->setText(QString::number(preset.value));
            return true;
        }
        return ReadOrTell(single, preset.lowest, kLongestHmsSeconds, preset.value);
    }
    auto* hours = Item<QLineEdit>(ids.hours);
    auto* minutes = Item<QLineEdit>(ids.minutes);
    auto* seconds = Item<QLineEdit>(ids.seconds);
    if (save) {
        // Each field against the bounds the fields before it set.
        Hms typed = preset.hms;
        // The fields are read into a copy, so a refusal halfway leaves preset.hms as it was, not
        // mixed from old and new parts. Storage is signed 16 bit, and 32767 seconds are 9 h 6 min
        // 7 s, so a single digit for the hours is enough.
        if (!ReadOrTell(hours, 0, 9, typed.hours))
            return false;
        HmsLimits limits = TimerHmsLimits(typed, preset.lowest);
        if (!ReadOrTell(minutes, 0, limits.minutesMax, typed.minutes))
            return false;
        // The limits are worked out again because the minutes have just changed. Under a top of
        // 32767 seconds, 9 h 5 min leaves room for 59 seconds but 9 h 6 min only for 7.
        limits = TimerHmsLimits(typed, preset.lowest);
        if (!ReadOrTell(seconds, limits.secondsMin, limits.secondsMax, typed.seconds))
            return false;
        preset.hms = typed;
        return true;
    }
    const HmsLimits limits = TimerHmsLimits(preset.hms, preset.lowest);
    ApplyHmsLimits(limits, Item<CIhmSpinButton>(ids.hoursSpin), Item<CIhmSpinButton>(ids.minutesSpin),
                   Item<CIhmSpinButton>(ids.secondsSpin));
    hours->setText(QString::number(preset.hms.hours));
    minutes->setText(QString::number(preset.hms.minutes));
    seconds->setText(QString::number(preset.hms.seconds));
    return true;
}

void CIhmParamTimerPage::ShowControl(int id, bool shown)
{
    if (QWidget* control = GetDlgItem(id))
        control->setVisible(shown);
}

void CIhmParamTimerPage::EnableControl(int id, bool enabled)
{
    if (QWidget* control = GetDlgItem(id))
        control->setEnabled(enabled);
}

void CIhmParamTimerPage::ShowPresetByUnit(const TimerPreset& preset)
{
    // Such a preset has no second form, so its controls stay as they are.
    if (preset.IsSingleOnly())
        return;
    const TimerPresetIds& ids = preset.ids;
    const bool split = m_unitIndex == 0;
    for (const int id : {ids.single, ids.singleSpin, ids.rangeLabel, ids.unitLabel})
        ShowControl(id, !split);
    for (const int id : {ids.hours, ids.hoursSpin, ids.minutes, ids.minutesSpin, ids.seconds, ids.secondsSpin,
                         ids.hoursLabel, ids.minutesLabel, ids.secondsLabel})
        ShowControl(id, split);
    // The unit's name is needed only beside the single value; the split form has its own captions.
    if (!split)
        if (auto* unit = Item<QLabel>(ids.unitLabel))
            unit->setText(TimeUnitValueText(m_unitIndex));
}

// Gives -1 when no button is checked, which CheckRadio takes back as no choice.
int CIhmParamTimerPage::RadioIndex(const QButtonGroup* group)
{
    return group->checkedId();
}

// An index without a button, such as -1, clears the choice. An exclusive group does not let its
// checked button be unchecked by a plain setChecked(false), so the clearing goes through a helper.
void CIhmParamTimerPage::CheckRadio(QButtonGroup* group, int index)
{
    if (QAbstractButton* button = group->button(index)) {
        button->setChecked(true);
        return;
    }
    // No choice: every button unchecked.
    for (QAbstractButton* button : group->buttons())
        k52::ui::SetButtonChecked(*button, false);
}

void CIhmParamTimerPage::TakeChosenUnit(int unitListId)
{
    // A list without a selection reports -1, which is taken as unit 0.
    if (auto* list = Item<QComboBox>(unitListId))
        m_unitIndex = std::max(0, list->currentIndex());
}

// Controls that a page does not have are skipped. The result is always true, as nothing read here
// can be refused.
bool CIhmParamTimerPage::ExchangeUnitAndChecks(bool save, int unitListId, int retentionId, int lockedId)
{
    auto* list = Item<QComboBox>(unitListId);
    auto* retention = Item<QCheckBox>(retentionId);
    auto* locked = Item<QCheckBox>(lockedId);
    if (save) {
        // The unit is not read here: the fields are read as the unit shown
        // laid them out, and a change of unit takes the list's choice only
        // after that (TakeChosenUnit).
        if (retention)
            m_retention = retention->isChecked() ? 1 : 0;
        if (locked)
            m_modificationAllowed = locked->isChecked() ? 1 : 0;
    } else {
        if (list)
            list->setCurrentIndex(m_unitIndex);
        if (retention)
            retention->setChecked(m_retention != 0);
        if (locked)
            locked->setChecked(m_modificationAllowed != 0);
    }
    return true;
}
