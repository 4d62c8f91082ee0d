#include "platform/ui/BarLayout.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "platform/ui/ControlBar.h"

namespace k52::ui {

namespace {
// Screen coordinates that a layout may hold.
constexpr int kMaxCoordinate = 32767;

QString SummaryGroup(const QString& name)
{
    return name + QStringLiteral("-Summary");
}
QString BarGroup(const QString& name, int index)
{
    return QStringLiteral("%1-Bar%2").arg(name).arg(index);
}
const QString kBars = QStringLiteral("Bars");
// The width the bar last floated with.
const QString kMruWidth = QStringLiteral("MRUWidth");

int Bounded(std::optional<int> value, int low, int high, int fallback)
{
    if (!value || *value < low || *value > high)
        return fallback;
    return *value;
}

Qt::DockWidgetArea AreaOf(int side)
{
    switch (side) {
    case 1: return Qt::LeftDockWidgetArea;
    case 2: return Qt::RightDockWidgetArea;
    case 3: return Qt::BottomDockWidgetArea;
    default: return Qt::TopDockWidgetArea;
    }
}
int SideOf(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::LeftDockWidgetArea: return 1;
    case Qt::RightDockWidgetArea: return 2;
    case Qt::BottomDockWidgetArea: return 3;
    default: return 0;
    }
}
// The place where a floating bar's window lies inside the available area of
// its screen (where no panel covers it), else of the primary screen: one
// stored with its caption off the screen (dragged above the top, a screen
// unplugged since) would come back with its close button and first tools out
// of reach. One larger than the area keeps its caption's corner on it.
QPoint OnTheScreen(const QRect& frame)
{
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return frame.topLeft();
    const QRect area = screen->availableGeometry();
    return {std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)),
            std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1))};
}
}  // namespace

bool IsStoredLayoutValid(const LayoutStore& store, const QString& name)
{
    const std::optional<int> count = store.Read(SummaryGroup(name), kBars);
    if (!count || *count < 0 || *count >= kMaxStoredBars)
        return false;
    for (int i = 0; i < *count; ++i) {
        const std::optional<int> bars = store.Read(BarGroup(name, i), kBars);
        if (bars ? (*bars < 0 || *bars >= kMaxStoredBars) : i >= 9)
            return false;
    }
    return true;
}

void SaveBarLayout(LayoutStore& store, const QString& name, const std::vector<ControlBar*>& bars)
{
    int index = 0;
    for (ControlBar* bar : bars) {
        if (!bar)
            continue;
        const QString group = BarGroup(name, index++);
        auto* frame = qobject_cast<QMainWindow*>(bar->parentWidget());
        store.Write(group, QStringLiteral("BarID"), bar->BarId());
        store.Write(group, kBars, 0);
        store.Write(group, QStringLiteral("Visible"), bar->isVisibleTo(bar->parentWidget()) ? 1 : 0);
        store.Write(group, QStringLiteral("Floating"), bar->isFloating() ? 1 : 0);
        store.Write(group, QStringLiteral("Horz"), bar->Orientation() == Qt::Horizontal ? 1 : 0);
        store.Write(group, QStringLiteral("XPos"), bar->isFloating() ? bar->x() : bar->FloatingPoint().x());
        store.Write(group, QStringLiteral("YPos"), bar->isFloating() ? bar->y() : bar->FloatingPoint().y());
        store.Write(group, QStringLiteral("DockSide"), frame ? SideOf(frame->dockWidgetArea(bar)) : 0);
        if (const std::optional<int> width = bar->FloatingWidth())
            store.Write(group, kMruWidth, *width);
    }
    store.Write(SummaryGroup(name), kBars, index);
}

bool LoadBarLayout(const LayoutStore& store, const QString& name, const std::vector<ControlBar*>& bars)
{
    if (!IsStoredLayoutValid(store, name))
        return false;
    const int count = *store.Read(SummaryGroup(name), kBars);
    for (int i = 0; i < count; ++i) {
        const QString group = BarGroup(name, i);
        const std::optional<int> id = store.Read(group, QStringLiteral("BarID"));
        ControlBar* bar = nullptr;
        for (ControlBar* candidate : bars)
            if (candidate && id && candidate->BarId() == *id)
                bar = candidate;
        if (!bar)
            continue;
        const bool floating = Bounded(store.Read(group, QStringLiteral("Floating")), 0, 1, 0) != 0;
        const QPoint point(Bounded(store.Read(group, QStringLiteral("XPos")), -kMaxCoordinate, kMaxCoordinate, 0),
                           Bounded(store.Read(group, QStringLiteral("YPos")), -kMaxCoordinate, kMaxCoordinate, 0));
        const Qt::Orientation orientation =
            Bounded(store.Read(group, QStringLiteral("Horz")), 0, 1, 1) ? Qt::Horizontal : Qt::Vertical;
        // A width of none or beyond any screen gives the bar its contents' own.
        const std::optional<int> width = store.Read(group, kMruWidth);
        const std::optional<int> checkedWidth =
            width && *width > 0 && *width <= kMaxCoordinate ? width : std::nullopt;
        if (floating || !bar->IsDockable()) {
            bar->FloatAt(point, orientation);
            bar->SetFloatingWidth(checkedWidth);
            const QPoint shown = OnTheScreen(bar->frameGeometry());
            if (shown != point)
                bar->FloatAt(shown, orientation);
        } else if (auto* frame = qobject_cast<QMainWindow*>(bar->parentWidget())) {
            const Qt::DockWidgetArea area = AreaOf(Bounded(store.Read(group, QStringLiteral("DockSide")), 0, 3, 0));
            const bool wasFloating = bar->isFloating();
            if (wasFloating)
                bar->setFloating(false);
            // A bar already docked on its side keeps its row there.
            if (wasFloating || frame->dockWidgetArea(bar) != area)
                frame->addDockWidget(area, bar);
            // Kept for when it floats again.
            if (checkedWidth)
                bar->SetFloatingWidth(*checkedWidth);
        }
        bar->setVisible(Bounded(store.Read(group, QStringLiteral("Visible")), 0, 1, 1) != 0);
    }
    return true;
}

}  // namespace k52::ui
