// The pages of the numeric blocks: gain (y = (A/B) x + C within limits),
// constant (16 or 32 bits) and PWM output (y = (100/B) x).
#pragma once

#include <array>
#include <limits>

#include "param/IhmParamFormPage.h"

class CIhmParamFbdGain : public CIhmParamFormPage {
    Q_OBJECT
public:
    static constexpr int kEditA = 8001;
    static constexpr int kEditB = 8002;
    static constexpr int kEditC = 8003;
    static constexpr int kEditUpper = 8004;
    static constexpr int kEditLower = 8005;
    static constexpr std::uint32_t kTextLimitsReversed = 37233;

    CIhmParamFbdGain() : CIhmParamFormPage(2018) {}
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    // The upper limit may not be below the lower one.
    int CheckParams() override;

    int a = 0;
    int b = 0;
    int c = 0;
    int upper = 0;
    int lower = 0;

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;

private:
    // The parameters the page keeps, each with its field and encoding.
    std::array<ParamFieldSpec, 5> Fields();
};

class CIhmParamFbdInConst : public CIhmParamFormPage {
    Q_OBJECT
public:
    static constexpr int kValueEdit = 1232;
    static constexpr int kValueSpin = 1176;

    CIhmParamFbdInConst() : CIhmParamFormPage(319) {}
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    void SetMin(int minimum) { m_minimum = minimum; }
    void SetMax(int maximum) { m_maximum = maximum; }
    void SetIs32Bit(int is32Bit) { m_is32Bit = is32Bit; }

    // The typed text checked at once: out of range, the message and the
    // violated bound written back ("-" and empty wait for more typing).
    void OnValueChanged();

    int value = 0;

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;
    void OnClicked(int id) override;

private:
    int m_minimum = std::numeric_limits<std::int16_t>::min();
    int m_maximum = std::numeric_limits<std::int16_t>::max();
    int m_is32Bit = 0;
    bool m_checkingValue = false;
};

class CIhmParamFbdOutPWM : public CIhmParamFormPage {
    Q_OBJECT
public:
    static constexpr int kNumeratorEdit = 8001;
    static constexpr int kDenominatorEdit = 8002;
    static constexpr int kDenominatorMinimum = 100;

    CIhmParamFbdOutPWM() : CIhmParamFormPage(2249) {}
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;

    int numerator = 100;
    int denominator = 0;

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;

private:
    std::array<ParamFieldSpec, 2> Fields();

    int m_physicalOutput = 0;
};

// Reads typed text as a number for the pages that check while typing:
// false for "-", empty or anything not a whole number.
bool ReadTypedNumber(const QString& text, long long& value);
