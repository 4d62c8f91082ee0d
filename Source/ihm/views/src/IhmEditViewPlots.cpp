// The terminal operations of the edit view, carried out by the terminal
// layout of the sheet.
#include "views/IhmEditView.h"

void CIhmEditView::UpdatePlotsES(bool) {}

CGfxPlotES* CIhmEditView::FindPlotFor(std::uint16_t, std::uint32_t, const GfxTerminalDescriptor&, bool, std::uint32_t)
{
    return nullptr;
}

CGfxPlotES* CIhmEditView::CreatePlot(std::uint16_t, std::uint32_t, const GfxTerminalDescriptor&, bool)
{
    return nullptr;
}

void CIhmEditView::MovePlotTo(CGfxPlotES*, BasePoint) {}

void CIhmEditView::PlacePlotOnEdge(CGfxPlotES*) {}

void CIhmEditView::DeletePlot(CGfxPlotES*) {}
