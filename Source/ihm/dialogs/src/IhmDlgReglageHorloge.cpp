/*
 * Shows a controller's clock and sends back a changed date, time and drift. RunClockDialog hands
 * over the record and the date format before it runs the dialog, because OnInitDialog reads both.
 * DoDataExchange moves the fields and checks their ranges, and OnWrite puts the values into a copy
 * of the record and issues two orders. m_bReady tells the dialog's own updates from the user's:
 * while it is 0, changes do not enable the write button. Writing leaves the dialog open, and Enter
 * goes to OnOK without writing.
 */
#include "dialogs/IhmDlgReglageHorloge.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>

#include "app/BaseRessources.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/DataExchange.h"

namespace {
constexpr std::uint32_t kTextTitle = 36294;
constexpr std::uint32_t kTextDate = 36045;
constexpr std::uint32_t kTextTime = 36046;
constexpr std::uint32_t kTextHours = 36041;
constexpr std::uint32_t kTextMinutes = 36042;
constexpr std::uint32_t kTextSeconds = 36043;
constexpr std::uint32_t kTextDrift = 36112;
constexpr std::uint32_t kTextOk = 36060;
constexpr std::uint32_t kTextCancel = 36016;
constexpr std::uint32_t kTextWrite = 36382;
constexpr std::uint32_t kTextHelp = 36271;
constexpr std::int32_t kHelpId = 10003;
// The record's year byte is an offset from 2000, so its values 0 to 255 cover 2000 to 2255.
constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2255;
constexpr int kMaxDrift = 59;

// Record bytes.
constexpr int kSecondByte = 0;
constexpr int kMinuteByte = 1;
constexpr int kHourByte = 2;
constexpr int kWeekDayByte = 3;
constexpr int kDayByte = 4;
constexpr int kMonthByte = 5;
constexpr int kYearByte = 6;
constexpr int kDriftByte = 13;

// Indexed by m_nDateFormat. SetMode lets only 0 to 2 through, so a new format needs its limit
// raised as well.
const char* const kDateFormats[] = {"dd/MM/yyyy", "MM/dd/yyyy", "yyyy/MM/dd"};
}  // namespace

CIhmDlgReglageHorloge::CIhmDlgReglageHorloge(int destination, IClockOrders& orders, QWidget* parent)
    : CIhmDlgHelp(kTemplate, parent), m_nDestinataire(destination), m_orders(orders)
{
    SetHelpId(kHelpId);
    SetHelpButton(kHelpButton);
    auto* layout = new QGridLayout(this);
    auto* dateGroup = new QGroupBox(this);
    // The captions reuse their text number as control number, so OnInitDialog finds control and
    // text with the same value.
    SetControl(kTextDate, dateGroup);
    auto* dateLayout = new QGridLayout(dateGroup);
    auto* picker = new QDateEdit(dateGroup);
    picker->setCalendarPopup(true);
    SetControl(kDate, picker);
    dateLayout->addWidget(picker, 0, 0);
    layout->addWidget(dateGroup, 0, 0, 1, 3);

    auto* timeGroup = new QGroupBox(this);
    SetControl(kTextTime, timeGroup);
    auto* timeLayout = new QGridLayout(timeGroup);
    int column = 0;
    for (auto [caption, field] : {std::pair{kTextHours, kHour}, std::pair{kTextMinutes, kMinute},
                                  std::pair{kTextSeconds, kSecond}}) {
        auto* label = new QLabel(timeGroup);
        auto* edit = new QLineEdit(timeGroup);
        // The caption's "&" marks the key that reaches its field, as a
        // person reads it (underlined), never as a literal ampersand.
        label->setBuddy(edit);
        SetControl(static_cast<int>(caption), label);
        SetControl(field, edit);
        timeLayout->addWidget(label, 0, column);
        timeLayout->addWidget(edit, 1, column++);
    }
    layout->addWidget(timeGroup, 1, 0, 1, 3);
    auto* driftLabel = new QLabel(this);
    auto* drift = new QLineEdit(this);
    SetControl(static_cast<int>(kTextDrift), driftLabel);
    SetControl(kDrift, drift);
    layout->addWidget(driftLabel, 2, 0, 1, 2);
    layout->addWidget(drift, 2, 2);

    auto* ok = new QPushButton(this);
    auto* cancel = new QPushButton(this);
    auto* write = new QPushButton(this);
    auto* help = new QPushButton(this);
    // Enter ends the dialog through OnOK, never by pressing the write button.
    for (QPushButton* button : {ok, cancel, write, help})
        button->setAutoDefault(false);
    // Hidden but still registered, since OnInitDialog sets its text through kIdOk.
    ok->hide();
    SetControl(k52::ui::kIdOk, ok);
    SetControl(k52::ui::kIdCancel, cancel);
    SetControl(kWrite, write);
    SetControl(kHelpButton, help);
    layout->addWidget(write, 3, 0);
    layout->addWidget(cancel, 3, 1);
    layout->addWidget(help, 3, 2);

    for (int id : {kHour, kMinute, kSecond, kDrift}) {
        auto* edit = Item<QLineEdit>(id);
        // textEdited reports typing but not setText, so loading values into the fields does not
        // enable the write button.
        connect(edit, &QLineEdit::textEdited, this, [this] { OnTimeChanged(); });
        // Leaving a field runs the whole exchange, so a value out of range is noticed then and not
        // only on writing.
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            if (m_bReady)
                UpdateData(true);
        });
    }
    // Unlike textEdited, dateChanged also fires when code sets the date, hence the m_bReady test
    // in OnDateChanged.
    connect(picker, &QDateEdit::dateChanged, this, [this] { OnDateChanged(); });
}

void CIhmDlgReglageHorloge::SetClock(const ClockRecord& clock)
{
    // The whole record is kept because OnWrite sends back the bytes that have no field here.
    m_record = clock;
    m_nSecond = clock[kSecondByte];
    m_nMinute = clock[kMinuteByte];
    m_nHour = clock[kHourByte];
    m_nDay = clock[kDayByte];
    m_nMonth = clock[kMonthByte];
    m_nYear = clock[kYearByte] + kFirstYear;
    // The drift byte is signed: 0xFB is -5, not 251.
    m_nDrift = static_cast<std::int8_t>(clock[kDriftByte]);
}

void CIhmDlgReglageHorloge::SetMode(int format)
{
    // Any other value is ignored and the format already held stays.
    if (format >= 0 && format <= 2)
        m_nDateFormat = format;
}

void CIhmDlgReglageHorloge::SetPickerDate()
{
    // Each part is first brought into range on its own, so a record with month 0 and day 0 gives 1
    // January. Only then can the combination be tested as a date.
    if (m_nYear < kFirstYear || m_nYear > kLastYear)
        m_nYear = kFirstYear;
    if (m_nMonth < 1 || m_nMonth > 12)
        m_nMonth = 1;
    if (m_nDay < 1 || m_nDay > 31)
        m_nDay = 1;
    QDate date(m_nYear, m_nMonth, m_nDay);
    // A day past the month's end (31 April) is the month's last day.
    if (!date.isValid())
        date = QDate(m_nYear, m_nMonth, 1).addMonths(1).addDays(-1);
    // For 31 April 2024, 1 April plus one month less one day gives 30 April. m_nDay still holds 31
    // at this point; OnWrite takes the day from the picker instead.
    m_Date = date;
    Item<QDateEdit>(kDate)->setDate(date);
}

bool CIhmDlgReglageHorloge::OnInitDialog()
{
    setWindowTitle(LoadShellString(kTextTitle));
    using k52::ui::SetControlText;
    Item<QGroupBox>(kTextDate)->setTitle(LoadShellString(kTextDate));
    Item<QGroupBox>(kTextTime)->setTitle(LoadShellString(kTextTime));
    SetControlText(*this, kTextHours, LoadShellString(kTextHours));
    SetControlText(*this, kTextMinutes, LoadShellString(kTextMinutes));
    SetControlText(*this, kTextSeconds, LoadShellString(kTextSeconds));
    SetControlText(*this, kTextDrift, LoadShellString(kTextDrift));
    SetControlText(*this, k52::ui::kIdOk, LoadShellString(kTextOk));
    SetControlText(*this, k52::ui::kIdCancel, LoadShellString(kTextCancel));
    SetControlText(*this, kWrite, LoadShellString(kTextWrite));
    SetControlText(*this, kHelpButton, LoadShellString(kTextHelp));
    // The buttons share the row with the fields' columns: each keeps the
    // width of its text.
    for (int id : {int(k52::ui::kIdCancel), int(kWrite), int(kHelpButton)})
        if (auto* button = Item<QPushButton>(id)) {
            // Measured in the font and style it shows with, with the
            // style's margin on both sides of the text.
            button->ensurePolished();
            const QStyle* style = button->style();
            const int margins = 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
                                + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
            // Drops the markers that are not drawn, so they add no width: "&Write" becomes
            // "Write", and "A && B" becomes "A & B".
            const QString text = QString(button->text()).remove(QRegularExpression(QStringLiteral("&(?!&)")));
            button->setMinimumWidth(button->fontMetrics().horizontalAdvance(text) + margins);
        }
    auto* picker = Item<QDateEdit>(kDate);
    // The range comes first so that the date is set within it. SetPickerDate also fills m_Date,
    // which a loading exchange copies to the picker, so it must run before any such exchange.
    picker->setDateRange(QDate(kFirstYear, 1, 1), QDate(kLastYear, 12, 31));
    SetPickerDate();
    const bool result = CIhmDlgHelp::OnInitDialog();
    GetDlgItem(kWrite)->setEnabled(false);
    picker->setDisplayFormat(QString::fromLatin1(kDateFormats[m_nDateFormat]));
    // Comes last, so that date changes caused by the setup above do not count as the user's.
    m_bReady = 1;
    return result;
}

void CIhmDlgReglageHorloge::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    auto* picker = Item<QDateEdit>(kDate);
    // The date is moved ahead of the number fields, so it is already stored when one of their
    // range checks fails.
    if (exchange.IsSaving())
        m_Date = picker->date();
    else
        picker->setDate(m_Date);
    using k52::ui::DDV_MinMaxInt;
    using k52::ui::DDX_Text;
    DDX_Text(exchange, kHour, m_nHour);
    DDV_MinMaxInt(exchange, m_nHour, 0, 23);
    DDX_Text(exchange, kMinute, m_nMinute);
    DDV_MinMaxInt(exchange, m_nMinute, 0, 59);
    DDX_Text(exchange, kSecond, m_nSecond);
    DDV_MinMaxInt(exchange, m_nSecond, 0, 59);
    DDX_Text(exchange, kDrift, m_nDrift);
    DDV_MinMaxInt(exchange, m_nDrift, -kMaxDrift, kMaxDrift);
}

void CIhmDlgReglageHorloge::OnTimeChanged()
{
    if (m_bReady)
        GetDlgItem(kWrite)->setEnabled(true);
}

void CIhmDlgReglageHorloge::OnDateChanged()
{
    if (!m_bReady)
        return;
    // The result is not needed here: m_Date is up to date even if a time field holds a value out
    // of range.
    UpdateData(true);
    m_nYear = m_Date.year();
    m_nMonth = m_Date.month();
    m_nDay = m_Date.day();
    GetDlgItem(kWrite)->setEnabled(true);
}

bool CIhmDlgReglageHorloge::OnCommand(int id)
{
    if (id == kWrite) {
        OnWrite();
        return true;
    }
    return CIhmDlgHelp::OnCommand(id);
}

void CIhmDlgReglageHorloge::OnWrite()
{
    // Past this test the time and drift are within their ranges, and the picker limits the year,
    // so the narrowing casts below lose nothing.
    if (!UpdateData(true))
        return;
    const QDate date = Item<QDateEdit>(kDate)->date();
    m_nYear = date.year();
    m_nMonth = date.month();
    m_nDay = date.day();
    // The record read keeps its summer-time bytes: the controller gets back
    // what it holds rather than whatever the buffer held.
    ClockRecord clock = m_record;
    clock[kSecondByte] = static_cast<std::uint8_t>(m_nSecond);
    clock[kMinuteByte] = static_cast<std::uint8_t>(m_nMinute);
    clock[kHourByte] = static_cast<std::uint8_t>(m_nHour);
    // Qt counts Monday as 1 to Sunday as 7; the record gets 0 to 6.
    clock[kWeekDayByte] = static_cast<std::uint8_t>(date.dayOfWeek() - 1);
    clock[kDayByte] = static_cast<std::uint8_t>(m_nDay);
    clock[kMonthByte] = static_cast<std::uint8_t>(m_nMonth);
    clock[kYearByte] = static_cast<std::uint8_t>(m_nYear - kFirstYear);
    // The reverse of SetClock: -5 is stored as 0xFB.
    clock[kDriftByte] = static_cast<std::uint8_t>(static_cast<std::int8_t>(m_nDrift));
    // Setting the picker can fire dateChanged; with m_bReady at 0 OnDateChanged ignores it.
    m_bReady = 0;
    SetPickerDate();
    m_bReady = 1;
    // The drift order goes out only if the time order succeeded. The button is disabled only after
    // both, so a failed write can be repeated, and the repeat sends both orders again.
    if (m_orders.WriteHeure(m_nDestinataire, clock) && m_orders.WriteHeureDerive(m_nDestinataire, clock))
        GetDlgItem(kWrite)->setEnabled(false);
}

void CIhmDlgReglageHorloge::keyPressEvent(QKeyEvent* event)
{
    // Both Enter keys are handled here and not passed on to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    CIhmDlgHelp::keyPressEvent(event);
}

int RunClockDialog(int destination, IClockOrders& orders, const ClockRecord& clock, int dateFormat)
{
    CIhmDlgReglageHorloge dialog(destination, orders, GetAppMainWnd());
    dialog.SetClock(clock);
    dialog.SetMode(dateFormat);
    // The result tells how the dialog ended, not whether a time was written.
    return dialog.DoModal();
}
