// The terminal operations of the edit view, carried out by the terminal
// layout of its sheet.
#include "views/IhmEditView.h"

// The view keeps no terminal logic of its own in these methods: each hands its arguments to
// m_plotLayout unchanged, so a change of behaviour belongs in the layout.
void CIhmEditView::UpdatePlotsES(bool reset)
{
    m_plotLayout.UpdatePlotsES(reset);
}

CGfxPlotES* CIhmEditView::FindPlotFor(std::uint16_t index, std::uint32_t owner, const GfxTerminalDescriptor& descriptor,
                                      bool input, std::uint32_t searchDisabled)
{
    return m_plotLayout.FindPlotFor(index, owner, descriptor, input, searchDisabled);
}

// Takes the same index, owner, descriptor and side as FindPlotFor. The layout's pointer is
// returned as it comes, with no test for null here.
CGfxPlotES* CIhmEditView::CreatePlot(std::uint16_t index, std::uint32_t owner, const GfxTerminalDescriptor& descriptor,
                                     bool input)
{
    return m_plotLayout.CreatePlot(index, owner, descriptor, input);
}

void CIhmEditView::MovePlotTo(CGfxPlotES* terminal, BasePoint point)
{
    m_plotLayout.MovePlotTo(terminal, point);
}

void CIhmEditView::PlacePlotOnEdge(CGfxPlotES* terminal)
{
    m_plotLayout.PlacePlotOnEdge(terminal);
}

void CIhmEditView::DeletePlot(CGfxPlotES* terminal)
{
    m_plotLayout.DeletePlot(terminal);
}

void CIhmEditView::PushPlotDown(CGfxPlotES* terminal, int dx, int dy)
{
    m_plotLayout.PushPlotDown(terminal, dx, dy);
}

// The point is a reference that may be written to: read it again after the call instead of relying
// on its old value.
void CIhmEditView::EnsureSheetRoomFor(BasePoint& point, bool input)
{
    m_plotLayout.EnsureSheetRoomFor(point, input);
}

void CIhmEditView::RemoveStalePlots(const std::vector<CGfxPlotES*>& kept, std::uint32_t owner, bool input)
{
    m_plotLayout.RemoveStalePlots(kept, owner, input);
}
