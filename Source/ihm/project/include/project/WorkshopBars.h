// The workshop's bars behind the frame's bar seam: the standard, drawing,
// function, function-block, zoom/gauge, simulation, front-face and instrumentation bars.
#pragma once

#include "frame/FrameNeighbours.h"
#include "ihminstru/IhmBarInstru.h"
#include "project/WorkshopLinkSession.h"
#include "toolbars/IhmBarDraw.h"
#include "toolbars/IhmBarFBD.h"
#include "toolbars/IhmBarFct.h"
#include "toolbars/IhmBarStandard.h"
#include "toolbars/IhmK7BarZoomJauge.h"
#include "sim/IhmFaceAvantFrame.h"
#include "sim/IhmK5BarSimu.h"

#include <QPointer>

#include <functional>

#include "platform/ui/Commands.h"

class CWorkshopBars : public IFrameBarKit {
public:
    CWorkshopBars();
    ~CWorkshopBars() override;

    bool Create(BarKind kind, k52::ui::ControlBar& bar) override;
    void UpdateActivityIndicator(int show, int advance) override;
    void SetGauge(bool visible, int maximum, int position) override;
    void SetSimuMode(int mode, int programType) override;
    void SelectFunctionTab(int tab) override;
    void ReloadFunctionBars() override;
    bool IsFrontFaceRefreshing() override;
    void FrontFaceKey(const QKeyEvent& key) override;
    void ShowZoom(int percent) override;
    bool ShowFrontFaceScreen(const std::uint8_t* image, std::size_t size) override;

    CIhmBarStandard* Standard() const { return m_standard; }
    CIhmBarDraw* Draw() const { return m_draw; }
    CIhmK7BarZoomJauge* ZoomGauge() const { return m_zoomGauge; }
    CIhmBarFct* Function() const { return m_function; }
    CIhmBarFBD* Palette() const { return m_palette; }
    CIhmFaceAvantFrame* FrontFace() const { return m_frontFace; }
    CIhmK5BarSimu* Simulation() const { return m_simulation; }
    CIhmBarInstru* Instrumentation() const { return m_instrumentation; }

private:
    bool BuildSimulationBar(k52::ui::ControlBar& bar);

    // The bars belong to their platform bars.
    QPointer<CIhmBarStandard> m_standard;
    QPointer<CIhmBarDraw> m_draw;
    QPointer<CIhmK7BarZoomJauge> m_zoomGauge;
    QPointer<CIhmBarFct> m_function;
    QPointer<CIhmBarFBD> m_palette;
    QPointer<CIhmFaceAvantFrame> m_frontFace;
    QPointer<CIhmK5BarSimu> m_simulation;
    QPointer<CIhmBarInstru> m_instrumentation;
    // What the zoom/gauge strip's link buttons show and close.
    CWorkshopLinkSession m_linkSession;
};

// The states of the simulation bar's buttons (the frame's run control).
using SimulationBarStates = std::function<void(unsigned, k52::ui::CommandState&)>;
void SetSimulationBarStates(SimulationBarStates states);

// The view of the front-face bar the workshop's frame made last, or null.
CIhmFaceAvantView* GetFrontFaceView();

// The bar font (given to the first bar made) and the activity indicator's
// state belong to the process, not to a window: when the window goes, a
// window made next (the workshop run again in one process, as tests do)
// starts from them as the first did. The standard bar takes its first
// layout from the indicator's first change.
void ResetBarsProcessState();
