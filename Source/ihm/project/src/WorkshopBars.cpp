#include "project/WorkshopBars.h"

#include <algorithm>

#include "frame/IhmMainFrame.h"
#include "platform/ui/ControlBar.h"
#include "toolbars/IhmBarDraw.h"
#include "toolbars/IhmBarStandard.h"
#include "toolbars/IhmK7BarZoomJauge.h"

using k52::ui::ControlBar;

namespace {

// A bar's widget, built under its platform bar; false when it was not.
template <typename Bar>
bool Build(QPointer<Bar>& slot, ControlBar& bar)
{
    auto* widget = new Bar;
    if (!widget->Create(&bar, bar.BarId(), bar.Style())) {
        delete widget;
        return false;
    }
    slot = widget;
    return true;
}

}  // namespace

CWorkshopBars::CWorkshopBars() = default;

CWorkshopBars::~CWorkshopBars() = default;

bool CWorkshopBars::Create(BarKind kind, ControlBar& bar)
{
    switch (kind) {
    case BarKind::Standard:
        return Build(m_standard, bar);
    case BarKind::Draw:
        return Build(m_draw, bar);
    case BarKind::ZoomGauge: {
        auto* strip = new CIhmK7BarZoomJauge;
        strip->LoadZoomBitmaps();
        strip->SetCommandSink([](std::uint32_t command) {
            if (CIhmMainFrame* frame = GetMainFrame())
                frame->Commands().Execute(command);
        });
        if (!strip->Create(&bar, bar.BarId(), bar.Style())) {
            delete strip;
            return false;
        }
        m_zoomGauge = strip;
        return true;
    }
    default:
        return true;  // built by their own issues' kits
    }
}

void CWorkshopBars::UpdateActivityIndicator(int show, int advance)
{
    if (m_standard)
        m_standard->UpdateActivityIndicator(show, advance);
}

void CWorkshopBars::SetGauge(bool visible, int maximum, int position)
{
    if (!m_zoomGauge)
        return;
    m_zoomGauge->SetGaugeVisible(visible);
    m_zoomGauge->SetZoomButtonsActive(visible);
    m_zoomGauge->SetGauge(maximum, position);
}

void CWorkshopBars::SetSimuMode(int, int) {}

void CWorkshopBars::SelectFunctionTab(int) {}

void CWorkshopBars::ReloadFunctionBars() {}

bool CWorkshopBars::IsFrontFaceRefreshing()
{
    return false;
}

void CWorkshopBars::FrontFaceKey(const QKeyEvent&) {}

void CWorkshopBars::ShowZoom(int percent)
{
    if (m_zoomGauge)
        m_zoomGauge->SetZoom(static_cast<unsigned>(std::max(percent, 0)));
}
