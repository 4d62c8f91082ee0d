/*
 * Shows the Ethernet settings of a controller on a page that cannot save. On first activation it
 * reads the configuration, builds the same controls as the Ethernet configuration dialog, locks
 * them and copies the settings in. The reading goes through two replaceable functions in m_reader.
 */
#include "dialogs/IhmDiagnostiqueTCPIPPage.h"

#include <QGroupBox>
#include <QLineEdit>

#include "dialogs/IhmDlgConfigDeviceEthernet.h"
#include "platform/ui/DataExchange.h"

namespace {

using Controls = CIhmDlgConfigDeviceEthernet;

// Puts the first byte on top: 192, 168, 1, 10 gives 0xC0A8010A.
std::uint32_t AddressAt(const std::uint8_t* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

}  // namespace

CIhmDiagnostiqueTCPIPPage::CIhmDiagnostiqueTCPIPPage(QWidget* parent)
    : CIhmCtrlColorPropertyPage(kTemplate, 0, parent),
      m_reader{[](EthernetSettings& settings) { return ReadEthernetConfig(settings); },
               [](std::uint8_t* destination) { return ReadTcpIpDiagnostic(destination); }}
{
}

void CIhmDiagnostiqueTCPIPPage::ReadController()
{
    // Reads into a copy, so a failed read leaves m_settings as it was.
    EthernetSettings read = DiagnosticPageDefaults();
    if (!m_reader.readConfig || !m_reader.readConfig(read))
        return;
    m_settings = read;
    // In mode 0 the configured addresses are replaced by those of the diagnostic: address at byte
    // 0, mask at 4, gateway at 8. If that second read fails, the configured ones stay.
    if (m_settings.addressMode != 0 || !m_reader.readDiagnostic)
        return;
    std::uint8_t status[kTcpIpDiagnosticBytes] = {};
    if (!m_reader.readDiagnostic(status))
        return;
    m_settings.ipAddress = AddressAt(status);
    m_settings.subnetMask = AddressAt(status + 4);
    m_settings.gateway = AddressAt(status + 8);
}

bool CIhmDiagnostiqueTCPIPPage::OnSetActive()
{
    if (m_created)
        return true;
    m_created = true;
    ReadController();
    CreateEthernetSettingsControls(*this, *this);
    for (int id : {Controls::kLabel, Controls::kTimeout})
        Item<QLineEdit>(id)->setReadOnly(true);
    for (int id : {Controls::kClockRef, Controls::kDynamic, Controls::kStatic, Controls::kIp, Controls::kMask,
                   Controls::kGateway, Controls::kReserved, Controls::kReservedUsed})
        GetDlgItem(id)->setEnabled(false);
    GetDlgItem(Controls::kTimeoutSpin)->hide();
    // The frame goes; the radios and addresses it holds stay.
    auto* group = Item<QGroupBox>(Controls::kAddressGroup);
    group->setTitle(QString());
    group->setFlat(true);
    // These fields were just disabled with the others; mode 1 alone enables the three addresses
    // again.
    GetDlgItem(Controls::kIp)->setEnabled(m_settings.addressMode == 1);
    GetDlgItem(Controls::kMask)->setEnabled(m_settings.addressMode == 1);
    GetDlgItem(Controls::kGateway)->setEnabled(m_settings.addressMode == 1);
    GetDlgItem(Controls::kReserved)->setEnabled(m_settings.peerAddressSet != 0);
    UpdateData(false);
    return true;
}

void CIhmDiagnostiqueTCPIPPage::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (exchange.IsSaving())
        return;  // read-only
    ExchangeEthernetSettings(exchange, *this, m_settings);
}

// Returns null for any class name but the one of this page.
CIhmCtrlColorPropertyPage* CreateDiagnosticPage(const QString& className, QWidget* parent)
{
    if (className == QLatin1String(CIhmDiagnostiqueTCPIPPage::kClassName))
        return new CIhmDiagnostiqueTCPIPPage(parent);
    return nullptr;
}
