/*
 * Edits a controller's Ethernet settings: whether to load them, dynamic or static addressing, and
 * the address, mask and gateway. LoadSettings unpacks them from the target's header into
 * m_settings, the controls save into that copy, and StoreSettings packs it back at the same place.
 * The check box and the radios also decide which controls are enabled, so a click saves the
 * controls first and then applies the enabling rules, which read m_settings.
 */
#include "config/IhmDlgConfigCommEthernet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "config/CommSettingsRecords.h"
#include "doc/DocCommands.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/IpAddressEdit.h"

namespace {

constexpr int kAddressPart = 0;
constexpr std::uint32_t kTextInvalidIp = 37698;

}  // namespace

bool IsUnusableOwnAddress(std::uint32_t address)
{
    return address == 0 || address == 0xFFFFFFFFu;
}

QString InvalidAddressText()
{
    return LoadShellString(kTextInvalidIp);
}

CIhmDlgConfigCommEthernet::CIhmDlgConfigCommEthernet(QWidget* parent) : CIhmDlgConfigCommPageBase(kTemplate, parent)
{
    m_title = QStringLiteral("ETHERNET");
}

void CIhmDlgConfigCommEthernet::LoadSettings(CommPageContext& source)
{
    if (!source.target)
        return;
    // The offset and the address part must stay the same as in StoreSettings, or settings would be
    // read from one place and written to another.
    EthernetSettingsFromProg(m_settings, source.target->header.data() + kCommArea, kAddressPart);
    Exchange(false);
}

void CIhmDlgConfigCommEthernet::StoreSettings(CommPageContext& target)
{
    if (target.target)
        EthernetSettingsToProg(target.target->header.data() + kCommArea, m_settings, kAddressPart);
}

void CIhmDlgConfigCommEthernet::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* load = new QCheckBox(LoadShellString(10022), this);
    SetControl(kLoad, load);
    layout->addWidget(load);
    auto* group = new QLabel(LoadShellString(41626), this);
    SetControl(kGroup, group);
    layout->addWidget(group);
    auto* form = new QFormLayout;
    for (auto [id, text] : {std::pair{kDynamic, 41622u}, std::pair{kStatic, 41623u}}) {
        auto* radio = new QRadioButton(LoadShellString(text), this);
        SetControl(id, radio);
        form->addRow(radio);
    }
    for (auto [id, text] : {std::pair{kIp, 41626u}, std::pair{kMask, 41621u}, std::pair{kGateway, 41620u}}) {
        auto* address = new k52::ui::IpAddressEdit(this);
        SetControl(id, address);
        form->addRow(new QLabel(LoadShellString(text), this), address);
    }
    layout->addLayout(form);
    auto* note = new QLabel(LoadShellString(41629), this);
    note->setWordWrap(true);
    SetControl(kNote, note);
    layout->addWidget(note);
    layout->addStretch();
}

void CIhmDlgConfigCommEthernet::OnInitPage()
{
    // Trailing spaces are cut from the copy in m_settings, so "AB  " becomes "AB"; a name made of
    // spaces ends up empty, which also ends the loop.
    while (m_settings.name.endsWith(QLatin1Char(' ')))
        m_settings.name.chop(1);
    Exchange(false);
    ApplyLoadRule();
}

void CIhmDlgConfigCommEthernet::DoDataExchange(k52::ui::DataExchange& exchange)
{
    using namespace k52::ui;
    // The locals hold normalised values, a nonzero load flag as 1 and a mode other than 1 as 0,
    // and go back to m_settings only when saving. Showing a stored mode of 2 thus selects dynamic
    // without altering it.
    int load = m_settings.loadInController != 0 ? 1 : 0;
    DDX_Check(exchange, kLoad, load);
    int mode = m_settings.addressMode == 1 ? 1 : 0;
    DDX_Radio(exchange, {kDynamic, kStatic}, mode);
    for (auto [id, value] : {std::pair{kIp, &m_settings.ipAddress}, std::pair{kMask, &m_settings.subnetMask},
                             std::pair{kGateway, &m_settings.gateway}}) {
        auto* address = Item<IpAddressEdit>(id);
        if (exchange.IsSaving())
            *value = address->GetAddress();
        else
            address->SetAddress(*value);
    }
    if (exchange.IsSaving()) {
        m_settings.loadInController = static_cast<std::uint32_t>(load);
        m_settings.addressMode = static_cast<std::uint32_t>(mode);
    }
}

void CIhmDlgConfigCommEthernet::ApplyLoadRule()
{
    const bool load = m_settings.loadInController != 0;
    // kLoad is left out of the list, since disabling it would leave no way to tick it again.
    for (int id : {kGroup, kDynamic, kStatic, kNote})
        GetDlgItem(id)->setEnabled(load);
    ApplyAddressingRule();
}

void CIhmDlgConfigCommEthernet::ApplyAddressingRule()
{
    const bool load = m_settings.loadInController != 0;
    for (int id : {kIp, kMask, kGateway})
        GetDlgItem(id)->setEnabled(load && m_settings.addressMode == 1);
}

bool CIhmDlgConfigCommEthernet::OnCommand(int id)
{
    if (id == kLoad || id == kDynamic || id == kStatic) {
        Exchange(true);
        if (id == kLoad)
            ApplyLoadRule();
        else
            ApplyAddressingRule();
        return true;
    }
    return CIhmDlgConfigCommPageBase::OnCommand(id);
}

int CIhmDlgConfigCommEthernet::ValidatePage()
{
    if (!Exchange(true))
        return 0;
    // An own address is required only in static mode, so a zero address passes with dynamic
    // addressing. Returning 0 keeps the dialog open, as its OK handler closes it only when the
    // pages accept.
    if (m_settings.addressMode == 1 && IsUnusableOwnAddress(m_settings.ipAddress)) {
        RefuseControl(kIp, InvalidAddressText());
        return 0;
    }
    return 1;
}
