// The Window menu's commands of a frame of many documents: the program
// windows in a cascade, side by side, or their minimised windows laid out
// again along the bottom; and the list of the windows, to bring one to the
// front.
#include "frame/IhmMainFrame.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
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

// Marks the entries the list adds, to take them out at the next opening.
const char* const kWindowEntry = "k52WindowEntry";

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

void CIhmMainFrame::ShowWindowList(QMenu& menu)
{
    for (QAction* action : menu.actions())
        if (action->property(kWindowEntry).toBool())
            delete action;
    if (!m_mdi)
        return;
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible())
            windows << window;
    if (windows.isEmpty())
        return;
    menu.addSeparator()->setProperty(kWindowEntry, true);
    constexpr int kKeyedEntries = 9;  // "&1" to "&9"
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        QString title = window->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = menu.addAction(number <= kKeyedEntries ? QStringLiteral("&%1 %2").arg(number).arg(title)
                                                                : QStringLiteral("%1 %2").arg(number).arg(title));
        entry->setProperty(kWindowEntry, true);
        entry->setCheckable(true);
        entry->setChecked(window == m_mdi->activeSubWindow());
        connect(entry, &QAction::triggered, this, [this, shown = QPointer<QMdiSubWindow>(window)] {
            if (shown && m_mdi)
                m_mdi->setActiveSubWindow(shown);
        });
    }
}
