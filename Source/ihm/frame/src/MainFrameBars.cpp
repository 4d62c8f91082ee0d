// The frame's bars: creation, the first layout, the stored layout and the
// bars that follow the working mode.
#include "frame/IhmMainFrame.h"

#include <algorithm>

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "dll/DllDC43.h"
#include "dll/DllGestDll.h"
#include "dll/DllK52DC46.h"
#include "frame/FreePlace.h"
#include "platform/MessageBox.h"
#include "platform/ui/BarLayout.h"
#include "platform/ui/ControlBar.h"
#include "MainFrameInternal.h"

using k52::ui::ControlBar;

ControlBar* CIhmMainFrame::Bar(BarKind kind) const
{
    return m_bars[BarIndex(kind)];
}

bool CIhmMainFrame::CreateBar(BarKind kind, int id, const QString& caption, unsigned style, Qt::DockWidgetArea area,
                              BarBuild build)
{
    ControlBar*& bar = m_bars[BarIndex(kind)];
    if (bar)
        return true;  // never made twice
    bar = new ControlBar(id, caption, style, this);
    // No command shows the standard bar or the zoom and gauge bar again:
    // they offer no close box to lose them by.
    if (kind == BarKind::Standard || kind == BarKind::ZoomGauge)
        bar->setFeatures(bar->features() & ~QDockWidget::DockWidgetClosable);
    bar->ResetBuilt();
    if (build != BarBuild::Now)
        bar->hide();  // not shown docked with the window, to be floated and hidden then
    addDockWidget(area, bar);
    m_router.AttachIdleUpdate(bar);
    const auto create = [this, kind, bar] {
        const bool created = m_neighbours.bars->Create(kind, *bar);
        bar->SetBuilt(created);
        return created;
    };
    if (build != BarBuild::WhenShown)
        return create();
    // Its buttons and pictures cost the start nothing until it shows.
    bar->BuildOnFirstShow([create] { create(); });
    return true;
}

bool CIhmMainFrame::OnCreate()
{
    if (!CreateBar(BarKind::Standard, kBarStandard, QString(), 0x02002002, Qt::TopDockWidgetArea))
        return false;
    CreateBar(BarKind::ZoomGauge, kBarZoomGauge, QString(), 0x00008000, Qt::BottomDockWidgetArea);

    QStringList warnings;
    if (m_neighbours.functionBars && !m_neighbours.functionBars->LoadDefault(warnings)) {
        QString text = Text(36700);
        for (const QString& warning : warnings)
            text += QLatin1Char('\n') + warning;
        k52::platform::AppMessageBox(text, k52::platform::kMbOk);
        return false;
    }
    if (m_neighbours.functionBars)
        m_neighbours.functionBars->RefillMacroTab();
    CreateBar(BarKind::Function, kBarFunction, QString(), 0x00002000, Qt::TopDockWidgetArea);
    CreateBar(BarKind::Fbd, kBarFbd, QString(), 0x00002000, Qt::TopDockWidgetArea);
    ShowFunctionBars(false);

    // Bars hidden at start: the command bars are made when they first show;
    // the simulation bar and the front face, whose failure stops the start
    // and whose state the sessions set while they are hidden, now.
    CreateBar(BarKind::Draw, kBarDraw, Text(41967), 0x02000001, Qt::LeftDockWidgetArea, BarBuild::WhenShown);
    if (!CreateBar(BarKind::Simulation, kBarSimulation, Text(34200), 0x10400007, Qt::RightDockWidgetArea,
                   BarBuild::NowHidden))
        return false;
    Bar(BarKind::Simulation)->SetDockable(false);
    // The automation's instrumentation bar shows with the window.
    CreateBar(BarKind::Instrumentation, kBarInstrumentation, Text(41789), 0x02000001, Qt::RightDockWidgetArea,
              m_flags.automation ? BarBuild::Now : BarBuild::WhenShown);
    if (!CreateBar(BarKind::FrontFace, kBarFrontFace, Text(38005), 0x40000001, Qt::RightDockWidgetArea,
                   BarBuild::NowHidden))
        return false;

    BuildMenus();
    setWindowTitle(Text(128));
    // The application's icon: this window's, and every dialog's that has none of its own.
    if (const CBaseRessources* ressources = GetBaseRessources())
        QApplication::setWindowIcon(CRessourcePictures(*ressources).LoadAppIcon());
    return true;
}

bool CIhmMainFrame::InitBarLayout()
{
    const auto floatBar = [this](ControlBar* bar, QPoint point) {
        if (!bar)
            return;
        bar->SetDockable(false);
        bar->FloatAt(point, Qt::Vertical);
        for (std::size_t i = 0; i < m_bars.size(); ++i)
            if (m_bars[i] == bar)
                m_firstPoints[i] = point;
    };
    if (ControlBar* draw = Bar(BarKind::Draw))
        draw->hide();
    floatBar(Bar(BarKind::Draw), {50, 100});
    floatBar(Bar(BarKind::Simulation), {100, 150});
    floatBar(Bar(BarKind::Instrumentation), {150, 200});
    if (ControlBar* face = Bar(BarKind::FrontFace)) {
        face->hide();
        floatBar(face, {200, 250});
    }
    LoadDockState(QString::fromLatin1(kLayoutName));

    if (ControlBar* zoom = Bar(BarKind::ZoomGauge))
        zoom->show();
    SetJauge(1, 0, false);
    ShowStandardBar(true);
    ShowFaceAvantBar(false);
    ShowFunctionBars(false);
    ShowSimuBar(3, 1);
    if (ControlBar* instrumentation = Bar(BarKind::Instrumentation)) {
        if (m_flags.automation) {
            // Made to show when first asked, the automation not known then.
            if (instrumentation->IsBuildPending())
                instrumentation->show();
            instrumentation->AddStyle(0x5000);
        } else {
            instrumentation->hide();
        }
    }
    for (BarKind kind : {BarKind::Draw, BarKind::Simulation})
        if (ControlBar* bar = Bar(kind))
            bar->AddStyle(0x5000);
    return true;
}

bool CIhmMainFrame::LoadDockState(const QString& name)
{
    if (!m_layoutStore)
        return false;
    return k52::ui::LoadBarLayout(*m_layoutStore, name, {m_bars.begin(), m_bars.end()});
}

void CIhmMainFrame::SaveDockState()
{
    if (m_layoutStore)
        k52::ui::SaveBarLayout(*m_layoutStore, QString::fromLatin1(kLayoutName), {m_bars.begin(), m_bars.end()});
}

void CIhmMainFrame::ShowStandardBar(bool show)
{
    if (ControlBar* bar = Bar(BarKind::Standard))
        bar->setVisible(show);
}

int CIhmMainFrame::ShowFaceAvantBar(bool show)
{
    ShowFloatingBar(BarKind::FrontFace, show);
    return m_neighbours.bars->IsFrontFaceRefreshing() ? 1 : 0;
}

int CIhmMainFrame::ShowFaceAvantBarAfterWrite()
{
    constexpr std::size_t kScreenBytes = 156;
    constexpr std::uint32_t kDestController = 1;
    std::array<std::uint8_t, kScreenBytes> screen{};
    bool read = false;
    if (m_readScreen) {
        read = m_readScreen(screen.data(), screen.size());
    } else if (GetCurrentDllChargeur()) {
        // The loader, now bound to the current connection, reads the raw
        // screen and the monitoring decodes it, as for the monitor thread:
        // the face shows the decoded record.
        CDllGestDll* libraries = GetGestDll();
        if (CDllDC43* monitoring = libraries ? libraries->GetDllMonitoring() : nullptr) {
            std::int32_t code = 0;
            read = monitoring->ReadEcran({kDestController, screen.data(), &code, nullptr}) != 0;
        }
    }
    if (read && m_neighbours.bars->ShowFrontFaceScreen(screen.data(), screen.size()))
        ShowFloatingBar(BarKind::FrontFace, true);
    return m_neighbours.bars->IsFrontFaceRefreshing() ? 1 : 0;
}

namespace {
// Set on a floating window once it has a place: it keeps it from then on.
const char* const kPlacedProperty = "k52Placed";
// The place chosen for a floating window, while it still stands there.
const char* const kPlacedAtProperty = "k52PlacedAt";
// Room between a window and the one it opens beside.
constexpr int kBesideGap = 8;
}  // namespace

QPoint CIhmMainFrame::Beside(const QWidget& neighbour)
{
    const QRect frame = neighbour.frameGeometry();
    return {frame.right() + 1 + kBesideGap, frame.top()};
}

KeepClear CIhmMainFrame::KeepClearOf(const QWidget& window) const
{
    KeepClear keepClear = m_keepClear ? m_keepClear() : KeepClear{};
    const std::vector<QRect> rows = CommandRows();
    keepClear.always.insert(keepClear.always.end(), rows.begin(), rows.end());
    // The workshop's other windows that float over the main window: its
    // bars and panels.
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other != this && other->isVisible() && !other->isMinimized()
            && other->windowType() == Qt::Tool)
            keepClear.always.push_back(other->frameGeometry());
    return keepClear;
}

void CIhmMainFrame::PlaceFloatingWindow(QWidget& window, QPoint wanted)
{
    if (!window.isVisible() || !window.isWindow() || window.property(kPlacedProperty).toBool())
        return;
    window.setProperty(kPlacedProperty, true);
    QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
    if (!screen)
        screen = this->screen();
    if (!screen)
        return;
    // The frame the desktop draws around it counts: it too must be on the
    // screen and clear of the rest (a window's move places its frame).
    const QPoint place = FreePlace(window.frameGeometry().size(), screen->availableGeometry(), KeepClearOf(window), wanted);
    window.setProperty(kPlacedAtProperty, place);
    window.move(place);
}

void CIhmMainFrame::KeepPlacedWindowOnScreen(QWidget& window)
{
    const QVariant placedAt = window.property(kPlacedAtProperty);
    if (!placedAt.isValid() || !window.isVisible())
        return;
    const QRect frame = window.frameGeometry();
    if (frame.topLeft() != placedAt.toPoint()) {
        // The person moved it: the place is theirs.
        window.setProperty(kPlacedAtProperty, QVariant());
        return;
    }
    // It grew where it was placed (its contents laid out once more, the
    // desktop's frame drawn around it): it moves back onto the screen.
    const QScreen* screen = window.screen();
    if (!screen || screen->availableGeometry().contains(frame))
        return;
    const QPoint place = FreePlace(frame.size(), screen->availableGeometry(), KeepClearOf(window), frame.topLeft());
    window.setProperty(kPlacedAtProperty, place);
    window.move(place);
}

void CIhmMainFrame::ShowFloatingBar(BarKind kind, bool show)
{
    ControlBar* bar = Bar(kind);
    if (!bar)
        return;
    bar->setVisible(show);
    if (!show || !bar->isFloating())
        return;
    // A bar that a stored layout or the person moved keeps its place, when
    // that place is on the screen and leaves the menus and the docked bars
    // in sight; else it comes onto the screen and off them, nearest it.
    if (bar->pos() != m_firstPoints[BarIndex(kind)]) {
        bar->setProperty(kPlacedProperty, true);
        // Judged once the mode's other bars have come and gone, and the
        // desktop has shown it where it may have put it itself: entering a
        // mode shows it while edition's function bars are still docked, and
        // moved off them it came back lower than where it stood.
        QTimer::singleShot(0, bar, [this, bar] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (bar->isVisible())
                KeepShownBarInReach(*bar);
        });
        return;
    }
    // Once the mode's other bars have come and gone and the diagram has
    // taken its new place.
    QTimer::singleShot(0, this, [this] { PlaceNewBars(); });
}

void CIhmMainFrame::KeepShownBarInReach(ControlBar& bar)
{
    const QRect frame = bar.frameGeometry();
    const QScreen* screen = bar.screen();
    if (!screen)
        return;
    // A place stored under another desktop, which framed and placed the
    // windows otherwise, may lie over the menus or the standard bar's New,
    // Open and Save: the bar comes off them, nearest that place.
    const std::vector<QRect> rows = CommandRows();
    const bool overRows = std::any_of(rows.begin(), rows.end(), [&frame](const QRect& row) { return row.intersects(frame); });
    if (!overRows && screen->availableGeometry().contains(frame))
        return;
    bar.move(FreePlace(frame.size(), screen->availableGeometry(), rows, frame.topLeft()));
}

std::vector<QRect> CIhmMainFrame::CommandRows() const
{
    std::vector<QRect> rows;
    if (QMenuBar* menus = menuBar(); menus && menus->isVisible())
        rows.emplace_back(menus->mapToGlobal(QPoint(0, 0)), menus->size());
    for (ControlBar* bar : m_bars)
        if (bar && bar->isVisible() && !bar->isFloating())
            rows.emplace_back(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    return rows;
}

void CIhmMainFrame::PlaceNewBars()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The simulation bar first, beside the diagram near the right of the
    // main window; the front face below it.
    const QRect area = frameGeometry();
    ControlBar* simulation = Bar(BarKind::Simulation);
    for (const BarKind kind : {BarKind::Simulation, BarKind::FrontFace}) {
        ControlBar* bar = Bar(kind);
        if (!bar || !bar->isVisible() || !bar->isFloating() || bar->property(kPlacedProperty).toBool()
            || bar->pos() != m_firstPoints[BarIndex(kind)])
            continue;
        QPoint wanted(area.right() - bar->frameGeometry().width(), area.top() + area.height() / 6);
        if (kind == BarKind::FrontFace && simulation && simulation->isVisible())
            wanted = QPoint(simulation->frameGeometry().left(), simulation->frameGeometry().bottom() + 1 + kBesideGap);
        PlaceFloatingWindow(*bar, wanted);
    }
}

void CIhmMainFrame::SetTargetRunState(int state)
{
    const IFrameDocument* document = GetActiveDocument();
    if (document && document->GetMode() == IShellDocument::kModeDebugging) {
        if (state == kRunStateRunning) {
            m_neighbours.bars->UpdateActivityIndicator(1, 1);
            m_indicatorState = state;
        } else if (state != m_lastRunState) {
            m_neighbours.bars->UpdateActivityIndicator(1, 0);
            m_indicatorState = state;
        }
    }
    m_lastRunState = state;
}

void CIhmMainFrame::UpdateStandardBarMode(int mode)
{
    m_neighbours.bars->UpdateActivityIndicator(mode == IShellDocument::kModeDebugging ? 1 : 0, 0);
}

void CIhmMainFrame::ToggleBar(BarKind kind)
{
    if (ControlBar* bar = Bar(kind))
        bar->setVisible(!bar->isVisibleTo(this));
}

void CIhmMainFrame::ShowFunctionBars(bool show)
{
    if (const IFrameDocument* document = GetActiveDocument()) {
        const int type = document->GetProgramType();
        if (type != IShellDocument::kFunctionBlockProgram && type != 0)
            return;
    }
    for (BarKind kind : {BarKind::Function, BarKind::Fbd})
        if (ControlBar* bar = Bar(kind); bar && bar->parentWidget())
            bar->setVisible(show);
}

void CIhmMainFrame::SetJauge(int maximum, int position, bool visible)
{
    m_neighbours.bars->SetGauge(visible, maximum, position);
}

void CIhmMainFrame::ShowSimuBar(int mode, int)
{
    ControlBar* bar = Bar(BarKind::Simulation);
    if (mode == IShellDocument::kModeEdition) {
        m_simuBarsShown = false;
        if (bar)
            bar->hide();
    } else if (mode == IShellDocument::kModeDebugging || mode == IShellDocument::kModeSimulation) {
        m_simuBarsShown = true;
        const IFrameDocument* document = GetActiveDocument();
        m_neighbours.bars->SetSimuMode(mode, document ? document->GetProgramType() : 2);
        ShowFloatingBar(BarKind::Simulation, IsSimuBarWanted());
    }
}

bool CIhmMainFrame::IsSimulationBarActive()
{
    return m_simuBarsShown;
}

void CIhmMainFrame::UpdateFunctionBarsForMode(int oldMode, int newMode)
{
    ControlBar* function = Bar(BarKind::Function);
    if (newMode == IShellDocument::kModeEdition && m_functionBarsHidden) {
        ShowFunctionBars(true);
        m_functionBarsHidden = false;
    } else if (oldMode == IShellDocument::kModeEdition && newMode != oldMode && function
               && function->isVisibleTo(this)) {
        ShowFunctionBars(false);
        m_functionBarsHidden = true;
    } else {
        m_functionBarsHidden = false;
    }
}
