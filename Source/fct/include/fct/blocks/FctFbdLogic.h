// The logic blocks: the six gates, the boolean function given by its truth
// table, the Schmitt trigger and the set/reset memory. Their pins and
// parameters come from their model records; the classes add their dialogs
// and the texts that describe their parameters.
#pragma once

#include "fct/blocks/FctPlainBlock.h"

// Gates and the Schmitt trigger have no parameters: the common page only.
K52_FCT_PLAIN_BLOCK(CFctFbdLogiAND, 2);
K52_FCT_PLAIN_BLOCK(CFctFbdLogiNAND, 21);
K52_FCT_PLAIN_BLOCK(CFctFbdLogiNOR, 22);
K52_FCT_PLAIN_BLOCK(CFctFbdLogiNot, 23);

class CFctFbdLogiOR : public CFctStandardFBD<25> {
public:
    CFctFbdLogiOR() { SetVariablePins(false); }
    void ShowParamDialog(std::uint8_t index) override { RunParamPages(index, {}); }
};

K52_FCT_PLAIN_BLOCK(CFctFbdLogiXOR, 31);
K52_FCT_PLAIN_BLOCK(CFctFbdSchmitt, 27);

// Up to four inputs; P1 is the truth word (bit r: the result for input
// combination r, input 1 in bit 0 of r), P2 the output mode (0: output off
// when the result is true, 1: on).
class CFctFbdBooleen : public CFctStandardFBD<3> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
    k52::platform::SurfaceRect MeasureDetails(k52::platform::IDrawSurface& dc,
                                              const k52::platform::SurfaceRect& rect) override;
    void DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override;
    // The truth table: the connected inputs' names and the output's, then
    // one row per combination of the connected inputs (the others at 0).
    QString GetDetailsText() override;
    // The output mode line above the table; empty for an unknown mode.
    QString GetOutputModeLine() const;
};

// P1: 0 gives priority to RESET, any other value to SET.
class CFctFbdSetReset : public CFctStandardFBD<28> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};
