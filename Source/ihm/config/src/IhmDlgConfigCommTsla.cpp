/*
 * Edits one TslaSettings record on a communication page. Values travel in two steps, from the
 * record's fixed fields to the page's members and from there to the widgets, and return the same
 * way when the page is validated. The constructor starts the record with the shared GPRS defaults,
 * and SetRecord replaces them. SetDevice has to run before OnInitPage, which fills the URL list
 * from what it fetched.
 */
#include "config/IhmDlgConfigCommTsla.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "app/BaseRessources.h"
#include "config/IhmDlgConfigCommGprs.h"
#include "dev/DevVexa.h"
#include "platform/ui/DataExchange.h"

CIhmDlgConfigCommTsla::CIhmDlgConfigCommTsla(QWidget* parent) : CIhmDlgConfigCommPageBase(kTemplate, parent)
{
    m_title = QStringLiteral("tessila");
    const GprsPageDefaults defaults = ReadGprsPageDefaults();
    SetFieldText(m_record.pin, defaults.pin);
    SetFieldText(m_record.apn, defaults.apn);
    // The port is the one text field whose default is fixed here, as ReadGprsPageDefaults serves
    // only the other four.
    SetFieldText(m_record.comPort, QStringLiteral("COM1"));
    SetFieldText(m_record.login, defaults.login);
    SetFieldText(m_record.password, defaults.password);
    RecordToControls();
}

void CIhmDlgConfigCommTsla::SetRecord(const TslaSettings& record)
{
    m_record = record;
    RecordToControls();
    Exchange(false);
}

void CIhmDlgConfigCommTsla::SetDevice(const CDevVexa* controller)
{
    // A null controller leaves m_urls as it was.
    if (controller)
        controller->GetGprsUrls(m_urls);
}

void CIhmDlgConfigCommTsla::RecordToControls()
{
    m_pin = FieldText(m_record.pin);
    m_apn = FieldText(m_record.apn);
    m_urlIndex = m_record.urlIndex;
    m_comPort = FieldText(m_record.comPort);
    m_login = FieldText(m_record.login);
    m_password = FieldText(m_record.password);
}

void CIhmDlgConfigCommTsla::ControlsToRecord()
{
    SetFieldText(m_record.pin, m_pin);
    SetFieldText(m_record.apn, m_apn);
    // A negative index, as from a list with no selection, is stored as 0; cast directly to a byte,
    // -1 would become 255.
    m_record.urlIndex = static_cast<std::uint8_t>(std::max(m_urlIndex, 0));
    SetFieldText(m_record.comPort, m_comPort);
    SetFieldText(m_record.login, m_login);
    SetFieldText(m_record.password, m_password);
}

void CIhmDlgConfigCommTsla::CreateControls()
{
    auto* form = new QFormLayout(this);
    const auto edit = [&](int id, std::uint32_t label, int length) { return AddEdit(*form, id, label, length); };
    AcceptDigitsOnly(*edit(kPin, 41884, CIhmDlgConfigCommGprs::kPinDigits));
    edit(kApn, 41885, 15);
    auto* url = new QComboBox(this);
    SetControl(kUrl, url);
    form->addRow(new QLabel(LoadShellString(41886), this), url);
    edit(kComPort, 41887, 4);
    edit(kLogin, 41888, 16);
    edit(kPassword, 41889, 16)->setEchoMode(QLineEdit::Password);
}

void CIhmDlgConfigCommTsla::OnInitPage()
{
    auto* url = Item<QComboBox>(kUrl);
    for (const auto& [index, text] : m_urls)
        url->addItem(text);
}

void CIhmDlgConfigCommTsla::DoDataExchange(k52::ui::DataExchange& exchange)
{
    using namespace k52::ui;
    DDX_Text(exchange, kPin, m_pin);
    DDX_Text(exchange, kApn, m_apn);
    DDX_ListIndex(exchange, kUrl, m_urlIndex);
    DDX_Text(exchange, kComPort, m_comPort);
    DDX_Text(exchange, kLogin, m_login);
    DDX_Text(exchange, kPassword, m_password);
}

int CIhmDlgConfigCommTsla::ValidatePage()
{
    // Before the window exists the members still hold the record's values, so there is nothing to
    // read or refuse and they are simply written back.
    if (IsWindowCreated()) {
        if (!Exchange(true))
            return 0;
        // The PIN must have exactly kPinDigits characters, so an empty one is refused too. The
        // test comes before ControlsToRecord, which keeps a refused entry out of the record and
        // lets RevertPage restore the old values.
        if (m_pin.size() != CIhmDlgConfigCommGprs::kPinDigits) {
            RefuseControl(kPin, PinRefusalText());
            return 0;
        }
    }
    ControlsToRecord();
    return 1;
}

void CIhmDlgConfigCommTsla::RevertPage()
{
    RecordToControls();
    Exchange(false);
}
