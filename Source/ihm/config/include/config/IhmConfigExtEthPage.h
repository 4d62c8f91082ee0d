// The Ethernet extension's page: a dynamic or static address (IP, mask,
// gateway), a reserved address and the server time-out, kept in bytes 4 to
// 21 of the extension's settings block; the other bytes pass through.
#pragma once

#include <cstdint>

#include "config/IhmPropertyPage.h"
#include "dev/DevExtensionSettings.h"

class CIhmConfigExtEthPage : public CIhmPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 451;
    static constexpr std::uint32_t kCaptionAt2 = 41627;
    static constexpr std::uint32_t kCaptionAt3 = 41708;
    static constexpr int kMaxTimeout = 120;  // minutes

    explicit CIhmConfigExtEthPage(std::uint32_t caption, QWidget* parent = nullptr);

    void LoadSettings(const DevSettingsBlock& block);
    void StoreSettings(DevSettingsBlock& block);

    int m_addressMode = 0;  // 0 dynamic, 1 static
    int m_reservedUsed = 0;
    std::uint32_t m_ip = 0x01000000;
    std::uint32_t m_mask = 0;
    std::uint32_t m_gateway = 0x01000000;
    std::uint32_t m_reserved = 0;
    int m_timeout = 10;

    bool OnCommand(int id) override;
    // The static address's checks.
    bool OnKillActive() override;

protected:
    void CreateControls() override;
    void OnInitPage() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    void ApplyRules();
    void OnAddressLeft();
    void Recompute();

    DevSettingsBlock m_block{};
};
