// The blocks that compute with numbers: comparisons, zone, gain, min/max,
// add/sub and mul/div (16 and 32 bit), multiplexer, word/bit and 16/32-bit
// conversions, the 32-bit constant and the 32-bit counter. What they compute
// is the models' and the compiler's; here are their pages and texts.
#pragma once

#include "fct/blocks/FctFbdCompareBase.h"
#include "fct/blocks/FctPlainBlock.h"

// A compare block of type N: the summaries, column text and automatic
// comment of the comparison mix-in.
template <std::uint16_t N, bool Wide>
class CFctFbdCompareT : public CFctStandardFBD<N>, public CFctFbdCompareBase {
public:
    CFctFbdCompareT()
    {
        this->SetHasAutoComment(true);
        this->SetAutoInsert(true);
    }
    bool Is32BitVariant() const override { return Wide; }
    bool Is32Bit() const override { return Is32BitVariant(); }
    void ShowParamDialog(std::uint8_t index) override;
    QString GetCaption() const override { return GetCompareCaption(*this); }
    k52::platform::SurfaceRect MeasureParamSummary(k52::platform::IDrawSurface& dc,
                                                   const k52::platform::SurfaceRect& rect) override
    {
        return CFctFbdCompareBase::MeasureParamSummary(*this, dc, rect);
    }
    void DrawParamSummary(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override
    {
        CFctFbdCompareBase::DrawParamSummary(*this, dc, rect);
    }
    QString GetParamSummary() override { return CFctFbdCompareBase::GetParamSummary(*this); }
    void GetColumnText(int column, QString& text) override
    {
        CFctFbdCompareBase::GetColumnText(*this, column, text);
    }
};

extern template class CFctFbdCompareT<4, false>;
extern template class CFctFbdCompareT<124, true>;

class CFctFbdCompare : public CFctFbdCompareT<4, false> {};
class CFctFbdCompare32 : public CFctFbdCompareT<124, true> {};

// P1 low byte 1: the output is on inside the zone, else outside it.
class CFctFbdZoneCmp : public CFctStandardFBD<32> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};

// y = (P1 / P2) x + P3, limited to P5 <= y <= P4 (signed 16-bit values).
class CFctFbdGain : public CFctStandardFBD<9> {
public:
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
};

// Retention after a power cut is its one parameter.
class CFctFbdMinMax : public CFctStandardFBD<97> {
public:
    void ShowParamDialog(std::uint8_t index) override;
};

class CFctFbdCounter32 : public CFctStandardFBD<133> {
public:
    void ShowParamDialog(std::uint8_t index) override;
};

// The 32-bit constant: its value is parameter output 0.
class CFctFbdInConst32 : public CFctStandardFBD<123> {
public:
    CFctFbdInConst32();
    void ShowParamDialog(std::uint8_t index) override;
    // "NUM = %d" from the current values; empty when they cannot be read.
    QString GetCaption() const override;
    QString GetParamSummary() override;
};

K52_FCT_PLAIN_BLOCK(CFctFbdAddSub, 80);
K52_FCT_PLAIN_BLOCK(CFctFbdAddSub32, 119);
K52_FCT_PLAIN_BLOCK(CFctFbdMulDiv, 81);
K52_FCT_PLAIN_BLOCK(CFctFbdMulDiv32, 120);
K52_FCT_PLAIN_BLOCK(CFctFbdMultiplex, 58);
K52_FCT_PLAIN_BLOCK(CFctFbdMotBit, 85);
K52_FCT_PLAIN_BLOCK(CFctFbdBitMot, 86);
K52_FCT_PLAIN_BLOCK(CFctFbdConv3216, 121);
K52_FCT_PLAIN_BLOCK(CFctFbdConv1632, 122);
