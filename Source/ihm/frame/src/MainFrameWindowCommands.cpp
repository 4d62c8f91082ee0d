// The Window menu's commands of a frame of many documents: the program
// windows in a cascade, side by side, or their minimised windows laid out
// again along the bottom.
#include "frame/IhmMainFrame.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace {

constexpr unsigned kCmdArrangeIcons = 57649;
constexpr unsigned kCmdCascade = 57650;
constexpr unsigned kCmdTile = 57651;

// The shown windows that are minimised, or those that are not, in the
// order they were made.
QList<QMdiSubWindow*> Shown(QMdiArea& area, bool minimised)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && window->isMinimized() == minimised)
            windows << window;
    return windows;
}

// Minimised windows side by side from the bottom-left corner.
void ArrangeMinimised(QMdiArea& area)
{
    int x = 0;
    const int bottom = area.viewport()->height();
    for (QMdiSubWindow* window : Shown(area, true)) {
        window->move(x, bottom - window->height());
        x += window->width();
    }
}

// Each window one title bar lower and further right than the one before,
// as large as the area leaves them, the active one on top.
void Cascade(QMdiArea& area)
{
    const QList<QMdiSubWindow*> windows = Shown(area, false);
    if (windows.isEmpty())
        return;
    QMdiSubWindow* active = area.activeSubWindow();
    const int step = area.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front());
    const int shift = step * static_cast<int>(windows.size() - 1);
    const QSize size(std::max(area.viewport()->width() - shift, 1), std::max(area.viewport()->height() - shift, 1));
    int offset = 0;
    for (QMdiSubWindow* window : windows) {
        window->showNormal();
        window->setGeometry(QRect(QPoint(offset, offset), size.expandedTo(window->minimumSize())));
        window->raise();
        offset += step;
    }
    if (active && windows.contains(active))
        area.setActiveSubWindow(active);
}

}  // namespace

void CIhmMainFrame::InstallWindowCommands()
{
    OnCommand(kCmdCascade, [this] {
        if (m_mdi)
            Cascade(*m_mdi);
    });
    OnCommand(kCmdTile, [this] {
        if (m_mdi)
            m_mdi->tileSubWindows();
    });
    OnCommand(kCmdArrangeIcons, [this] {
        if (m_mdi)
            ArrangeMinimised(*m_mdi);
    });
    // As the platform's frame: enabled while a document's window is active.
    for (unsigned id : {kCmdCascade, kCmdTile, kCmdArrangeIcons})
        OnUpdate(id, [this](k52::ui::CommandState& state) { state.enabled = m_mdi && m_mdi->activeSubWindow(); });
}
