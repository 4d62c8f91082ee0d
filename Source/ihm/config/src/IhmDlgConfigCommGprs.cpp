/*
 * Property page for a PIN, an SMS server number, an APN, a login and a password. Values pass
 * through three stages: the settings table, m_record, and the string members that DoDataExchange
 * ties to the edits. LoadSettings runs that path towards the screen. ValidatePage brings the edits
 * back into m_record, and StoreSettings writes m_record alone, so text that has not been validated
 * stays out of the table.
 */
#include "config/IhmDlgConfigCommGprs.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "app/BaseRessources.h"
#include "doc/DocCommands.h"
#include "platform/ui/DataExchange.h"
#include "shell/FormatMessageText.h"

namespace {

constexpr std::uint32_t kTextPinLength = 41893;

}  // namespace

// isDigit also accepts digits of other scripts, so the code point limit keeps the ASCII ones only.
// A plus counts only as the very first character of the input: "+33 6-12" gives "+33612", while "
// +33" gives "33".
QString FilterPhoneNumber(const QString& text)
{
    QString kept;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128)
            kept.append(c);
        else if (c == QLatin1Char('+') && i == 0)
            kept.append(c);
    }
    return kept;
}

void FilterEditText(QLineEdit& edit, const std::function<QString(const QString&)>& filter, bool& guard)
{
    if (guard)
        return;
    const QString text = edit.text();
    if (text.isEmpty())
        return;
    const QString kept = filter(text);
    if (kept == text)
        return;
    // setText moves the caret to the end, so its new place is worked out from the old one. With
    // "12a3" and the caret at 3, one character before it is dropped, and the caret ends at 2 in
    // "123".
    const int caret = edit.cursorPosition();
    // Characters removed before the caret move it back by one each.
    int removedBefore = 0;
    for (int i = 0, k = 0; i < caret && i < text.size(); ++i) {
        if (k < kept.size() && kept[k] == text[i])
            ++k;
        else
            ++removedBefore;
    }
    // setText emits textChanged, which the page connects back to this function; the guard makes
    // that nested call return at once.
    guard = true;
    edit.setText(kept);
    edit.setCursorPosition(std::max(0, caret - removedBefore));
    guard = false;
}

QString PinRefusalText()
{
    return FormatMessageText(LoadShellString(kTextPinLength), {4LL});
}

CIhmDlgConfigCommGprs::CIhmDlgConfigCommGprs(QWidget* parent) : CIhmDlgConfigCommPageBase(kTemplate, parent)
{
    m_title = QStringLiteral("GSM/GPRS");
    const GprsPageDefaults defaults = ReadGprsPageDefaults();
    SetFieldText(m_record.pin, defaults.pin);
    SetFieldText(m_record.smsServer, defaults.smsServer);
    SetFieldText(m_record.apn, defaults.apn);
    SetFieldText(m_record.login, defaults.login);
    SetFieldText(m_record.password, defaults.password);
    RecordToControls();
}

void CIhmDlgConfigCommGprs::RecordToControls()
{
    m_pin = FieldText(m_record.pin);
    m_smsServer = FieldText(m_record.smsServer);
    m_apn = FieldText(m_record.apn);
    m_login = FieldText(m_record.login);
    m_password = FieldText(m_record.password);
}

void CIhmDlgConfigCommGprs::ControlsToRecord()
{
    SetFieldText(m_record.pin, m_pin);
    SetFieldText(m_record.smsServer, m_smsServer);
    SetFieldText(m_record.apn, m_apn);
    SetFieldText(m_record.login, m_login);
    SetFieldText(m_record.password, m_password);
}

void CIhmDlgConfigCommGprs::LoadSettings(CommPageContext& source)
{
    if (!source.target)
        return;
    m_record = GprsSettingsFromTable(source.target->header.data());
    RecordToControls();
    Exchange(false);
}

void CIhmDlgConfigCommGprs::StoreSettings(CommPageContext& target)
{
    if (target.target)
        GprsSettingsToTable(target.target->header.data(), m_record);
}

void CIhmDlgConfigCommGprs::CreateControls()
{
    auto* form = new QFormLayout(this);
    const auto edit = [&](int id, std::uint32_t label, int length) { return AddEdit(*form, id, label, length); };
    AcceptDigitsOnly(*edit(kPin, 41884, kPinDigits));
    QLineEdit* sms = edit(kSmsServer, 41979, 15);
    connect(sms, &QLineEdit::textChanged, this, [this, sms] { FilterEditText(*sms, FilterPhoneNumber, m_filtering); });
    edit(kApn, 41885, 25);
    edit(kLogin, 41888, 16);
    edit(kPassword, 41889, 16)->setEchoMode(QLineEdit::Password);
}

void CIhmDlgConfigCommGprs::DoDataExchange(k52::ui::DataExchange& exchange)
{
    using namespace k52::ui;
    DDX_Text(exchange, kPin, m_pin);
    DDX_Text(exchange, kSmsServer, m_smsServer);
    DDX_Text(exchange, kApn, m_apn);
    DDX_Text(exchange, kLogin, m_login);
    DDX_Text(exchange, kPassword, m_password);
}

int CIhmDlgConfigCommGprs::ValidatePage()
{
    if (IsWindowCreated()) {
        if (!Exchange(true))
            return 0;
        // An empty PIN is accepted. One of another length is refused before ControlsToRecord runs,
        // so m_record keeps its last accepted values and RevertPage can bring them back.
        if (!m_pin.isEmpty() && m_pin.size() != kPinDigits) {
            RefuseControl(kPin, PinRefusalText());
            return 0;
        }
    }
    ControlsToRecord();
    return 1;
}

void CIhmDlgConfigCommGprs::RevertPage()
{
    RecordToControls();
    Exchange(false);
}
