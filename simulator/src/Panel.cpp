/*
 * Supplies the default panel, which blanks the screen buffers, drops pending touches and switches
 * display registration, and holds the pointer through which Panel() reaches the installed panel.
 */
#include "Panel.h"

#include <algorithm>
#include <iterator>

#include "Memory.h"

namespace simu {
namespace {

PanelHooks g_blankPanel;
// Never null: Set_Panel turns null into the blank panel, so Panel() dereferences it unchecked.
PanelHooks* g_panel = &g_blankPanel;

constexpr std::uint8_t kSpace = 32;
constexpr std::uint8_t kOrdinaryCharacters = 17;

}  // namespace

void PanelHooks::Reset_Panel_Tables() {}

void PanelHooks::Menu_Step()
{
    Touches = 0;
    W8(kDisplayRegistration, 0);
}

void PanelHooks::Clear_Screen()
{
    std::fill(std::begin(IS144_Ecran), std::end(IS144_Ecran), kSpace);
    std::fill(std::begin(IS144_Bank), std::end(IS144_Bank), kOrdinaryCharacters);
    std::fill(std::begin(IS144_Bank_Old), std::end(IS144_Bank_Old), kOrdinaryCharacters);
}

void PanelHooks::Open_Display_Registration()
{
    W8(kDisplayRegistration, 1);
}

PanelHooks& Panel()
{
    return *g_panel;
}

void Set_Panel(PanelHooks* panel)
{
    g_panel = panel ? panel : &g_blankPanel;
}

}  // namespace simu
