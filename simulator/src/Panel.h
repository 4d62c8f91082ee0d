// The front panel as the cycle and the display blocks see it. The cycle calls
// these routines at fixed points of its panel sub-cycles; the display blocks
// register through them. Until a panel is installed the blank panel keeps an
// empty screen and consumes the keys.
#pragma once

#include <cstdint>

// Exported by the library; the panel owns its meaning (the data type of the
// value it shows or edits).
extern "C" std::uint16_t Type_Var_Temp;

namespace simu {

class PanelHooks {
public:
    virtual ~PanelHooks() = default;
    // The panel's own tables and records at initialisation (after the cycle
    // has reset the values it shares with the panel).
    virtual void Reset_Panel_Tables();
    // One step of the menu engine; consumes the keys and closes display
    // registration until the end of the panel pass.
    virtual void Menu_Step();
    virtual void Clear_Screen();
    virtual void Build_Screen() {}
    virtual void Update_Panel_Status() {}
    virtual void Cursor_Overlay() {}
    // Last sub-cycle: display blocks may register again.
    virtual void Open_Display_Registration();
    // `operand` is the flash offset of the operand word holding the offset of
    // the block's record in the parameter zone (known to lie inside it).
    virtual void Register_Display_Block(std::uint32_t /*operand*/) {}
    virtual void Register_Text_Block(std::uint32_t /*operand*/, std::uint8_t /*blockNumber*/) {}
};

PanelHooks& Panel();
// Installs `panel` (not owned); null brings back the blank panel.
void Set_Panel(PanelHooks* panel);

}  // namespace simu
