/*
 * Edits the MODBUS TCP/IP part of the Ethernet settings. One structure, m_settings, holds both the
 * stored and the edited values: LoadSettings fills it from the communication area of the target
 * header, DoDataExchange moves it to and from the controls, and StoreSettings writes it back. An
 * Exchange(true), even one made by a click in OnCommand, therefore changes what StoreSettings will
 * write. ApplyRules looks at m_settings and not at the controls, so it has to follow an exchange.
 */
#include "config/IhmDlgConfigCommModbusIp.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include "app/BaseRessources.h"
#include "config/CommSettingsRecords.h"
#include "controls/IhmCtrlEdit.h"
#include "controls/IhmSpinButton.h"
#include "doc/DocCommands.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/IpAddressEdit.h"

namespace {

// Loading and storing pass the same part number, so that both work on the same portion of the
// communication area.
constexpr int kModbusPart = 1;
constexpr std::uint32_t kTextClientsRemoved = 10031;
constexpr std::uint32_t kTextContinue = 38021;

}  // namespace

CIhmDlgConfigCommModbusIp::CIhmDlgConfigCommModbusIp(QWidget* parent) : CIhmDlgConfigCommPageBase(kTemplate, parent)
{
    m_title = QStringLiteral("MODBUS TCP/IP");
}

void CIhmDlgConfigCommModbusIp::LoadSettings(CommPageContext& source)
{
    if (!source.target)
        return;
    EthernetSettingsFromProg(m_settings, source.target->header.data() + kCommArea, kModbusPart);
    m_hasClientBlocks = source.target->hasModbusIpBlocks;
    Exchange(false);
}

void CIhmDlgConfigCommModbusIp::StoreSettings(CommPageContext& target)
{
    if (!target.target)
        return;
    // An exchange reads the address control even while its box is unticked, so the address is
    // cleared here before it goes to the header.
    if (m_settings.peerAddressSet == 0)
        m_settings.peerAddress = 0;
    EthernetSettingsToProg(target.target->header.data() + kCommArea, m_settings, kModbusPart);
}

void CIhmDlgConfigCommModbusIp::CreateControls()
{
    auto* grid = new QGridLayout(this);
    // Both radio buttons have the page as parent, which is what makes them exclude each other.
    auto* server = new QRadioButton(LoadShellString(10009), this);
    SetControl(kServer, server);
    grid->addWidget(server, 0, 0, 1, 4);
    auto* both = new QRadioButton(QStringLiteral("%1/%2").arg(LoadShellString(10004), LoadShellString(10009)), this);
    SetControl(kClientServer, both);
    grid->addWidget(both, 1, 0, 1, 4);
    auto* clock = new QCheckBox(LoadShellString(10005), this);
    SetControl(kClock, clock);
    grid->addWidget(clock, 2, 0, 1, 4);
    auto* timeoutLabel = new QLabel(LoadShellString(41624), this);
    SetControl(kTimeoutLabel, timeoutLabel);
    grid->addWidget(timeoutLabel, 3, 0);
    auto* timeout = new CIhmCtrlEdit(this);
    timeout->SetValueType(static_cast<int>(EditValueType::Unsigned16));
    timeout->SetMinimum(kMinTimeout);
    timeout->SetMaximum(kMaxTimeout);
    SetControl(kTimeout, timeout);
    grid->addWidget(timeout, 3, 1);
    auto* spin = new CIhmSpinButton(this);
    SetControl(kTimeoutSpin, spin);
    grid->addWidget(spin, 3, 2);
    // The unit's text carries a mnemonic mark that a label does not show.
    auto* unit = new QLabel(QStringLiteral("x10 ") + LoadShellString(36043).remove(QLatin1Char('&')), this);
    SetControl(kTimeoutUnit, unit);
    grid->addWidget(unit, 3, 3);
    auto* reservedUsed = new QCheckBox(LoadShellString(41625), this);
    SetControl(kReservedUsed, reservedUsed);
    grid->addWidget(reservedUsed, 4, 0);
    auto* reserved = new k52::ui::IpAddressEdit(this);
    SetControl(kReserved, reserved);
    grid->addWidget(reserved, 4, 1, 1, 3);
    grid->setRowStretch(5, 1);
}

void CIhmDlgConfigCommModbusIp::OnInitPage()
{
    SetupSpinButton(this, kTimeoutSpin, kTimeout, 0, kMinTimeout, kMaxTimeout, 0);
    for (int id : {kTimeoutLabel, kTimeout, kTimeoutSpin, kTimeoutUnit})
        GetDlgItem(id)->setEnabled(true);
    Exchange(false);
    ApplyRules();
}

void CIhmDlgConfigCommModbusIp::DoDataExchange(k52::ui::DataExchange& exchange)
{
    using namespace k52::ui;
    // The exchange functions work on int, so the settings pass through locals. When showing, the
    // locals feed the controls; only a save copies them back into m_settings.
    int mode = m_settings.clientMode != 0 ? 1 : 0;
    DDX_Radio(exchange, {kServer, kClientServer}, mode);
    int clock = m_settings.clockRef != 0 ? 1 : 0;
    DDX_Check(exchange, kClock, clock);
    int timeout = m_settings.timeout;
    DDX_Text(exchange, kTimeout, timeout);
    int reservedUsed = m_settings.peerAddressSet != 0 ? 1 : 0;
    DDX_Check(exchange, kReservedUsed, reservedUsed);
    auto* reserved = Item<IpAddressEdit>(kReserved);
    if (exchange.IsSaving()) {
        m_settings.clientMode = static_cast<std::uint32_t>(mode);
        // The mode byte runs opposite to clientMode: server alone gives clientMode 0 and mode byte
        // 1, client/server gives 1 and 0.
        m_settings.modeByte = mode == 0 ? 1 : 0;
        m_settings.clockRef = static_cast<std::uint32_t>(clock);
        // Protects the narrowing to 16 bits: 70000 becomes 65535 instead of wrapping round to
        // 4464.
        m_settings.timeout = static_cast<std::uint16_t>(std::clamp(timeout, 0, 0xFFFF));
        m_settings.peerAddressSet = static_cast<std::uint32_t>(reservedUsed);
        m_settings.peerAddress = reserved->GetAddress();
    } else {
        reserved->SetAddress(m_settings.peerAddress);
        Item<CIhmSpinButton>(kTimeoutSpin)->SetPos(timeout);
    }
}

void CIhmDlgConfigCommModbusIp::ApplyRules()
{
    // Disabling the clock box does not untick it, so clockRef keeps its value in server mode and
    // is still stored.
    GetDlgItem(kClock)->setEnabled(m_settings.clientMode != 0);
    GetDlgItem(kReserved)->setEnabled(m_settings.peerAddressSet != 0);
}

bool CIhmDlgConfigCommModbusIp::OnCommand(int id)
{
    if (id == kServer || id == kClientServer || id == kReservedUsed) {
        Exchange(true);
        // Unticking the box drops the address and refreshes the control at once, so ticking it
        // again starts from address 0.
        if (id == kReservedUsed && m_settings.peerAddressSet == 0) {
            m_settings.peerAddress = 0;
            Exchange(false);
        }
        ApplyRules();
        return true;
    }
    return CIhmDlgConfigCommPageBase::OnCommand(id);
}

int CIhmDlgConfigCommModbusIp::ValidatePage()
{
    if (!Exchange(true))
        return 0;
    // Server mode on a target with client blocks needs the user's consent. The mode tested is the
    // one just read from the radio buttons, so the exchange has to come first.
    if (m_hasClientBlocks && m_settings.clientMode == 0) {
        const QString question =
            QStringLiteral("%1\n%2").arg(LoadShellString(kTextClientsRemoved), LoadShellString(kTextContinue));
        if (k52::platform::AppMessageBox(question, k52::platform::kMbOkCancel | k52::platform::kMbIconQuestion) !=
            k52::platform::kAnswerOk)
            return 0;
    }
    return 1;
}
