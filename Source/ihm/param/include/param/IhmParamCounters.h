// The counter, high-speed counter and hour-meter pages: a preset in the
// block's first parameter output, retention and the locked flag; the
// counters add a direction, a single or repetitive cycle and the pulse.
#pragma once

#include <array>

#include "param/IhmParamFormPage.h"

class CIhmParamFbdCounter : public CIhmParamFormPage {
    Q_OBJECT
public:
    static constexpr int kDirectionUp = 1011;
    static constexpr int kDirectionDown = 1012;
    static constexpr int kCycleSingle = 1013;
    static constexpr int kCycleRepeat = 1014;
    static constexpr int kPresetEdit = 1074;
    static constexpr int kPresetSpin = 1176;
    static constexpr int kPresetRange = 1227;
    static constexpr int kPulseEdit = 1281;
    static constexpr int kPulseSpin = 1177;
    static constexpr int kPulseRange = 1229;
    static constexpr int kPulseLabel = 1280;
    static constexpr int kPulseUnit = 8249;
    static constexpr int kRetention = 1228;
    static constexpr int kPresetMaximum = 32767;

    CIhmParamFbdCounter() : CIhmParamFbdCounter(false) {}

    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;

    int preset = 0;
    int pulse;
    int direction = -1;
    int cycle = -1;
    int retention = 1;

protected:
    explicit CIhmParamFbdCounter(bool highSpeed);
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;
    void OnClicked(int id) override;

private:
    // The parameters the page keeps, each with its field and encoding.
    std::array<ParamFieldSpec, 4> Fields();
    // The pulse can be set only for a repetitive cycle; `reread` takes the
    // controls first.
    void UpdatePulseEnable(bool reread);

    bool m_highSpeed;
};

// The high-speed counter: the same page, whose stored pulse 0 reads as 1.
class CIhmParamFbdHSCounter : public CIhmParamFbdCounter {
    Q_OBJECT
public:
    CIhmParamFbdHSCounter() : CIhmParamFbdCounter(true) {}
};

class CIhmParamFbdHourMeter : public CIhmParamFormPage {
    Q_OBJECT
public:
    static constexpr int kHoursEdit = 8007;
    static constexpr int kHoursSpin = 8006;
    static constexpr int kMinutesEdit = 8009;
    static constexpr int kMinutesSpin = 8125;
    static constexpr int kRetention = 1228;

    CIhmParamFbdHourMeter() : CIhmParamFormPage(1300) {}
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;

    int hours = 0;
    int minutes = 0;
    int retention = 1;

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;
    // The parameters the page keeps, each with its field and encoding.
    std::array<ParamFieldSpec, 2> Fields();
    void OnClicked(int id) override;
};
