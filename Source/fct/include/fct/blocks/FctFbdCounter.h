// The blocks that count events or time: the preset counter, the up/down and
// high-speed counters, the hour meter and the two totalisers. They add their
// page and the summary (the high-speed counter its details text instead).
#pragma once

#include "fct/blocks/FctFbdTimer.h"

// P1 pulse duration (x 100 ms), P2 direction (0 up to the preset, other
// down from it), P3 cycle (0 single, other repeated); PS 0 the preset.
class CFctFbdCounter : public CFctStandardFBD<5> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};

// Its preset comes in on input 5: no summary of its own.
class CFctFbdUpDownCounter : public CFctStandardFBD<30> {
public:
    void ShowParamDialog(std::uint8_t index) override;
};

// The counter's parameters and a lock; its parameters are shown as details.
class CFctFbdHSCounter : public CFctStandardFBD<84> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
    k52::platform::SurfaceRect MeasureDetails(k52::platform::IDrawSurface& dc,
                                              const k52::platform::SurfaceRect& rect) override;
    void DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override;
    QString GetDetailsText() override;
};

// PS 0 preset hours, PS 1 preset minutes.
class CFctFbdHMeter : public CFctFbdPaddedSummary<10> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};

// P1 mode, P2 unit; PS 0 the preset.
class CFctFbdTotalisateur : public CFctStandardFBD<90> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};

// As type 90, its preset on input 3.
class CFctFbdTotalisateur2 : public CFctStandardFBD<94> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};
