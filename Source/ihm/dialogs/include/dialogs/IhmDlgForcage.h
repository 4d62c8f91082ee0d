// The forcing dialogs of a link while simulating or debugging: an analogue
// value within bounds, or a permanent ON/OFF state. Both keep the rectangle
// they covered, so that the view repaints it.
#pragma once

#include <cstdint>

#include <QRect>

#include "dialogs/BaseDialog.h"
#include "gfx/GfxForcingDialogs.h"

class CIhmSpinButton;

class CIhmDlgForcageAnal : public CBaseDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 270;
    static constexpr int kValue = 1064;
    static constexpr int kSpin = 1177;

    // The value starts at the minimum. In the 16-bit form (`wide` false)
    // bounds and value are 16-bit signed.
    CIhmDlgForcageAnal(std::int32_t minimum, std::int32_t maximum, bool wide, QWidget* parent = nullptr);

    void SetValueType(std::int32_t value);
    void GetValue(std::int32_t& value) const;
    CIhmSpinButton& Spin() const;

    std::int32_t m_nMax;
    std::int32_t m_nMin;
    QRect m_rcWindow;
    std::int32_t m_nValue;
    std::int32_t m_b32Bit;
    std::int32_t m_bCancelled = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;
    void OnOK() override;
    void OnCancel() override;

private:
    std::int32_t AsValue(std::int32_t value) const;
};

class CIhmDlgForcagePermanent : public CBaseDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2033;
    static constexpr int kOff = 36111;
    static constexpr int kOn = 36110;

    explicit CIhmDlgForcagePermanent(QWidget* parent = nullptr);

    QRect m_rcWindow;
    std::int32_t m_nState = -1;  // 0 OFF, 1 ON, -1 none

protected:
    bool OnInitDialog() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;
    void OnOK() override;
    void OnCancel() override;
};

// The two dialogs as a link's forcing asks them, over the main window.
class CIhmForcingDialogs : public IGfxForcingDialogs {
public:
    bool AskAnalogValue(bool wide, std::int32_t minimum, std::int32_t maximum, std::int32_t& value) override;
    bool AskOnOffValue(std::int32_t& value) override;
};
