// The boolean block's page: its truth table over four inputs, editable on
// the combinations the connected inputs can make, and the output polarity.
#pragma once

#include <QTimer>

#include "param/IhmParamFormPage.h"

class CIhmCtrlEditGrid;

class CIhmParamBooleen : public CIhmParamFormPage {
    Q_OBJECT
public:
    static constexpr int kGrid = 1037;
    static constexpr int kOffWhenTrue = 34017;
    static constexpr int kOnWhenTrue = 34018;
    static constexpr int kCombinations = 16;
    static constexpr int kOutputColumn = 4;
    static constexpr std::uint32_t kFixedColour = 0x808080;
    static constexpr std::uint32_t kEditableInputColour = 0xC0C0C0;
    static constexpr int kGuardMs = 500;
    // The grid's place on the page, in dialog units.
    static constexpr int kGridWidthUnits = 216;
    static constexpr int kGridHeightUnits = 171;

    CIhmParamBooleen();
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    // The output cells summed into the table.
    void OnOK() override;

    static int GetBit(std::uint32_t value, int n) { return (value >> (n % 32)) & 1; }
    // Combination k can occur: it sets only connected inputs, and k = 0
    // needs at least one connected input.
    bool IsEditable(int combination) const;
    CIhmCtrlEditGrid* Grid() const { return m_grid; }
    // The guard against a click that opened the page: its first tick allows toggling.
    QTimer& GuardTimer() { return m_guard; }
    void OnGuardTick();

    int polarity = -1;
    int truthTable = 0xFFFF;

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;

private:
    void FillGrid();
    void SizeGrid();

    CIhmCtrlEditGrid* m_grid = nullptr;
    std::uint8_t m_inputs[4] = {};
    QTimer m_guard;
};
