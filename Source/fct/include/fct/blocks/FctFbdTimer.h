// The timers: on/off delay, pulse B/H, edge pulse and flasher, the first,
// second and fourth also in a second generation whose set values come in
// on input pins. They add their page and the parameter summary printed
// under the block; the timing itself runs in the controller.
//
// Codes (time base, function, edge, mode, start) are the low byte of the
// effective parameter; times and counts are the effective parameter outputs
// taken as signed 16-bit numbers.
#pragma once

#include "fct/FctBaseFonction.h"

#include <QString>

namespace fct_timer {

// A time in seconds as "hH mM sS", each part truncated toward zero.
QString HmsText(int seconds);

// The summary measured like the base form, 1 unit more above and below.
k52::platform::SurfaceRect MeasurePadded(CFctBase& block, k52::platform::IDrawSurface& dc,
                                         const k52::platform::SurfaceRect& rect);

}  // namespace fct_timer

// A timer whose summary is measured in the padded form.
template <std::uint16_t N>
class CFctFbdPaddedSummary : public CFctStandardFBD<N> {
public:
    k52::platform::SurfaceRect MeasureParamSummary(k52::platform::IDrawSurface& dc,
                                                   const k52::platform::SurfaceRect& rect) override
    {
        return fct_timer::MeasurePadded(*this, dc, rect);
    }
};

// On/off delay: PS 0 on delay, PS 1 off delay; P2 the time base.
class CFctFbdTimerAc : public CFctFbdPaddedSummary<6> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};

class CFctFbdTimerAc2 : public CFctFbdPaddedSummary<91> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};

// Pulse B/H: P1 the function (0 B, other H), P3 the time base; PS 0 on time.
class CFctFbdTimerBh : public CFctFbdPaddedSummary<24> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};

class CFctFbdTimerBh2 : public CFctFbdPaddedSummary<93> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};

// Edge pulse: P1 the edge (1 both, 2 rising, 3 falling).
class CFctFbdTimerBw : public CFctStandardFBD<26> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};

// Flasher: P1 the mode (1 number of flashes, 2 duration, 3 continuous), P3
// the time base, P4 the start (0 function L, other Li); PS 0 on time, PS 1
// off time, PS 2 number or duration of flashes.
class CFctFbdTimerLi : public CFctFbdPaddedSummary<8> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};

class CFctFbdTimerLi2 : public CFctFbdPaddedSummary<92> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};
