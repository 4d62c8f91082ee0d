// The cam programmer: a table of positions, each giving the states of eight
// outputs. P2 holds the number of positions (low byte), P3 to P52 one
// position each, bit b the state of output b + 1.
#pragma once

#include "fct/FctBaseFonction.h"

class CFctFbdCamBloc : public CFctStandardFBD<82> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
    k52::platform::SurfaceRect MeasureDetails(k52::platform::IDrawSurface& dc,
                                              const k52::platform::SurfaceRect& rect) override;
    void DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override;
    // Header row, then one row per position: its number and eight 0/1 cells.
    // A count beyond the position parameters shows the positions there are.
    QString GetDetailsText() override;

    static constexpr int kMaxPositions = 50;
};
