#include "platform/ui/BarLayout.h"

#include <QMainWindow>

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
        if (floating || !bar->IsDockable()) {
            bar->FloatAt(point, orientation);
        } else if (auto* frame = qobject_cast<QMainWindow*>(bar->parentWidget())) {
            const Qt::DockWidgetArea area = AreaOf(Bounded(store.Read(group, QStringLiteral("DockSide")), 0, 3, 0));
            const bool wasFloating = bar->isFloating();
            if (wasFloating)
                bar->setFloating(false);
            // A bar already docked on its side keeps its row there.
            if (wasFloating || frame->dockWidgetArea(bar) != area)
                frame->addDockWidget(area, bar);
        }
        bar->setVisible(Bounded(store.Read(group, QStringLiteral("Visible")), 0, 1, 1) != 0);
    }
    return true;
}

}  // namespace k52::ui
