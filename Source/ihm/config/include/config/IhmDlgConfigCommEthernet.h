// The Ethernet page: whether the program carries the controller's addresses,
// dynamic or static addressing, IP address, subnet mask and gateway. It
// converts only the address part of the communication area, which it
// shares with the Modbus TCP/IP page.
#pragma once

#include "config/IhmDlgConfigCommPageBase.h"
#include "connexion/EthernetSettings.h"

class CIhmDlgConfigCommEthernet : public CIhmDlgConfigCommPageBase {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2250;
    enum : int { kLoad = 8680, kGroup, kDynamic, kStatic, kIp, kMask, kGateway, kNote };

    explicit CIhmDlgConfigCommEthernet(QWidget* parent = nullptr);

    void LoadSettings(CommPageContext& source) override;
    void StoreSettings(CommPageContext& target) override;
    int ValidatePage() override;
    void RevertPage() override {}

    // The record whose fields are the controls' variables.
    EthernetSettings m_settings = DiagnosticPageDefaults();

    bool OnCommand(int id) override;

protected:
    void CreateControls() override;
    void OnInitPage() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    void ApplyLoadRule();
    void ApplyAddressingRule();
};

// The address written first octet first in the edit; 0.0.0.0 and
// 255.255.255.255 cannot be a controller's own.
bool IsUnusableOwnAddress(std::uint32_t address);
// The refusal of such an address.
QString InvalidAddressText();
