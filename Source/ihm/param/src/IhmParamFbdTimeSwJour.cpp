/*
 * Builds and runs a property page on which one cam of a time switch is edited: its on or off
 * state, its hour and minute, and either a date or a choice of days and weeks. The cams belong to
 * the summary page; this page borrows a pointer, m_cam, and drops it when CamDeleted names that
 * cam. ShowCam copies the cam into members and UpdateData(false) puts them on the controls; edits
 * go the other way, through UpdateData(true) and CommitCam. OnInitDialog must find the summary
 * page before a cam can be chosen, made or deleted.
 */
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "controls/IhmSpinButton.h"
#include "param/HmsPeriod.h"
#include "param/IhmParamFbdTimeSwitch.h"
#include "platform/MessageBox.h"
#include "platform/ui/PropertySheet.h"

namespace {

constexpr std::uint32_t kTextRange = 37657;
constexpr std::uint32_t kTextRangeLabel = 38121;
constexpr std::uint32_t kTextCurrent = 36153;
constexpr std::uint32_t kTextNew = 38135;
constexpr std::uint32_t kTextDelete = 34091;
constexpr std::uint32_t kTextOn = 36175;
constexpr std::uint32_t kTextOff = 36174;
constexpr std::uint32_t kTextHours = 34207;
constexpr std::uint32_t kTextMinutes = 34206;
constexpr std::uint32_t kTextAllWeeks = 36172;
constexpr std::uint32_t kTextWeeks = 36181;
constexpr std::uint32_t kTextAllDays = 36173;
constexpr std::uint32_t kTextFirstDay = 36157;
// The index is the type number, which is also the radio's id in m_typeGroup and the cam's subtype,
// so the order must match kTypes.
constexpr std::uint32_t kTextTypes[] = {36148, 36149, 36150, 36151};
constexpr std::uint32_t kTextYear = 36156;
constexpr std::uint32_t kTextMonth = 36155;
constexpr std::uint32_t kTextDay = 36154;
constexpr std::uint32_t kTextCalendar = 38134;
constexpr int kCamLabel = 1171;
constexpr int kHourLabel = 1165;
constexpr int kMinuteLabel = 1167;
constexpr int kHourSpin = 8240;
constexpr int kMinuteSpin = 8241;
constexpr int kWeeksLabel = 8709;
constexpr int kYearSpin = 1180;
constexpr int kMonthSpin = 1177;
constexpr int kDaySpin = 1176;
constexpr int kYearLabel = 1181;
constexpr int kMonthLabel = 1179;
constexpr int kDayLabel = 1178;
constexpr int kYearRange = 34036;
constexpr int kMonthRange = 34035;
constexpr int kDayRange = 1227;
constexpr int kCalendarLabel = 1172;
constexpr std::uint32_t kCalendarIcon = 298;
// The seven day labels take every second id from here: day 0 is 1183, day 6 is 1195.
constexpr int kFirstDayLabel = 1183;
constexpr int kSummaryPage = 2;
// Type 2 needs no constant: it is the dated type that keeps year, month and day all open in
// EnableByType.
constexpr int kAnnual = 0;
constexpr int kMonthly = 1;
constexpr int kWeekly = 3;

// Gives false only after telling the user the allowed range. A missing field counts as read and
// leaves the value as the caller set it.
bool ReadOrTell(const QLineEdit* edit, int minimum, int maximum, int& value)
{
    if (!edit || ReadBoundedInt(*edit, minimum, maximum, value))
        return true;
    k52::platform::AppMessageBox(RangeMessage(kTextRange, minimum, maximum), k52::platform::kMbOk);
    return false;
}

}  // namespace

CIhmParamFbdTimeSwJour::CIhmParamFbdTimeSwJour(QWidget* parent) : CIhmParamPropPage(kTemplate, parent)
{
    auto* grid = new QGridLayout(this);
    const auto add = [&](int id, QWidget* control, int row, int column, int span = 1) {
        // Registering the control under its id is what lets Item and GetDlgItem find it later.
        SetControl(id, control);
        grid->addWidget(control, row, column, 1, span);
        return control;
    };
    const auto label = [&](int id, std::uint32_t text, int row, int column) {
        add(id, new QLabel(text ? LoadShellString(text) : QString(), this), row, column);
    };
    // The spin button goes in the column to the right of its field, so each field made here takes
    // two columns.
    const auto edit = [&](int id, int spinId, int row, int column) {
        auto* field = new QLineEdit(this);
        auto* spin = new CIhmSpinButton(this);
        spin->SetBuddy(field);
        add(id, field, row, column);
        add(spinId, spin, row, column + 1);
        return field;
    };
    label(kCamLabel, kTextCurrent, 0, 0);
    auto* cams = new QComboBox(this);
    add(kCamList, cams, 0, 1);
    // The ampersand makes the first letter of the text the button's keyboard mnemonic.
    auto* newCam = new QPushButton(u'&' + LoadShellString(kTextNew), this);
    auto* deleteCam = new QPushButton(LoadShellString(kTextDelete), this);
    add(kNewButton, newCam, 0, 2);
    add(kDeleteButton, deleteCam, 0, 3);
    const auto radio = [&](int id, std::uint32_t text, int row, int column) {
        return static_cast<QRadioButton*>(add(id, new QRadioButton(LoadShellString(text), this), row, column));
    };
    // The ids 0 and 1 are the values of m_on, and DoDataExchange relies on that in both
    // directions.
    m_onGroup = new QButtonGroup(this);
    m_onGroup->addButton(radio(kOff, kTextOff, 1, 0), 0);
    m_onGroup->addButton(radio(kOn, kTextOn, 1, 1), 1);
    label(kHourLabel, kTextHours, 2, 0);
    label(kMinuteLabel, kTextMinutes, 2, 2);
    edit(kHour, kHourSpin, 3, 0);
    edit(kMinute, kMinuteSpin, 3, 2);
    add(kAllWeeks, new QCheckBox(LoadShellString(kTextAllWeeks), this), 4, 0, 2);
    label(kWeeksLabel, kTextWeeks, 5, 0);
    for (int week = 0; week < 5; ++week)
        add(kWeeks[week], new QCheckBox(QString::number(week + 1), this), 5, 1 + week);
    add(kAllDays, new QCheckBox(LoadShellString(kTextAllDays), this), 6, 0, 2);
    for (int day = 0; day < 7; ++day) {
        // Label ids step by two and text ids by one: day 3 has label 1189 and text 36160.
        label(kFirstDayLabel + 2 * day, kTextFirstDay + static_cast<std::uint32_t>(day), 7, day);
        add(kDays[day], new QCheckBox(this), 8, day);
    }
    m_typeGroup = new QButtonGroup(this);
    for (int type = 0; type < 4; ++type)
        m_typeGroup->addButton(radio(kTypes[type], kTextTypes[type], 9, type), type);
    label(kYearLabel, kTextYear, 10, 0);
    label(kMonthLabel, kTextMonth, 10, 2);
    label(kDayLabel, kTextDay, 10, 4);
    edit(kYear, kYearSpin, 11, 0);
    edit(kMonth, kMonthSpin, 11, 2);
    edit(kDay, kDaySpin, 11, 4);
    // Text 0 leaves these three labels empty; OnInitDialog fills them with the ranges it gives the
    // spin buttons.
    label(kYearRange, 0, 12, 0);
    label(kMonthRange, 0, 12, 2);
    label(kDayRange, 0, 12, 4);
    label(kCalendarLabel, kTextCalendar, 13, 0);
    auto* calendarButton = new QPushButton(this);
    const CBaseRessources* ressources = GetBaseRessources();
    const QIcon calendarIcon = ressources ? CRessourcePictures(*ressources).LoadIconById(kCalendarIcon) : QIcon();
    if (calendarIcon.isNull())
        calendarButton->setText(QStringLiteral("..."));
    else
        calendarButton->setIcon(calendarIcon);
    add(kCalendarButton, calendarButton, 13, 1);
    add(kLocked, new QCheckBox(LoadShellString(kLockedCheckText), this), 14, 0, 4);

    // The signals used for the combo, the radios and the check boxes come from the user's actions,
    // not from setCurrentIndex or setChecked. UpdateData(false) can therefore refresh the form
    // without re-entering these handlers, and code that changes the combo's index has to call
    // OnCamSelected itself.
    connect(cams, &QComboBox::activated, this, [this] { OnCamSelected(); });
    connect(newCam, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(deleteCam, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_onGroup, &QButtonGroup::idClicked, this, [this] { CommitCam(); });
    connect(m_typeGroup, &QButtonGroup::idClicked, this, [this] { OnTypeClicked(); });
    for (const int id : kDays)
        connect(Item<QCheckBox>(id), &QCheckBox::clicked, this, [this] { OnDayClicked(); });
    for (const int id : kWeeks)
        connect(Item<QCheckBox>(id), &QCheckBox::clicked, this, [this] { OnWeekClicked(); });
    connect(Item<QCheckBox>(kAllWeeks), &QCheckBox::clicked, this, [this] { OnAllClicked(true); });
    connect(Item<QCheckBox>(kAllDays), &QCheckBox::clicked, this, [this] { OnAllClicked(false); });
    for (const int id : {kHour, kMinute})
        connect(Item<QLineEdit>(id), &QLineEdit::editingFinished, this, [this, id] { OnDateFieldLeft(id, true); });
    for (const int id : {kYear, kMonth, kDay})
        connect(Item<QLineEdit>(id), &QLineEdit::editingFinished, this, [this, id] { OnDateFieldLeft(id, false); });
    connect(calendarButton, &QPushButton::clicked, this, [this] { OnCalendarButton(); });
}

CIhmParamFbdTimeSwJour::~CIhmParamFbdTimeSwJour()
{
    // The page can go while the calendar is open and the filter still installed; removing a filter
    // that is not installed does nothing.
    qApp->removeEventFilter(this);
}

std::vector<int> CIhmParamFbdTimeSwJour::DateGroup() const
{
    return {kYear, kMonth, kDay, kYearSpin, kMonthSpin, kDaySpin, kCalendarLabel, kYearLabel, kMonthLabel,
            kDayLabel, kYearRange, kMonthRange, kDayRange, kCalendarButton};
}

std::vector<int> CIhmParamFbdTimeSwJour::DayWeekGroup() const
{
    std::vector<int> ids{kAllWeeks, kAllDays};
    for (int day = 0; day < 7; ++day) {
        ids.push_back(kDays[day]);
        ids.push_back(kFirstDayLabel + 2 * day);
    }
    ids.insert(ids.end(), std::begin(kWeeks), std::end(kWeeks));
    return ids;
}

// An id without a control is skipped, so a group may name more than the page holds.
void CIhmParamFbdTimeSwJour::EnableGroup(const std::vector<int>& ids, bool enable)
{
    for (const int id : ids)
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(enable);
}

// The cam list, the New and Delete buttons and the kLocked box are left out, so a cam can still be
// chosen or made while the form is disabled.
void CIhmParamFbdTimeSwJour::EnableWholeForm(bool enable)
{
    EnableGroup(DateGroup(), enable);
    EnableGroup(DayWeekGroup(), enable);
    EnableGroup({kTypes[0], kTypes[1], kTypes[2], kTypes[3], kOn, kOff, kHourLabel, kMinuteLabel, kHour, kMinute,
                 kHourSpin, kMinuteSpin},
                enable);
}

// Opens whole groups first and closes single fields afterwards, so the result doesn't depend on
// the state before. Annual leaves month and day, monthly leaves the day, type 2 leaves the full
// date, and weekly leaves the day and week boxes.
void CIhmParamFbdTimeSwJour::EnableByType()
{
    const bool weekly = m_type == kWeekly;
    EnableGroup(DayWeekGroup(), weekly);
    EnableGroup(DateGroup(), !weekly);
    if (m_type == kAnnual || m_type == kMonthly)
        EnableGroup({kYear, kYearSpin, kYearLabel, kYearRange}, false);
    if (m_type == kMonthly)
        EnableGroup({kMonth, kMonthSpin, kMonthLabel, kMonthRange}, false);
}

// Moves values between members and controls: to the controls when save is false, back into the
// members when it is true. False is returned when a field is out of range or the date doesn't
// exist, and the user has then been told.
bool CIhmParamFbdTimeSwJour::DoDataExchange(bool save)
{
    auto* year = Item<QLineEdit>(kYear);
    auto* month = Item<QLineEdit>(kMonth);
    auto* day = Item<QLineEdit>(kDay);
    auto* hour = Item<QLineEdit>(kHour);
    auto* minute = Item<QLineEdit>(kMinute);
    if (!save) {
        // StoreParams on the summary page writes month 0 for a cam of subtype 1, but the field
        // accepts 1 to 12, so a zero is shown as 1.
        if (m_month == 0)
            m_month = 1;
        year->setText(QString::number(m_year));
        month->setText(QString::number(m_month));
        day->setText(QString::number(m_day));
        hour->setText(QString::number(m_hour));
        minute->setText(QString::number(m_minute));
        if (QAbstractButton* button = m_typeGroup->button(m_type))
            button->setChecked(true);
        if (QAbstractButton* button = m_onGroup->button(m_on ? 1 : 0))
            button->setChecked(true);
        for (int i = 0; i < 7; ++i)
            Item<QCheckBox>(kDays[i])->setChecked(m_days[i] != 0);
        for (int i = 0; i < 5; ++i)
            Item<QCheckBox>(kWeeks[i])->setChecked(m_weeks[i] != 0);
        Item<QCheckBox>(kAllWeeks)->setChecked(m_allWeeks != 0);
        Item<QCheckBox>(kAllDays)->setChecked(m_allDays != 0);
        Item<QCheckBox>(kLocked)->setChecked(m_modificationAllowed != 0);
        return true;
    }
    if (month->text() == QStringLiteral("0"))
        month->setText(QStringLiteral("1"));
    // The fields are read into locals, so a refused one leaves the members as they were. The chain
    // stops at the first refusal, which keeps it to one message.
    int y = m_year, mo = m_month, d = m_day, h = m_hour, mi = m_minute;
    if (!ReadOrTell(year, 0, 99, y) || !ReadOrTell(day, 1, 31, d) || !ReadOrTell(month, 1, 12, mo) ||
        !ReadOrTell(hour, 0, 23, h) || !ReadOrTell(minute, 0, 59, mi))
        return false;
    // checkedId is -1 while no radio is checked; that becomes type 0.
    m_type = std::max(0, m_typeGroup->checkedId());
    for (int i = 0; i < 7; ++i)
        m_days[i] = Item<QCheckBox>(kDays[i])->isChecked() ? 1 : 0;
    for (int i = 0; i < 5; ++i)
        m_weeks[i] = Item<QCheckBox>(kWeeks[i])->isChecked() ? 1 : 0;
    m_allWeeks = Item<QCheckBox>(kAllWeeks)->isChecked() ? 1 : 0;
    m_allDays = Item<QCheckBox>(kAllDays)->isChecked() ? 1 : 0;
    m_on = m_onGroup->checkedId() == 1 ? 1 : 0;
    m_modificationAllowed = Item<QCheckBox>(kLocked)->isChecked() ? 1 : 0;
    m_year = y;
    m_month = mo;
    m_day = d;
    m_hour = h;
    m_minute = mi;
    // Each part can be in range and the date still not exist: day 30 with month 2 passes the
    // checks above and is refused here. The two-digit year counts from 2000.
    if (!QDate(m_year + 2000, m_month, m_day).isValid()) {
        k52::platform::AppMessageBox(LoadShellString(kTextInvalidDate),
                                     k52::platform::kMbOk | k52::platform::kMbIconExclamation);
        return false;
    }
    return true;
}

// Reads the form and writes it into the current cam. With no cam there is nothing to write and
// that counts as success; false means the form was refused and the cam is unchanged.
bool CIhmParamFbdTimeSwJour::CommitCam()
{
    if (!UpdateData(true))
        return false;
    if (!m_cam)
        return true;
    // The casts to a byte lose nothing, since DoDataExchange has held these numbers to at most 99.
    m_cam->values[2] = static_cast<std::uint8_t>(m_hour);
    m_cam->values[3] = static_cast<std::uint8_t>(m_minute);
    m_cam->flag = m_on ? 1 : 0;
    // kind follows from the type: 1 for weekly, 0 for the three dated types. StoreParams on the
    // summary page splits the cams by it, so it must stay in step with subtype.
    m_cam->kind = m_type == kWeekly ? 1 : 0;
    std::uint8_t days = 0;
    // Bit i stands for box i: boxes 0 and 2 ticked give 1 + 4 = 5. The weeks below are packed the
    // same way into five bits.
    for (int i = 0; i < 7; ++i)
        days |= m_days[i] ? 1 << i : 0;
    std::uint8_t weeks = 0;
    for (int i = 0; i < 5; ++i)
        weeks |= m_weeks[i] ? 1 << i : 0;
    m_cam->values[1] = days;
    m_cam->values[0] = weeks;
    m_cam->day = static_cast<std::uint8_t>(m_day);
    m_cam->month = static_cast<std::uint8_t>(m_month);
    m_cam->year = static_cast<std::uint8_t>(m_year);
    m_cam->subtype = static_cast<std::uint8_t>(m_type);
    return true;
}

// Loads the members from m_cam and shows them. They are reset first, so without a cam the form
// shows date parts of 1 and zeros or empty boxes elsewhere.
void CIhmParamFbdTimeSwJour::ShowCam()
{
    EnableGroup({kYear, kMonth, kDay}, true);
    m_year = m_day = m_month = 1;
    m_type = m_allWeeks = m_allDays = m_hour = m_minute = m_on = 0;
    std::fill(std::begin(m_days), std::end(m_days), 0);
    std::fill(std::begin(m_weeks), std::end(m_weeks), 0);
    if (m_cam) {
        m_on = m_cam->flag ? 1 : 0;
        m_hour = m_cam->values[2];
        m_minute = m_cam->values[3];
        m_day = m_cam->day;
        m_month = m_cam->month;
        m_year = m_cam->year;
        // The shift binds tighter than the mask, so this is bit i alone: with 5 stored, i = 2
        // gives 1 and i = 1 gives 0.
        for (int i = 0; i < 7; ++i)
            m_days[i] = m_cam->values[1] >> i & 1;
        for (int i = 0; i < 5; ++i)
            m_weeks[i] = m_cam->values[0] >> i & 1;
        // A subtype above 3 would match no radio button, so it is taken as weekly.
        m_type = m_cam->subtype <= kWeekly ? m_cam->subtype : kWeekly;
        // 0x1F is the five week bits all set, and 0x7F the seven day bits.
        m_allWeeks = m_cam->values[0] == 0x1F ? 1 : 0;
        m_allDays = m_cam->values[1] == 0x7F ? 1 : 0;
    }
    // EnableByType opens controls, so closing the form outside edition mode has to come after it.
    EnableByType();
    if (m_docMode != kModeEdition)
        EnableWholeForm(false);
    UpdateData(false);
}

// The summary page emits CamDeleted just before it destroys the cam. Without this, the next
// CommitCam would write through a dangling pointer.
void CIhmParamFbdTimeSwJour::ForgetCam(const CIhmParamFbdTimeSwTaquet* cam)
{
    if (cam == m_cam)
        m_cam = nullptr;
}

// Changes the cam being edited to the one the combo names. It is also called directly after the
// combo is refilled or its index is set in code.
void CIhmParamFbdTimeSwJour::OnCamSelected()
{
    if (!m_summary)
        return;
    UpdateData(true);
    auto* combo = Item<QComboBox>(kCamList);
    const QString text = combo->currentIndex() >= 0 ? combo->itemText(combo->currentIndex()) : combo->currentText();
    CIhmParamFbdTimeSwTaquet* cam = m_summary->SelectCamByText(text, combo);
    if (!cam) {
        EnableWholeForm(false);
        return;
    }
    // m_cam is still the cam being left, so this stores the form into that one; it must come
    // before m_cam changes.
    CommitCam();
    m_cam = cam;
    // A cam chosen is edited whole, whatever left the form disabled before;
    // its kind and type then close what does not apply to it.
    EnableWholeForm(true);
    ShowCam();
}

void CIhmParamFbdTimeSwJour::OnTypeClicked()
{
    if (Item<QLineEdit>(kMonth)->text() == QStringLiteral("0"))
        Item<QLineEdit>(kMonth)->setText(QStringLiteral("1"));
    // This brings the clicked radio into m_type, which EnableByType reads. If the form is refused,
    // the enabled fields stay as they were.
    if (!UpdateData(true))
        return;
    EnableByType();
    CommitCam();
}

// Ticking a day makes the cam weekly. The "all days" box follows the seven boxes, so clearing one
// of them clears it too. UpdateData(false) must come before CommitCam, which reads the controls
// again and would otherwise bring back the old type.
void CIhmParamFbdTimeSwJour::OnDayClicked()
{
    if (!UpdateData(true))
        return;
    m_type = kWeekly;
    m_allDays = std::all_of(std::begin(m_days), std::end(m_days), [](int on) { return on != 0; }) ? 1 : 0;
    UpdateData(false);
    CommitCam();
}

// Does for the five week boxes what OnDayClicked does for the days.
void CIhmParamFbdTimeSwJour::OnWeekClicked()
{
    if (!UpdateData(true))
        return;
    m_type = kWeekly;
    m_allWeeks = std::all_of(std::begin(m_weeks), std::end(m_weeks), [](int on) { return on != 0; }) ? 1 : 0;
    UpdateData(false);
    CommitCam();
}

// The "all" box has just been read as 0 or 1, and that value is copied to each box of its row:
// ticking it ticks them all, clearing it clears them all.
void CIhmParamFbdTimeSwJour::OnAllClicked(bool weeks)
{
    if (!UpdateData(true))
        return;
    EnableGroup({kYear, kMonth, kDay}, false);
    if (weeks)
        std::fill(std::begin(m_weeks), std::end(m_weeks), m_allWeeks);
    else
        std::fill(std::begin(m_days), std::end(m_days), m_allDays);
    UpdateData(false);
    CommitCam();
}

// Stores the form once a field is left and, if it is refused, sends the focus back to that field.
void CIhmParamFbdTimeSwJour::OnDateFieldLeft(int id, bool commitOnly)
{
    const bool done = commitOnly ? CommitCam() : UpdateData(true) && CommitCam();
    if (!done)
        GetDlgItem(id)->setFocus();
}

void CIhmParamFbdTimeSwJour::OnCalendarButton()
{
    // Reading the form first gives a valid date to open on and brings the other members up to
    // date, which TakeCalendarDate later writes back to the controls.
    if (!UpdateData(true) || !m_calendar)
        return;
    m_calendar->setSelectedDate(QDate(m_year + 2000, m_month, m_day));
    PlaceCalendar();
    m_calendar->show();
    m_calendar->raise();
    // The filter sits on the application because a press may land on any widget. Installing it
    // again while the calendar is open doesn't make it run twice.
    qApp->installEventFilter(this);
}

// The calendar opens at its full size beside its button, raised so that it
// does not run off the page's foot, and kept inside the page.
void CIhmParamFbdTimeSwJour::PlaceCalendar()
{
    const QWidget* button = GetDlgItem(kCalendarButton);
    if (!button)
        return;
    m_calendar->resize(m_calendar->sizeHint().expandedTo(m_calendar->minimumSizeHint()));
    const QPoint buttonAt = button->mapTo(this, QPoint(0, 0));
    // For a button at y = 400 and a calendar 200 high, the top is put at 400 - 100 - 20 = 280.
    QPoint at(buttonAt.x() + button->width(), buttonAt.y() - m_calendar->height() / 2 - 20);
    // The outer max wins when the calendar is larger than the page, so its left and top edges stay
    // visible. On a page 500 wide, a calendar 300 wide meant for x = 350 moves to 200.
    at.setX(std::max(0, std::min(at.x(), width() - m_calendar->width())));
    at.setY(std::max(0, std::min(at.y(), height() - m_calendar->height())));
    m_calendar->move(at);
}

// Runs on a click on a date and on a press elsewhere on the page.
void CIhmParamFbdTimeSwJour::TakeCalendarDate()
{
    const QDate date = m_calendar->selectedDate();
    m_year = date.year() - 2000;
    m_day = date.day();
    m_month = date.month();
    m_calendar->hide();
    qApp->removeEventFilter(this);
    // The fields must show the new date before CommitCam reads them, or the old text would
    // overwrite it.
    UpdateData(false);
    CommitCam();
}

bool CIhmParamFbdTimeSwJour::eventFilter(QObject* watched, QEvent* event)
{
    // While the calendar is open, a press inside it keeps it open; a press
    // anywhere else on the page takes its date and closes it.
    if (event->type() == QEvent::MouseButtonRelease)
        m_pressInCalendar = nullptr;
    // m_pressInCalendar is compared as an address and never followed. It is cleared on release
    // because a later event may be given the same address.
    if (event->type() == QEvent::MouseButtonPress && m_calendar && !m_calendar->isHidden()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool inCalendar = widget && (widget == m_calendar || m_calendar->isAncestorOf(widget));
        // A press a child leaves goes on to its parents: only its first
        // receiver says where it was.
        if (inCalendar)
            m_pressInCalendar = event;
        else if (event != m_pressInCalendar && widget && (widget == this || isAncestorOf(widget)))
            TakeCalendarDate();
    }
    // The press is not swallowed here, so one that closes the calendar is still passed on.
    return CIhmParamPropPage::eventFilter(watched, event);
}

void CIhmParamFbdTimeSwJour::OnNew()
{
    if (!m_summary)
        return;
    // A negative number means that every cam number is taken.
    const int number = m_summary->NextFreeCamNumber();
    if (number < 0) {
        k52::platform::AppMessageBox(LoadShellString(kTextNoFreeCam), k52::platform::kMbOk);
        return;
    }
    if (!m_summary->NewCam(number))
        return;
    auto* combo = Item<QComboBox>(kCamList);
    m_summary->FillCamCombo(*combo);
    // The text must have the two-digit form that FillCamCombo uses, such as "07", or findText
    // finds nothing.
    combo->setCurrentIndex(combo->findText(QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'))));
    OnCamSelected();
    // A new cam starts as weekly with the date closed. This changes the form alone; the next
    // CommitCam writes the type into the cam.
    EnableWholeForm(true);
    EnableGroup(DateGroup(), false);
    m_type = kWeekly;
    UpdateData(false);
}

void CIhmParamFbdTimeSwJour::OnDelete()
{
    if (!m_summary || !m_cam)
        return;
    m_summary->DeleteCamByNumber(m_cam->channel);
    // With no current cam, the OnCamSelected call below has nothing to store the old form into.
    m_cam = nullptr;
    auto* combo = Item<QComboBox>(kCamList);
    m_summary->FillCamCombo(*combo);
    if (combo->count() > 0) {
        EnableWholeForm(true);
        combo->setCurrentIndex(0);
        OnCamSelected();
    } else {
        EnableWholeForm(false);
    }
}

// Finds the summary page, fills the combo, sets the ranges and shows the first cam. Without a
// summary page it stops early and makes no calendar, which is why OnCalendarButton tests for one.
void CIhmParamFbdTimeSwJour::OnInitDialog()
{
    CIhmParamPropPage::OnInitDialog();
    if (!m_summary)
        if (k52::ui::PropertySheet* sheet = GetSheet())
            m_summary = dynamic_cast<CIhmParamFbdTimeSwitch*>(sheet->GetPage(kSummaryPage));
    if (!m_summary)
        return;
    // The unique connection keeps ForgetCam connected once even if this runs again.
    connect(m_summary, &CIhmParamFbdTimeSwitch::CamDeleted, this, &CIhmParamFbdTimeSwJour::ForgetCam,
            Qt::UniqueConnection);
    auto* combo = Item<QComboBox>(kCamList);
    m_summary->FillCamCombo(*combo);
    // A range label of 0 means the field has none, as for hour and minute.
    const auto spin = [this](int id, int rangeLabel, int minimum, int maximum) {
        auto* arrows = Item<CIhmSpinButton>(id);
        arrows->SetAccel(SpinAccelerationTable(minimum, maximum));
        arrows->SetRange32(minimum, maximum);
        if (rangeLabel)
            Item<QLabel>(rangeLabel)->setText(RangeMessage(kTextRangeLabel, minimum, maximum));
    };
    spin(kHourSpin, 0, 0, 23);
    spin(kMinuteSpin, 0, 0, 59);
    spin(kDaySpin, kDayRange, 1, 31);
    spin(kMonthSpin, kMonthRange, 1, 12);
    spin(kYearSpin, kYearRange, 0, 99);
    // Puts numbers in the fields before OnCamSelected, which begins by reading them back through
    // the range checks.
    UpdateData(false);
    if (combo->count() > 0) {
        EnableWholeForm(true);
        combo->setCurrentIndex(0);
        OnCamSelected();
    } else {
        // A fresh cam's values in a disabled form.
        OnNew();
        // The cam just made is removed again, and with the combo empty OnDelete disables the form.
        OnDelete();
    }
    if (m_docMode != kModeEdition) {
        EnableGroup({kNewButton, kDeleteButton, kLocked}, false);
        combo->setEditable(false);
    }
    // The calendar is a child of the page but not in its grid, so it lies over the other controls
    // and PlaceCalendar can move it freely.
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    // These limits keep the year less 2000 within the 0 to 99 that the year field accepts.
    m_calendar->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    m_calendar->hide();
    SetControl(kCalendar, m_calendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, [this] { TakeCalendarDate(); });
    // The reads above took this member from a box not yet set from the summary page, so the real
    // value is fetched last and then shown.
    m_modificationAllowed = m_summary->ModificationAllowed();
    UpdateData(false);
}

bool CIhmParamFbdTimeSwJour::OnSetActive()
{
    // This has to be asked before the base class call, which can initialise the page.
    const bool first = !IsInitialised();
    CIhmParamPropPage::OnSetActive();
    if (!first && m_summary) {
        // Cams may have been renumbered or deleted on the summary page meanwhile, so the list is
        // rebuilt and the selected cam loaded again.
        m_summary->ShowCamCombo(true, *Item<QComboBox>(kCamList));
        OnCamSelected();
    }
    return true;
}

// Gives 1 when the page may be left. A page never initialised has nothing to check; otherwise the
// form must be accepted and stored.
int CIhmParamFbdTimeSwJour::CheckParams()
{
    return !IsInitialised() || CommitCam() ? 1 : 0;
}

// The cams themselves were already written by CommitCam, so just the kLocked box is handed over.
// The summary page's StoreParams turns it into TypeDirective, so this must run first to count.
void CIhmParamFbdTimeSwJour::StoreParams(ParamBlock& params)
{
    params.Entries[0] = {nullptr, 0};
    if (IsInitialised() && m_summary)
        m_summary->SetModificationAllowed(m_modificationAllowed);
}
