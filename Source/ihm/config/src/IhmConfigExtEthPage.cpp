/*
 * Edits the Ethernet part of a device settings block: address mode, IP address, mask, gateway, a
 * reserved address and a timeout. LoadSettings copies the block and unpacks it into members,
 * DoDataExchange moves those members to and from the controls, and Recompute packs them back into
 * the copy that StoreSettings hands out. Bytes outside these fields pass through unchanged. The
 * rules that tie the addresses together are checked in OnKillActive, when the page is left, and
 * not while the user types.
 */
#include "config/IhmConfigExtEthPage.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/BaseRessources.h"
#include "controls/IhmSpinButton.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/IpAddressEdit.h"

namespace {

enum : int {
    kIp = 8718,
    kMask = 8719,
    kGateway = 8720,
    kDynamic = 8721,
    kStatic = 8722,
    kReservedUsed = 8727,
    kReserved = 8728,
    kTimeoutSpin = 8730,
    kTimeout = 8731,
    kInfoIcon = 8716,
    kIpText = 8723,
    kMaskText = 8724,
    kGatewayText = 8725,
    kTimeoutText = 8729,
    kTimeoutUnit = 8732,
    kTimeoutNote = 1124,
};

constexpr std::uint8_t kStaticMode = 0xFF;
constexpr std::uint8_t kDynamicMode = 0xFE;
// Offsets in the settings block. An address takes four bytes, so the fields follow each other
// without gaps from byte 4 to byte 21; Recompute relies on this order when it clears IP address,
// mask and gateway as one range.
constexpr std::size_t kModeByte = 4;
constexpr std::size_t kTimeoutByte = 5;
constexpr std::size_t kIpByte = 6;
constexpr std::size_t kMaskByte = 10;
constexpr std::size_t kGatewayByte = 14;
constexpr std::size_t kReservedByte = 18;

std::uint32_t ReadAddress(const DevSettingsBlock& block, std::size_t at)
{
    // The most significant byte comes first: 192, 168, 0, 10 gives 0xC0A8000A.
    return (std::uint32_t{block[at]} << 24) | (std::uint32_t{block[at + 1]} << 16) |
           (std::uint32_t{block[at + 2]} << 8) | block[at + 3];
}

void WriteAddress(DevSettingsBlock& block, std::size_t at, std::uint32_t address)
{
    for (std::size_t i = 0; i < 4; ++i)
        block[at + i] = static_cast<std::uint8_t>(address >> (8 * (3 - i)));
}

// No 1 after a 0, reading from the most significant bit.
bool IsContiguousMask(std::uint32_t mask)
{
    const std::uint32_t inverted = ~mask;
    return (inverted & (inverted + 1)) == 0;
}

bool IsUsableFirstField(std::uint32_t address)
{
    const std::uint32_t first = address >> 24;
    return first >= 1 && first <= 223;
}

}  // namespace

CIhmConfigExtEthPage::CIhmConfigExtEthPage(std::uint32_t caption, QWidget* parent)
    : CIhmPropertyPage(kTemplate, caption, parent)
{
}

void CIhmConfigExtEthPage::LoadSettings(const DevSettingsBlock& block)
{
    m_block = block;
    m_ip = ReadAddress(block, kIpByte);
    m_mask = ReadAddress(block, kMaskByte);
    m_gateway = ReadAddress(block, kGatewayByte);
    m_reserved = ReadAddress(block, kReservedByte);
    // Only bit 0 counts: 0xFF gives 1 for static, 0xFE gives 0 for dynamic. The result is also the
    // index into the radio list of DoDataExchange.
    m_addressMode = block[kModeByte] & 1;
    m_timeout = block[kTimeoutByte];
    m_reservedUsed = m_reserved != 0 ? 1 : 0;
}

void CIhmConfigExtEthPage::StoreSettings(DevSettingsBlock& block)
{
    Recompute();
    block = m_block;
}

void CIhmConfigExtEthPage::Recompute()
{
    WriteAddress(m_block, kIpByte, m_ip);
    WriteAddress(m_block, kMaskByte, m_mask);
    WriteAddress(m_block, kGatewayByte, m_gateway);
    WriteAddress(m_block, kReservedByte, m_reserved);
    if (m_addressMode == 1) {
        m_block[kModeByte] = kStaticMode;
    } else {
        // Only the stored bytes are cleared. The members keep the addresses, so a switch back to
        // static brings them back.
        std::fill(m_block.begin() + kIpByte, m_block.begin() + kReservedByte, std::uint8_t{0});
        m_block[kModeByte] = kDynamicMode;
    }
    if (m_reservedUsed == 0)
        std::fill_n(m_block.begin() + kReservedByte, 4, std::uint8_t{0});
    // OnCommand calls Recompute whatever UpdateData returned, so the value is limited here before
    // it is narrowed to one byte.
    m_block[kTimeoutByte] = static_cast<std::uint8_t>(std::clamp(m_timeout, 0, kMaxTimeout));
}

void CIhmConfigExtEthPage::CreateControls()
{
    auto* form = new QFormLayout(this);
    const auto label = [&](int id, std::uint32_t text) {
        auto* control = new QLabel(LoadShellString(text), this);
        control->setWordWrap(true);
        SetControl(id, control);
        return control;
    };
    for (auto [id, text] : {std::pair{kDynamic, 41622u}, std::pair{kStatic, 41623u}}) {
        auto* radio = new QRadioButton(LoadShellString(text), this);
        SetControl(id, radio);
        form->addRow(radio);
    }
    for (auto [textId, text, id] : {std::tuple{kIpText, 41626u, kIp}, std::tuple{kMaskText, 41621u, kMask},
                                    std::tuple{kGatewayText, 41620u, kGateway}}) {
        auto* address = new k52::ui::IpAddressEdit(this);
        SetControl(id, address);
        form->addRow(label(textId, text), address);
        connect(address, &k52::ui::IpAddressEdit::focusLeft, this, [this] { OnAddressLeft(); });
    }
    auto* used = new QCheckBox(LoadShellString(41625), this);
    SetControl(kReservedUsed, used);
    auto* reserved = new k52::ui::IpAddressEdit(this);
    SetControl(kReserved, reserved);
    form->addRow(used, reserved);
    connect(reserved, &k52::ui::IpAddressEdit::focusLeft, this, [this] { OnAddressLeft(); });

    auto* row = new QHBoxLayout;
    auto* timeout = new QLineEdit(this);
    SetControl(kTimeout, timeout);
    row->addWidget(timeout);
    auto* spin = new CIhmSpinButton(this);
    SetControl(kTimeoutSpin, spin);
    row->addWidget(spin);
    row->addWidget(label(kTimeoutUnit, 38201));
    form->addRow(label(kTimeoutText, 41624), row);
    QLabel* icon = InformationIcon(this);
    SetControl(kInfoIcon, icon);
    form->addRow(icon, label(kTimeoutNote, 41628));
    connect(timeout, &QLineEdit::editingFinished, this, [this] {
        if (UpdateData(true))
            Recompute();
    });
}

void CIhmConfigExtEthPage::OnInitPage()
{
    auto* spin = Item<CIhmSpinButton>(kTimeoutSpin);
    spin->SetRange32(0, kMaxTimeout);
    spin->SetBuddy(Item<QLineEdit>(kTimeout));
    spin->SetAccel({{0, 1}, {2, 10}, {4, 50}});
}

void CIhmConfigExtEthPage::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    using namespace k52::ui;
    DDX_Radio(exchange, {kDynamic, kStatic}, m_addressMode);
    DDX_Check(exchange, kReservedUsed, m_reservedUsed);
    for (auto [id, value] : {std::pair{kIp, &m_ip}, std::pair{kMask, &m_mask}, std::pair{kGateway, &m_gateway},
                             std::pair{kReserved, &m_reserved}}) {
        auto* address = Item<IpAddressEdit>(id);
        if (exchange.IsSaving())
            *value = address->GetAddress();
        else
            address->SetAddress(*value);
    }
    DDX_Text(exchange, kTimeout, m_timeout);
    DDV_MinMaxInt(exchange, m_timeout, 0, kMaxTimeout);
    // Saving leaves the enabled states alone; OnCommand calls ApplyRules itself after a click.
    if (!exchange.IsSaving()) {
        Item<CIhmSpinButton>(kTimeoutSpin)->SetPos(m_timeout);
        ApplyRules();
    }
}

void CIhmConfigExtEthPage::ApplyRules()
{
    for (int id : {kIp, kMask, kGateway})
        GetDlgItem(id)->setEnabled(m_addressMode == 1);
    GetDlgItem(kReserved)->setEnabled(m_reservedUsed != 0);
}

bool CIhmConfigExtEthPage::OnCommand(int id)
{
    if (id != kDynamic && id != kStatic && id != kReservedUsed)
        return CIhmPropertyPage::OnCommand(id);
    // UpdateData has to come first: it brings the click into the members that the next two calls
    // read.
    UpdateData(true);
    ApplyRules();
    Recompute();
    return true;
}

void CIhmConfigExtEthPage::OnAddressLeft()
{
    if (!UpdateData(true))
        return;
    // A missing gateway is filled with the IP address, which also satisfies the subnet comparison
    // in OnKillActive. UpdateData(true) only reads the controls, so the new value is put into the
    // field directly.
    if (m_ip != 0 && m_gateway == 0) {
        m_gateway = m_ip;
        Item<k52::ui::IpAddressEdit>(kGateway)->SetAddress(m_gateway);
    }
    Recompute();
}

bool CIhmConfigExtEthPage::OnKillActive()
{
    if (!CIhmPropertyPage::OnKillActive())
        return false;
    // In dynamic mode Recompute stores zeros for these addresses, so there is nothing to check.
    if (!IsWindowCreated() || IsCancelled() || m_addressMode != 1)
        return true;
    std::uint32_t refusal = 0;
    if (!IsContiguousMask(m_mask))
        refusal = 37692;
    else if ((m_ip & m_mask) != (m_gateway & m_mask))
        refusal = 37693;
    else if (!IsUsableFirstField(m_ip))
        refusal = 37694;
    else if (!IsUsableFirstField(m_gateway))
        refusal = 37695;
    if (refusal == 0)
        return true;
    ShowRefusal(refusal);
    return false;
}
