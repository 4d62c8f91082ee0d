/*
 * Edits how data logs are sent, in a message or to a file, and the period for periodic logging.
 * The image stores the period as a count of minutes; the page splits it into weeks, days, hours
 * and minutes in m_period, works on those, and joins them back into m_copy on validation. Leaving
 * a period field or releasing the mouse on a spin button leads to ApplyRule, which corrects the
 * four values together, narrows the spin ranges and rewrites the controls. StoreSettings takes the
 * period from m_copy, so a typed one reaches the image only after ValidatePage.
 */
#include "config/IhmDlgConfigCommDataLog.h"

#include <algorithm>
#include <cstring>

#include <QEvent>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/BaseRessources.h"
#include "base/BaseAppState.h"
#include "base/ProgCarteFille.h"
#include "controls/IhmCtrlEdit.h"
#include "controls/IhmSpinButton.h"
#include "doc/IhmProjetDoc.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"
#include "shell/FormatMessageText.h"

namespace {

// Four weeks is 28 days, so the day field can still add 3 to reach the 31-day ceiling.
constexpr unsigned kMaxWeeks = 4;
constexpr unsigned kMaxDays = 31;
constexpr unsigned kMaxHours = 23;
constexpr unsigned kMaxMinutes = 59;
constexpr std::uint32_t kTextInvalid = 34252;

}  // namespace

// Works from whole hours, 168 in a week and 24 in a day. For 11585 minutes, weeks is 11585 / 10080
// = 1; the 193 whole hours leave 25 past the week, so days is 1; hours is 193 - 168 - 24 = 1, and
// 5 minutes remain. No upper bound is applied here: 50400 minutes gives 5 weeks.
DatalogPeriod SplitDatalogPeriod(std::uint32_t minutes)
{
    DatalogPeriod period;
    period.weeks = minutes / 10080;
    period.days = (minutes / 60 % 168) / 24;
    period.hours = minutes / 60 - 168 * period.weeks - 24 * period.days;
    period.minutes = minutes % 60;
    return period;
}

// Exact inverse of SplitDatalogPeriod: 1 week, 1 day, 1 hour and 5 minutes give 193 * 60 + 5 =
// 11585. Four fields of 65535, the most DoDataExchange lets in, make about 759 million and still
// fit in 32 bits.
std::uint32_t JoinDatalogPeriod(const DatalogPeriod& period)
{
    return ((168 * period.weeks + 24 * period.days + period.hours) * 60) + period.minutes;
}

// Bounds the fields from weeks down, then treats the two ends, zero and 31 days. Returns true when
// exactly one field was lowered; raising a zero period or clearing the hours at 31 days does not
// count. Two weeks and 20 days become 2 weeks and 17 days, which is 31 days, so hours and minutes
// also drop to 0.
bool ApplyDatalogPeriodRule(DatalogPeriod& period, bool automation, bool zeroRule, DatalogPeriodRanges* ranges)
{
    int lowered = 0;
    const auto bound = [&lowered](unsigned& value, unsigned maximum) {
        if (value > maximum) {
            value = maximum;
            ++lowered;
        }
    };
    bound(period.weeks, kMaxWeeks);
    // Weeks must be bounded first: with 5 weeks the unsigned subtraction 31 - 35 would wrap to a
    // huge maximum. With 4 weeks it leaves 3 days.
    const unsigned daysMax = kMaxDays - 7 * period.weeks;
    bound(period.days, daysMax);
    bound(period.hours, kMaxHours);
    bound(period.minutes, kMaxMinutes);
    DatalogPeriodRanges limits;
    limits.daysMax = daysMax;
    if (zeroRule && period.weeks + period.days + period.hours + period.minutes == 0) {
        // One hour for the user; one minute where automation may ask for
        // less, and then both controls may come back down to 0. The user's
        // minutes are hidden and stay 0: a lower bound of 1 on them would
        // make the hour 61 minutes.
        if (automation) {
            period.minutes = 1;
        } else {
            period.hours = 1;
            limits.hoursMin = 1;
        }
    }
    // At the ceiling one more hour or minute would pass 31 days, so both are cleared and their
    // ranges shrink to 0..0.
    if (7 * period.weeks + period.days == kMaxDays) {
        period.hours = period.minutes = 0;
        limits.hoursMin = limits.hoursMax = limits.minutesMin = limits.minutesMax = 0;
    }
    if (ranges)
        *ranges = limits;
    return lowered == 1;
}

CIhmDlgConfigCommDataLog::CIhmDlgConfigCommDataLog(QWidget* parent) : CIhmDlgConfigCommPageBase(kTemplate, parent)
{
    m_title = LoadShellString(35217);
}

bool CIhmDlgConfigCommDataLog::IsAutomation() const
{
    const IBaseAppState* state = GetBaseAppState();
    return state && state->IsAutomationMode();
}

void CIhmDlgConfigCommDataLog::LoadSettings(CommPageContext& source)
{
    CProgCarteFille* image = source.document ? source.document->GetCarteFille() : nullptr;
    if (!image)
        return;
    image->GetDatalogSettings(m_copy);
    // A period beyond 31 days from a controller or a scenario is brought
    // within bounds at once, whether the page is shown or not.
    m_period = SplitDatalogPeriod(m_copy.Period);
    // The zero rule is off here, so a stored period of 0 survives loading and is raised only when
    // ApplyRule runs.
    ApplyDatalogPeriodRule(m_period, IsAutomation(), false);
    m_copy.Period = JoinDatalogPeriod(m_period);
    m_sendMode = image->datalogToFile != 0 ? 1 : 0;
    m_trigger = image->datalogPeriodic != 0 ? 1 : 0;
    Exchange(false);
}

void CIhmDlgConfigCommDataLog::StoreSettings(CommPageContext& target)
{
    CProgCarteFille* image = target.document ? target.document->GetCarteFille() : nullptr;
    if (!image)
        return;
    DatalogSettings current{};
    image->GetDatalogSettings(current);
    // The file name is the blocks' business: it is emptied when the block is
    // written, never a reason to write it.
    DatalogSettings block = m_copy;
    std::memcpy(block.FileName, current.FileName, sizeof block.FileName);
    if (!image->CompareDatalogSettings(block) && m_sendMode == image->datalogToFile &&
        m_trigger == image->datalogPeriodic)
        return;
    image->datalogToFile = m_sendMode;
    image->datalogPeriodic = m_trigger;
    std::memset(block.FileName, 0, sizeof block.FileName);
    image->SetDatalogSettings(block);
}

void CIhmDlgConfigCommDataLog::CreateControls()
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto label = [&](int id, const QString& text) {
        auto* control = new QLabel(text, this);
        SetControl(id, control);
        return control;
    };
    grid->addWidget(new QLabel(LoadShellString(35218), this), row++, 0, 1, 4);
    // Two groups among the page's radio buttons: one Tab stop each, the
    // arrow keys moving the choice.
    auto* sendGroup = new QButtonGroup(this);
    for (auto [id, text] : {std::pair{kInMessage, 35219u}, std::pair{kToFile, 35220u}}) {
        auto* radio = new QRadioButton(LoadShellString(text), this);
        sendGroup->addButton(radio);
        SetControl(id, radio);
        grid->addWidget(radio, row++, 0, 1, 4);
    }
    grid->addWidget(label(kFileLabel, LoadShellString(36352)), row, 0);
    grid->addWidget(label(kFileName, LoadShellString(10008)), row, 1);
    grid->addWidget(label(kFilePattern, QStringLiteral("_n°FB_%1.csv").arg(LoadShellString(34257))), row++, 2, 1, 2);
    grid->addWidget(label(kTriggerLabel, LoadShellString(35227)), row++, 0, 1, 4);
    auto* triggerGroup = new QButtonGroup(this);
    for (auto [id, text] : {std::pair{kTriggered, 10018u}, std::pair{kPeriodic, 36151u}}) {
        auto* radio = new QRadioButton(LoadShellString(text), this);
        triggerGroup->addButton(radio);
        SetControl(id, radio);
        grid->addWidget(radio, row++, 0, 1, 4);
    }
    grid->addWidget(label(kPeriodLabel, LoadShellString(35221)), row++, 0, 1, 4);
    // The page filters the events of the edit and of the spin button, which is how eventFilter
    // hears of a field losing focus or a spin button being released.
    for (auto [edit, spin, text, caption] :
         {std::tuple{kWeeks, kWeeksSpin, kWeeksLabel, 35222u}, std::tuple{kDays, kDaysSpin, kDaysLabel, 38107u},
          std::tuple{kHours, kHoursSpin, kHoursLabel, 34207u}, std::tuple{kMinutes, kMinutesSpin, kMinutesLabel, 34206u}}) {
        auto* field = new CIhmCtrlEdit(this);
        field->SetValueType(static_cast<int>(EditValueType::Unsigned16));
        SetControl(edit, field);
        field->installEventFilter(this);
        auto* arrows = new CIhmSpinButton(this);
        SetControl(spin, arrows);
        arrows->installEventFilter(this);
        grid->addWidget(field, row, 0);
        grid->addWidget(arrows, row, 1);
        grid->addWidget(label(text, LoadShellString(caption)), row++, 2);
    }
    grid->addWidget(label(kMaximum, FormatMessageText(LoadShellString(35223), {31LL})), row++, 0, 1, 4);
    grid->setRowStretch(row, 1);
}

void CIhmDlgConfigCommDataLog::OnInitPage()
{
    // These are the widest ranges; ApplyRule below narrows them to fit the loaded period, for
    // example days to 0..3 at 4 weeks.
    SetupSpinButton(this, kWeeksSpin, kWeeks, 0, 0, kMaxWeeks, 0);
    SetupSpinButton(this, kDaysSpin, kDays, 0, 0, kMaxDays, 0);
    SetupSpinButton(this, kHoursSpin, kHours, 0, 0, kMaxHours, 0);
    SetupSpinButton(this, kMinutesSpin, kMinutes, 0, 0, kMaxMinutes, 0);
    const bool automation = IsAutomation();
    for (int id : {kMinutes, kMinutesSpin, kMinutesLabel})
        GetDlgItem(id)->setVisible(automation);
    ApplyRule(false);
    ApplyEnablingRule();
}

void CIhmDlgConfigCommDataLog::DoDataExchange(k52::ui::DataExchange& exchange)
{
    using namespace k52::ui;
    DDX_Radio(exchange, {kInMessage, kToFile}, m_sendMode);
    DDX_Radio(exchange, {kTriggered, kPeriodic}, m_trigger);
    for (auto [id, spin, value] : {std::tuple{kWeeks, kWeeksSpin, &m_period.weeks}, std::tuple{kDays, kDaysSpin, &m_period.days},
                                   std::tuple{kHours, kHoursSpin, &m_period.hours},
                                   std::tuple{kMinutes, kMinutesSpin, &m_period.minutes}}) {
        if (exchange.IsSaving()) {
            bool ok = false;
            // Text that is empty, not a number or negative reads as 0, and large values stop at
            // 65535: 70000 weeks become 65535 here and 4 in ApplyRule.
            const qlonglong typed = ControlText(*this, id).toLongLong(&ok);
            *value = ok && typed > 0 ? static_cast<unsigned>(std::min<qlonglong>(typed, 0xFFFF)) : 0;
        } else {
            SetControlText(*this, id, QString::number(*value));
            Item<CIhmSpinButton>(spin)->SetPos(static_cast<std::int32_t>(*value));
        }
    }
}

// Corrects m_period with the zero rule on, then brings the spin ranges and the controls in line.
// Typed values pass tell as true and may raise a message; spin moves and page setup correct
// silently.
void CIhmDlgConfigCommDataLog::ApplyRule(bool tell)
{
    DatalogPeriodRanges ranges;
    const bool corrected = ApplyDatalogPeriodRule(m_period, IsAutomation(), true, &ranges);
    Item<CIhmSpinButton>(kWeeksSpin)->SetRange32(0, kMaxWeeks);
    Item<CIhmSpinButton>(kDaysSpin)->SetRange32(0, static_cast<std::int32_t>(ranges.daysMax));
    Item<CIhmSpinButton>(kHoursSpin)->SetRange32(static_cast<std::int32_t>(ranges.hoursMin),
                                                 static_cast<std::int32_t>(ranges.hoursMax));
    Item<CIhmSpinButton>(kMinutesSpin)->SetRange32(static_cast<std::int32_t>(ranges.minutesMin),
                                                   static_cast<std::int32_t>(ranges.minutesMax));
    // The fields show the corrected period before the message speaks of it.
    Exchange(false);
    if (corrected && tell) {
        // The message box takes the focus, and a field losing it would call OnPeriodFieldLeft
        // again; the flag makes that call return at once.
        m_telling = true;
        k52::platform::AppMessageBox(LoadShellString(kTextInvalid),
                                     k52::platform::kMbOk | k52::platform::kMbIconExclamation);
        m_telling = false;
    }
}

void CIhmDlgConfigCommDataLog::ApplyEnablingRule()
{
    const bool file = m_sendMode == 1;
    // The period applies only to files sent periodically, so both choices must be set; the trigger
    // radios depend on file mode alone.
    const bool periodic = file && m_trigger == 1;
    for (int id : {kFileLabel, kFileName, kFilePattern, kTriggerLabel, kTriggered, kPeriodic})
        GetDlgItem(id)->setEnabled(file);
    for (int id : {kPeriodLabel, kWeeks, kWeeksSpin, kWeeksLabel, kDays, kDaysSpin, kDaysLabel, kHours, kHoursSpin,
                   kHoursLabel, kMinutes, kMinutesSpin, kMinutesLabel, kMaximum})
        GetDlgItem(id)->setEnabled(periodic);
}

bool CIhmDlgConfigCommDataLog::OnCommand(int id)
{
    switch (id) {
    case kInMessage:
    case kToFile:
        m_sendMode = id == kToFile ? 1 : 0;
        break;
    case kTriggered:
    case kPeriodic:
        m_trigger = id == kPeriodic ? 1 : 0;
        break;
    default:
        return CIhmDlgConfigCommPageBase::OnCommand(id);
    }
    Exchange(false);
    ApplyEnablingRule();
    return true;
}

void CIhmDlgConfigCommDataLog::OnPeriodFieldLeft()
{
    if (m_telling || !IsWindowCreated())
        return;
    // Typed text is taken in first, as ApplyRule works on m_period and then overwrites the fields
    // with it.
    Exchange(true);
    ApplyRule(true);
}

void CIhmDlgConfigCommDataLog::OnPeriodSpinMoved()
{
    if (!IsWindowCreated())
        return;
    // The spin positions, not the texts, are the source here. Raising weeks to 4 with 5 days set
    // lowers the days to 3, and the hours and minutes are then cleared, without a message.
    m_period = {static_cast<unsigned>(Item<CIhmSpinButton>(kWeeksSpin)->GetPos()),
                static_cast<unsigned>(Item<CIhmSpinButton>(kDaysSpin)->GetPos()),
                static_cast<unsigned>(Item<CIhmSpinButton>(kHoursSpin)->GetPos()),
                static_cast<unsigned>(Item<CIhmSpinButton>(kMinutesSpin)->GetPos())};
    ApplyRule(false);
}

bool CIhmDlgConfigCommDataLog::eventFilter(QObject* watched, QEvent* event)
{
    // The base class sees the event first and its answer is returned unchanged, so the page
    // listens without swallowing the event itself.
    const bool handled = CIhmDlgConfigCommPageBase::eventFilter(watched, event);
    const int id = ControlId(qobject_cast<QWidget*>(watched));
    if (event->type() == QEvent::FocusOut && (id == kWeeks || id == kDays || id == kHours || id == kMinutes))
        OnPeriodFieldLeft();
    else if (event->type() == QEvent::MouseButtonRelease &&
             (id == kWeeksSpin || id == kDaysSpin || id == kHoursSpin || id == kMinutesSpin))
        OnPeriodSpinMoved();
    return handled;
}

int CIhmDlgConfigCommDataLog::ValidatePage()
{
    if (!Exchange(true))
        return 0;
    // m_copy takes the new period only once the exchange has succeeded; until then it holds the
    // value RevertPage goes back to.
    m_copy.Period = JoinDatalogPeriod(m_period);
    return 1;
}

void CIhmDlgConfigCommDataLog::RevertPage()
{
    m_period = SplitDatalogPeriod(m_copy.Period);
    Exchange(false);
}
