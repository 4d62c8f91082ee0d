// The analog extension's page: the kinds of its two inputs, the mode and
// ramp of its two outputs and the PWM frequency, kept in the first 8 bytes
// of the extension's settings block.
#pragma once

#include <array>
#include <cstdint>

#include <QString>

#include "config/IhmPropertyPage.h"
#include "dev/DevExtensionSettings.h"

class CIhmConfigExtAnaPage : public CIhmPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 443;
    static constexpr std::uint32_t kCaption = 41311;
    static constexpr int kMaxRamp = 99;
    static const QStringList& PwmFrequencies();

    explicit CIhmConfigExtAnaPage(QWidget* parent = nullptr);

    void LoadSettings(const DevSettingsBlock& block);
    // Writes bytes 0 to 7; the others stay as they are.
    void StoreSettings(DevSettingsBlock& block);

    int m_input1 = 0;  // 0 "0-20 mA", 1 "0-10 V"
    int m_input2 = 0;  // 0 "0-20 mA", 1 "0-10 V", 2 "PT100"
    int m_output1 = 0;  // 0 analog, 1 PWM
    int m_output2 = 0;
    int m_ramp1 = 0;
    int m_ramp2 = 0;
    int m_pwmFrequency = 0;  // list position + 1, 0 without PWM output
    // The catalogue labels of the extension's outputs and inputs 1 and 2.
    std::array<QString, 2> m_outputLabels;
    std::array<QString, 2> m_inputLabels;

    bool OnCommand(int id) override;

protected:
    void CreateControls() override;
    void OnInitPage() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    void ApplyOutputRule();
    void Recompute();

    std::array<std::uint8_t, 8> m_bytes{};
    std::uint8_t m_input1Code = 0;
    std::uint8_t m_input2Code = 0;
};
