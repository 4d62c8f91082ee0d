// The text block: a 4 x 18 text on the controller's display, shown and
// hidden by its first two inputs, with up to four variables (the values on
// its inputs 3 to 6, the date, the time or the clock calibration).
//
// Extended layout (P1 has 0x40): P2 blank cells before the text, P3 the
// length L of the stored text, L display codes, then four variable
// descriptors {flags, cell, kind} and a 0: L + 16 parameters. Without the
// flag the model's 88 parameters hold the descriptors at 0, 3, 6 and 9.
// Descriptor d serves value pin d + 2; flags 0x80 in use, 0x02 date, time
// or calibration, 0x01 modifiable from the controller; cell 255 unplaced;
// kinds 1 date, 2 time, 20 value, 30 calibration.
#pragma once

#include "fct/FctBaseFonction.h"

#include "display/DisplayTexts.h"

class CFctFbdText : public CFctStandardFBD<98> {
public:
    // The instance gets its model's 88 parameters back before it is freed.
    ~CFctFbdText() override;

    bool Serialize(CBaseBuffer& stream) override;
    // Older files: 8-bit characters, and calibration stored as kind 3.
    void PostLoad(CBaseBuffer& stream) override;
    void ShowParamDialog(std::uint8_t index) override;
    QString GetParamSummary() override;
    k52::platform::SurfaceRect MeasureDetails(k52::platform::IDrawSurface& dc,
                                              const k52::platform::SurfaceRect& rect) override;
    void DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override;
    // The screen as a 4-row, 18-column table.
    QString GetDetailsText() override;
    // The page applies its values itself.
    void DispatchParamValues(ParamBlock* /*block*/, ParamPageSet& /*pages*/) override {}
    // Disconnecting a value pin frees its value variable (in use, unplaced).
    IFctDocument* Disconnect(int index, int group, const E_CNX* key) override;
    void UpdateParamCount(const ParamBlock& block) override;

    void UpdateParamCount();
    int GetTextOffset(const ParamBlock& /*block*/) const { return 0; }
    // The 72-character screen; `names` receives each variable's description
    // by descriptor.
    QString BuildScreenText(const ParamBlock& block, std::array<QString, 4>* names = nullptr) const;
    // The block feeding value slot `slot` (input slot + 3) and the label of
    // its output or parameter output; null when the input is no connected
    // value input.
    CFctBase* GetValueSource(int slot, QString* label) const;
    // Descriptor 3 - k: -1 when k > 3 or unplaced, else whether it is modifiable.
    int IsVariableModifiable(int k) const;
    // Descriptor 3 - k's cell, 1-based; (0, 0) when k > 3 or not in use.
    void GetVariablePosition(int& column, int& line, int k) const;

private:
    // The first parameter of descriptor d, from the programmed values.
    int DescriptorStart(int d) const;
    display::TextBlockItems GetItems() const;
};
