// What the 16-bit compare block and its 32-bit twin share: the operator and
// its symbol, the drawn summary, the block-list column and the formula of
// the automatic comment. Parameters: P1 operator (1 "=", 2 "<", 3 ">",
// 4 "<>", 5 "<=", 6 ">="), P2 0 to compare input VALEUR 1 with VALEUR 2,
// else with the constant P3.
#pragma once

#include "fct/FctBase.h"

#include <QString>

class CFctFbdCompareBase {
public:
    virtual ~CFctFbdCompareBase() = default;

    k52::platform::SurfaceRect MeasureParamSummary(CFctBase& block, k52::platform::IDrawSurface& dc,
                                                   const k52::platform::SurfaceRect& rect);
    // The two value inputs' names with the operator between them, whatever P2 says.
    void DrawParamSummary(CFctBase& block, k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect);
    QString GetParamSummary(CFctBase& block);
    // Column 3: "<input 1 label> <op> <input 2 label>"; the others as any block.
    void GetColumnText(CFctBase& block, int column, QString& text);
    virtual bool Is32Bit() const = 0;
    // 1 for a known operator; any other gives "=" and 0.
    static bool GetOperatorSymbol(int op, QString& text);
    // "V1 <op> V2" or "V1 <op> <constant>" from the current values; empty
    // when they cannot be read.
    QString GetCompareCaption(const CFctBase& block) const;
};
