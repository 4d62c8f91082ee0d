/*
 * Edits a week of switching steps one day at a time, with a day list above six step groups.
 * LoadDay unpacks the chosen day's words from the parameter block into the controls. A state is
 * written to the block as soon as its button is clicked, while hours and minutes wait until
 * ValidateDay finds the day in order. That check runs before another day is shown and on OK, so
 * m_day must name the day on screen until it is done.
 */
#include "CamPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "metier/MetierLibrary.h"

namespace {

constexpr int kDayNames = 10000;
constexpr int kHourLabel = 10007, kMinuteLabel = 10008, kOnText = 10009, kOffText = 10010;
constexpr int kGroupTitle = 10011, kNaText = 10012, kOrderError = 10013;

// Control ids of one step: group, hour, minute, OFF, ON, NA, hour label, minute label.
struct StepIds {
    int group, hour, minute, off, on, na, hourLabel, minuteLabel;
};
// The row is the step's place within the day; the same controls serve each day.
constexpr std::array<StepIds, cam::kStepsPerDay> kIds{{
    {7069, 7055, 7057, 7013, 7014, 7085, 7067, 7068},
    {7070, 7056, 7059, 7086, 7087, 7088, 7073, 7076},
    {7071, 7061, 7062, 7089, 7090, 7091, 7074, 7077},
    {7072, 7064, 7065, 7092, 7093, 7094, 7075, 7078},
    {7082, 7079, 7080, 7101, 7102, 7103, 7097, 7098},
    {7096, 7083, 7084, 7104, 7105, 7106, 7099, 7100},
}};

QString Id(int id)
{
    return QString::number(id);
}

}  // namespace

CCamPage::CCamPage(metier::CMetierLibrary& library) : CParamPage(library)
{
    auto* layout = new QVBoxLayout(this);
    m_days = new QComboBox(this);
    m_days->setObjectName(Id(7054));
    layout->addWidget(m_days);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    for (int step = 0; step < cam::kStepsPerDay; ++step) {
        const StepIds& ids = kIds[static_cast<std::size_t>(step)];
        StepControls& controls = m_steps[static_cast<std::size_t>(step)];
        controls.group = new QGroupBox(this);
        controls.group->setObjectName(Id(ids.group));
        auto* row = new QHBoxLayout(controls.group);
        row->addWidget(MakeLabel(Id(ids.hourLabel), {}));
        controls.hour = MakeSpin(Id(ids.hour), 0, 23);
        row->addWidget(controls.hour);
        row->addWidget(MakeLabel(Id(ids.minuteLabel), {}));
        controls.minute = MakeSpin(Id(ids.minute), 0, 59);
        row->addWidget(controls.minute);
        // The position in this list is also the state number stored in the word and the index into
        // controls.states, so the order must match the cam state values.
        const int stateIds[3] = {ids.off, ids.on, ids.na};
        for (int s = 0; s < 3; ++s) {
            auto* radio = new QRadioButton(controls.group);
            radio->setObjectName(Id(stateIds[s]));
            row->addWidget(radio);
            controls.states[static_cast<std::size_t>(s)] = radio;
            connect(radio, &QRadioButton::clicked, this,
                    [this, step, s] { OnStateChosen(step, static_cast<std::uint8_t>(s)); });
        }
        // Two groups to a row: step 3 goes to row 1, column 1.
        grid->addWidget(controls.group, step / 2, step % 2);
    }
    // activated comes from a user's choice and not from setCurrentIndex, so putting the list back
    // after a refused day does not call OnDayChosen again.
    connect(m_days, &QComboBox::activated, this, [this](int item) { OnDayChosen(item); });
}

void CCamPage::Initialise()
{
    // While this is set, the handlers ignore signals from controls that are being filled.
    m_loading = true;
    m_days->clear();
    for (int day = 0; day < cam::kDays; ++day)
        m_days->addItem(Text(kDayNames + day));
    for (int step = 0; step < cam::kStepsPerDay; ++step) {
        const StepIds& ids = kIds[static_cast<std::size_t>(step)];
        StepControls& controls = m_steps[static_cast<std::size_t>(step)];
        findChild<QLabel*>(Id(ids.hourLabel))->setText(Text(kHourLabel));
        findChild<QLabel*>(Id(ids.minuteLabel))->setText(Text(kMinuteLabel));
        controls.states[0]->setText(Text(kOffText));
        controls.states[1]->setText(Text(kOnText));
        controls.states[2]->setText(Text(kNaText));
    }
    const std::int32_t stored = Library().Params().Entries[cam::kShownDayEntry].Val;
    // LoadDay sets and clears the flag itself. A stored day outside the week opens the first day.
    m_loading = false;
    LoadDay(stored >= 0 && stored < cam::kDays ? stored : 0);
}

// Shows a day from the block and makes it the current one. Hours and minutes on screen that were
// not stored are lost, so OnDayChosen validates first.
void CCamPage::LoadDay(int day)
{
    m_loading = true;
    m_day = day;
    m_days->setCurrentIndex(day);
    for (int step = 0; step < cam::kStepsPerDay; ++step) {
        // Entries run through the week day by day: day 2, step 3 is entry 15, and the group title
        // shows that number.
        const int e = day * cam::kStepsPerDay + step;
        const cam::Step s = cam::Unpack(static_cast<std::uint16_t>(Library().Params().Entries[e].Val));
        m_loaded[static_cast<std::size_t>(step)] = s;
        StepControls& controls = m_steps[static_cast<std::size_t>(step)];
        controls.group->setTitle(Text(kGroupTitle) + QString::number(e));
        controls.hour->setValue(s.hour);
        controls.minute->setValue(s.minute);
        for (std::size_t k = 0; k < controls.states.size(); ++k)
            controls.states[k]->setChecked(k == s.state);
        // Needs the state buttons to be set already, since it reads them.
        EnableStep(step);
    }
    m_loading = false;
}

// An unused step keeps its hour and minute, but they cannot be edited until it is switched to ON
// or OFF.
void CCamPage::EnableStep(int step)
{
    StepControls& controls = m_steps[static_cast<std::size_t>(step)];
    const bool used = !controls.states[cam::kNotUsed]->isChecked();
    controls.hour->setEnabled(used);
    controls.minute->setEnabled(used);
}

void CCamPage::OnStateChosen(int step, std::uint8_t state)
{
    if (m_loading || !IsInitialised())
        return;
    std::int32_t& word = Library().Params().Entries[m_day * cam::kStepsPerDay + step].Val;
    // The state takes the top two bits and the time the low 14, which stay as stored. State 2
    // turns 0x0A1E into 0x8A1E; a time edited on screen is not saved by this.
    word = (word & 0x3FFF) | (state << 14);
    EnableStep(step);
}

bool CCamPage::ValidateDay()
{
    // Sized for the whole week because the order check takes a week and a day number; entries of
    // the other days stay 0.
    std::array<std::uint16_t, cam::kSteps> words{};
    for (int step = 0; step < cam::kStepsPerDay; ++step) {
        const StepControls& controls = m_steps[static_cast<std::size_t>(step)];
        const std::uint8_t state = controls.states[cam::kNotUsed]->isChecked() ? cam::kNotUsed
                                   : controls.states[cam::kOn]->isChecked()    ? cam::kOn
                                                                                : cam::kOff;
        // The state is packed too, so that the check sees the steps as they are on screen.
        words[static_cast<std::size_t>(m_day * cam::kStepsPerDay + step)] =
            cam::Pack({static_cast<std::uint8_t>(controls.hour->value()),
                       static_cast<std::uint8_t>(controls.minute->value()), state});
    }
    if (!cam::IsDayInOrder(words, m_day)) {
        const QString dayName = Text(kDayNames + m_day);
        // Puts the stored times back on screen before the message appears. State changes survive,
        // as they are already in the block.
        LoadDay(m_day);
        ShowMessage(Text(kOrderError) + dayName + QStringLiteral("."));
        return false;
    }
    for (int step = 0; step < cam::kStepsPerDay; ++step) {
        const int e = m_day * cam::kStepsPerDay + step;
        std::int32_t& word = Library().Params().Entries[e].Val;
        // Takes the new time and keeps the state bits that OnStateChosen stored: 0x4A1E with time
        // bits 0x0B00 becomes 0x4B00.
        word = (word & 0xC000) | (words[static_cast<std::size_t>(e)] & 0x3FFF);
    }
    return true;
}

void CCamPage::OnDayChosen(int item)
{
    if (m_loading || !IsInitialised())
        return;
    // m_day is still the day being left, so that is the one checked; if it is refused, the list
    // returns to it and the new choice is dropped.
    if (!ValidateDay()) {
        m_days->setCurrentIndex(m_day);
        return;
    }
    const int day = item >= 0 && item < cam::kDays ? item : 0;
    // Saved with the parameters, so the page opens on this day next time.
    Library().Params().Entries[cam::kShownDayEntry].Val = day;
    LoadDay(day);
}

void CCamPage::OnOK()
{
    // The day on screen has had no check yet if the user did not change days. The base OnOK runs
    // whatever the result; a refused day keeps its stored times.
    if (IsInitialised())
        ValidateDay();
    CParamPage::OnOK();
}
