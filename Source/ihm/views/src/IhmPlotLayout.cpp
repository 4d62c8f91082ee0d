#include "views/IhmPlotLayout.h"

#include "DeviceRecords.h"
#include "dev/DevVexa.h"
#include "doc/IhmProjetDoc.h"
#include "views/IhmBaseView.h"

#include <algorithm>
#include <cstring>

CIhmPlotLayout::CIhmPlotLayout(CIhmBaseView& view) : m_view(view) {}

CIhmPlotLayout::~CIhmPlotLayout() = default;

std::vector<CGfxPlotES*> CIhmPlotLayout::PlotVector() const
{
    std::vector<CGfxPlotES*> plots;
    for (CBaseObjet* element : m_plots.Elements())
        if (auto* plot = dynamic_cast<CGfxPlotES*>(element))
            plots.push_back(plot);
    return plots;
}

void CIhmPlotLayout::UpdatePlotsES(bool) {}

CGfxPlotES* CIhmPlotLayout::FindPlotFor(std::uint16_t, std::uint32_t, const GfxTerminalDescriptor&, bool,
                                        std::uint32_t)
{
    return nullptr;
}

CGfxPlotES* CIhmPlotLayout::FindPlotES(int, int, bool) { return nullptr; }

CGfxPlotES* CIhmPlotLayout::CreatePlot(std::uint16_t, std::uint32_t, const GfxTerminalDescriptor&, bool)
{
    return nullptr;
}

void CIhmPlotLayout::RemoveStalePlots(const std::vector<CGfxPlotES*>&, std::uint32_t, bool) {}
void CIhmPlotLayout::DeletePlot(CGfxPlotES*) {}
void CIhmPlotLayout::EnsureSheetRoomFor(BasePoint&, bool) {}
void CIhmPlotLayout::MovePlotTo(CGfxPlotES*, BasePoint) {}
void CIhmPlotLayout::PushPlotDown(CGfxPlotES*, int, int) {}
void CIhmPlotLayout::PlacePlotOnEdge(CGfxPlotES*) {}
int CIhmPlotLayout::ComparePlotLabels(const CGfxPlotES&, const CGfxPlotES&) { return 0; }
void CIhmPlotLayout::SortPlots() {}
void CIhmPlotLayout::AdoptLoadedPlots() {}
void CIhmPlotLayout::AfterSheetRectChange(const BaseRect&) {}
void CIhmPlotLayout::Clear() { m_plots.RemoveAll(); }

GfxTerminalDescriptor CIhmPlotLayout::DescriptorOf(const DES_ES& entry)
{
    static_assert(sizeof(GfxTerminalDescriptor) == sizeof(DES_ES));
    GfxTerminalDescriptor descriptor;
    std::memcpy(descriptor.name, entry.Nom, sizeof descriptor.name);
    descriptor.modelCount = std::min<std::uint8_t>(entry.NbTypes, GfxTerminalDescriptor::kMaxModels);
    std::memcpy(descriptor.models, entry.NomType, sizeof descriptor.models);
    return descriptor;
}

const CDevVexa* CIhmPlotLayout::Controller()
{
    CIhmProjetDoc* document = m_view.GetProjetDoc();
    return document ? document->GetController() : nullptr;
}

int CIhmPlotLayout::FileVersion()
{
    CIhmProjetDoc* document = m_view.GetProjetDoc();
    return document ? document->GetFileVersion() : 0;
}
