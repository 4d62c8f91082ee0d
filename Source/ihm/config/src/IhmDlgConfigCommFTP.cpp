/*
 * Edits the FTP settings of a project's image: host, login, password, port, transfer mode and, on
 * some controllers, security. Values exist in three states: m_loaded is what the image gave, the
 * members behind the controls are what is being edited, and m_validated is the last accepted set.
 * ValidatePage copies the edited values to m_validated, RevertPage shows m_validated again, and
 * StoreSettings writes it only if it differs from m_loaded.
 */
#include "config/IhmDlgConfigCommFTP.h"

#include <cstring>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "base/ProgCarteFille.h"
#include "config/IhmDlgConfigCommSMTP.h"
#include "dev/DevVexa.h"
#include "doc/IhmProjetDoc.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr std::size_t kHostUnsetLimit = 126;
constexpr std::size_t kLoginUnsetLimit = 28;
constexpr std::size_t kTimeoutUnsetLimit = 3;

}  // namespace

// Reads leading decimal digits and stops at the first other byte or at size, so no terminator is
// needed: "2121" followed by a zero byte gives 2121, and "80x" gives 80. A field with no leading
// digit gives kDefaultPort, while "0" gives 0.
int ParseFtpPort(const std::uint8_t* field, std::size_t size)
{
    int port = 0;
    std::size_t digits = 0;
    while (digits < size && field[digits] >= '0' && field[digits] <= '9')
        port = port * 10 + (field[digits++] - '0');
    return digits == 0 ? CIhmDlgConfigCommFTP::kDefaultPort : port;
}

CIhmDlgConfigCommFTP::CIhmDlgConfigCommFTP(QWidget* parent) : CIhmDlgConfigCommPageBase(kTemplate, parent)
{
    m_title = LoadShellString(35210);
    // Starting equal means StoreSettings writes nothing if no settings were loaded and none were
    // edited.
    m_loaded = m_validated = Current();
}

CIhmDlgConfigCommFTP::Values CIhmDlgConfigCommFTP::Current() const
{
    // Security counts as 0 while its box is hidden, so an unseen choice cannot make two sets of
    // values differ.
    return {m_host, m_login, m_password, m_timeout, m_mode, m_port, m_showSecurity ? m_security : 0};
}

void CIhmDlgConfigCommFTP::Show(const Values& values)
{
    m_host = values.host;
    m_login = values.login;
    m_password = values.password;
    m_timeout = values.timeout;
    m_mode = values.mode;
    m_port = values.port;
    m_security = values.security;
    Exchange(false);
}

void CIhmDlgConfigCommFTP::LoadSettings(CommPageContext& source)
{
    CProgCarteFille* image = source.document ? source.document->GetCarteFille() : nullptr;
    if (!image)
        return;
    const CDevVexa* controller = source.document->GetController();
    m_showSecurity = controller && controller->IsGprsVariant();
    FtpSettings block{};
    image->GetFtpSettings(block);
    Values values;
    values.host = ImageFieldText(block.Host, sizeof block.Host, kHostUnsetLimit);
    values.login = ImageFieldText(block.Login, sizeof block.Login, kLoginUnsetLimit);
    values.password = ImageFieldText(block.Password, sizeof block.Password, kLoginUnsetLimit);
    values.timeout = ImageFieldText(block.Timeout, sizeof block.Timeout, kTimeoutUnsetLimit);
    values.mode = block.Mode == 1 ? 1 : 0;
    values.port = ParseFtpPort(block.Port, sizeof block.Port);
    values.security = m_showSecurity && block.Ssl == 1 ? 1 : 0;
    // Both baselines take the normalised values, not the raw block: a Mode of 7 loads as 0 and
    // does not later look like a change by the user.
    m_loaded = m_validated = values;
    Show(values);
}

void CIhmDlgConfigCommFTP::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const auto edit = [&](int id, std::uint32_t label, int length) { return AddEdit(*form, id, label, length); };
    edit(kHost, 35211, 128);
    edit(kLogin, 35225, 30);
    edit(kPassword, 41635, 30)->setEchoMode(QLineEdit::Password);
    QLineEdit* port = edit(kPort, 35214, 5);
    AcceptDigitsOnly(*port);
    // The digit filter limits the characters, not the value, so the number is checked on each text
    // change, pasted text included.
    connect(port, &QLineEdit::textChanged, this, [this] { ClampPort(); });
    auto* timeoutLabel = new QLabel(LoadShellString(41624), this);
    SetControl(kTimeoutLabel, timeoutLabel);
    auto* timeout = new QLineEdit(this);
    timeout->setMaxLength(5);
    SetControl(kTimeout, timeout);
    form->addRow(timeoutLabel, timeout);
    layout->addLayout(form);
    const auto group = [&](std::uint32_t caption, std::initializer_list<std::pair<int, std::uint32_t>> radios) {
        auto* box = new QGroupBox(LoadShellString(caption), this);
        auto* row = new QHBoxLayout(box);
        for (auto [id, text] : radios) {
            // Radio buttons exclude each other among the children of one parent; having the box as
            // parent keeps the mode and security choices apart.
            auto* radio = new QRadioButton(LoadShellString(text), box);
            SetControl(id, radio);
            row->addWidget(radio);
        }
        layout->addWidget(box);
        return box;
    };
    group(35224, {{kActive, 35212}, {kPassive, 35213}});
    // The box itself is registered under kSecurityLabel, so OnInitPage can hide the caption and
    // both radios in one step.
    SetControl(kSecurityLabel, group(35215, {{kNoSecurity, 34270}, {kSsl, 35216}}));
    layout->addStretch();
}

void CIhmDlgConfigCommFTP::OnInitPage()
{
    // The time-out is carried, not edited.
    GetDlgItem(kTimeoutLabel)->hide();
    GetDlgItem(kTimeout)->hide();
    GetDlgItem(kSecurityLabel)->setVisible(m_showSecurity);
}

void CIhmDlgConfigCommFTP::DoDataExchange(k52::ui::DataExchange& exchange)
{
    using namespace k52::ui;
    DDX_Text(exchange, kHost, m_host);
    DDX_Text(exchange, kLogin, m_login);
    DDX_Text(exchange, kPassword, m_password);
    DDX_Text(exchange, kTimeout, m_timeout);
    DDX_Radio(exchange, {kActive, kPassive}, m_mode);
    DDX_Radio(exchange, {kNoSecurity, kSsl}, m_security);
    if (exchange.IsSaving()) {
        bool ok = false;
        // Empty or unreadable text is saved as port 0.
        const qlonglong port = ControlText(*this, kPort).toLongLong(&ok);
        m_port = ok ? static_cast<int>(std::clamp<qlonglong>(port, 0, kMaxPort)) : 0;
    } else {
        // Changing the text fires textChanged; the flag keeps ClampPort from acting on a value the
        // page itself writes.
        m_clamping = true;
        SetControlText(*this, kPort, QString::number(m_port));
        m_clamping = false;
    }
}

void CIhmDlgConfigCommFTP::ClampPort()
{
    if (m_clamping)
        return;
    auto* edit = Item<QLineEdit>(kPort);
    bool ok = false;
    if (edit->text().toLongLong(&ok) > kMaxPort && ok) {
        // The setText call fires textChanged again, and the flag makes that nested call return at
        // once. The cursor then goes behind the last digit, with nothing selected, so typing can
        // go on.
        m_clamping = true;
        edit->setText(QString::number(kMaxPort));
        edit->end(false);
        m_clamping = false;
    }
}

int CIhmDlgConfigCommFTP::ValidatePage()
{
    if (!Exchange(true))
        return 0;
    m_validated = Current();
    return 1;
}

void CIhmDlgConfigCommFTP::RevertPage()
{
    Show(m_validated);
}

void CIhmDlgConfigCommFTP::StoreSettings(CommPageContext& target)
{
    CProgCarteFille* image = target.document ? target.document->GetCarteFille() : nullptr;
    // Fields the image never had show empty: unless the user changed one,
    // the block stays as the image holds it.
    if (!image || m_validated == m_loaded)
        return;
    // Starting from the image's own block keeps whatever it holds beyond the fields set below.
    FtpSettings block{};
    image->GetFtpSettings(block);
    SetImageFieldText(block.Host, sizeof block.Host, m_validated.host);
    SetImageFieldText(block.Login, sizeof block.Login, m_validated.login);
    SetImageFieldText(block.Password, sizeof block.Password, m_validated.password);
    SetImageFieldText(block.Timeout, sizeof block.Timeout, m_validated.timeout);
    block.Mode = static_cast<std::uint8_t>(m_validated.mode);
    // The port is stored as decimal text, the form ParseFtpPort reads back: the number 2121
    // becomes the digits "2121".
    SetImageFieldText(block.Port, sizeof block.Port, QString::asprintf("%d", m_validated.port));
    block.Ssl = static_cast<std::uint8_t>(m_validated.security);
    if (image->CompareFtpSettings(block))
        image->SetFtpSettings(block);
}
