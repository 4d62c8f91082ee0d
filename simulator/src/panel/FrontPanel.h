// The front panel of the simulated controller: the hooks the cycle calls.
#pragma once

#include "Panel.h"

namespace simu::panel {

class FrontPanel : public PanelHooks {
public:
    void Reset_Panel_Tables() override;
    void Menu_Step() override;
    void Clear_Screen() override;
    void Build_Screen() override;
    void Update_Panel_Status() override;
    void Cursor_Overlay() override;
    void Open_Display_Registration() override;
    void Register_Display_Block(std::uint32_t operand) override;
    void Register_Text_Block(std::uint32_t operand, std::uint8_t blockNumber) override;
};

FrontPanel& Front_Panel();

void Cursor_Overlay();
void Build_Screen();
void Update_Panel_Status();
void Reset_Screen_Tables();
// The menu's predicates and actions by number.
bool Predicate(std::uint8_t id);
void Action(std::uint8_t id);

}  // namespace simu::panel
