// The page of the comparison blocks (16- and 32-bit): the operator, the
// second input or a constant, and the block's automatic comment.
#pragma once

#include "param/IhmParamFormPage.h"

class CIhmParamFbdCompare32 : public CIhmParamFormPage {
    Q_OBJECT
public:
    static constexpr int kFirstOperatorRadio = 1104;  // 1104..1109
    static constexpr int kCompareInput = 2251;
    static constexpr int kCompareConstant = 2252;
    static constexpr int kConstantEdit = 1232;
    static constexpr int kConstantSpin = 1176;

    CIhmParamFbdCompare32() : CIhmParamFormPage(2246) {}
    void SetFonction(CFctBase* block) override;
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;

    // Operator position 0..5 and the code stored for it (3, 6, 1, 4, 5, 2;
    // anything else stores 1); -1 for an unknown code.
    static int PositionOfCode(int code);
    static int CodeOfPosition(int position);

    // The typed constant checked at once against the block's limits.
    void OnConstantChanged();
    // "V1 <op> V2" or "V1 <op> <constant>" to the common page.
    void RefreshComment();

    int position = 0;
    int withConstant = 0;
    int constant = 0;
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;
    void OnClicked(int id) override;

private:
    bool IsWide() const;

    int m_minimum = -32768;
    int m_maximum = 32767;
    bool m_ready = false;
    bool m_checking = false;
};
