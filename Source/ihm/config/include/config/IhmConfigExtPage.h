// The serial Modbus extension's page: line mode, baud rate, parity and slave
// address in bytes 0 to 3 of the extension's settings block, one parameter
// shown at a time; the other bytes pass through.
#pragma once

#include <cstdint>

#include "config/IhmPropertyPage.h"
#include "dev/DevExtensionSettings.h"

class CIhmConfigExtPage : public CIhmPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 361;
    static constexpr std::uint32_t kCaptionAt2 = 36372;
    static constexpr std::uint32_t kCaptionAt3 = 36416;
    static constexpr int kMaxSlave = 247;
    enum Parameter : int { kLineMode, kBaudRate, kParity, kSlaveAddress };

    explicit CIhmConfigExtPage(std::uint32_t caption, QWidget* parent = nullptr);

    void LoadSettings(const DevSettingsBlock& block);
    void StoreSettings(DevSettingsBlock& block) const;

    int m_slaveAddress = 1;
    int m_parity = -1;

    // Shows the value control of one parameter.
    void ShowParameter(int parameter);
    bool OnCommand(int id) override;

protected:
    void CreateControls() override;
    void OnInitPage() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnValueChosen(int position);

    DevSettingsBlock m_block{};
    int m_shown = kLineMode;
    // The address field was left holding an address its check refused, and
    // whether that refusal was told for the click under way.
    bool m_addressRefused = false;
    bool m_refusalTold = false;
};
