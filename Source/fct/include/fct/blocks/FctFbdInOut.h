// The blocks that bring a value into the diagram or take one out of it: the
// filtered digital input, the front-panel keys, the constant levels, the
// numeric constant, the summer/winter and integer inputs, the controller
// state block, and the digital, PWM, integer and analogue outputs. The
// physical input or output is the block's P1_N0_SORTIE_PHYSIQUE.
#pragma once

#include "fct/blocks/FctPlainBlock.h"


// Filtered digital input (also made for the former type 36). P2 is the
// filtering time in base cycles.
class CFctFbdInTor : public CFctStandardFBD<35> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};

// Numeric constant: its value is parameter output 0, a signed 16-bit number.
class CFctFbdInConst : public CFctStandardFBD<49> {
public:
    CFctFbdInConst();
    void ShowParamDialog(std::uint8_t index) override;
    // "NUM = %d" from the current values; empty when they cannot be read.
    QString GetCaption() const override;
    QString GetParamSummary() override;
};

class CFctFbdOutPWM : public CFctStandardFBD<37> {
public:
    void ShowParamDialog(std::uint8_t index) override;
};

K52_FCT_PLAIN_BLOCK(CFctFbdInBtA, 51);
K52_FCT_PLAIN_BLOCK(CFctFbdInBtB, 52);
K52_FCT_PLAIN_BLOCK(CFctFbdInBtEsc, 54);
K52_FCT_PLAIN_BLOCK(CFctFbdInBtOk, 55);
K52_FCT_PLAIN_BLOCK(CFctFbdInBtPlus, 56);
K52_FCT_PLAIN_BLOCK(CFctFbdInBtMoins, 57);
K52_FCT_PLAIN_BLOCK(CFctFbdInCOn, 39);
K52_FCT_PLAIN_BLOCK(CFctFbdInCOff, 40);
K52_FCT_PLAIN_BLOCK(CFctFbdInEteHiver, 59);
K52_FCT_PLAIN_BLOCK(CFctFbdInInteger, 60);
K52_FCT_PLAIN_BLOCK(CFctFbdInEtatModule, 143);
K52_FCT_PLAIN_BLOCK(CFctFbdOutTor, 38);
K52_FCT_PLAIN_BLOCK(CFctFbdOutInteger, 61);
K52_FCT_PLAIN_BLOCK(CFctFbdOutAnaPwm, 89);
