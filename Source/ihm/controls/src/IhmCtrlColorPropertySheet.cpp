/*
 * Draws the tab bar of a property sheet in the interface's colours and works out the area left for
 * the tabs. An event filter takes over the bar's paint events, while the bar keeps its own
 * geometry and input. OnInitDialog attaches the filter after the base class has set up the sheet,
 * and the tab area is computed there and again on each resize.
 */
#include "controls/IhmCtrlColorPropertySheet.h"

#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QTabBar>

#include "controls/InterfaceColours.h"
#include "controls/SheetTabArea.h"

void CIhmCtrlColorTab::Attach(QTabBar* tabs)
{
    if (tabs)
        tabs->installEventFilter(this);
}

bool CIhmCtrlColorTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        if (auto* tabs = qobject_cast<QTabBar*>(watched)) {
            Paint(*tabs);
            // Returning true stops the event here, so the bar does not draw its own look over this
            // one.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CIhmCtrlColorTab::Paint(QTabBar& tabs) const
{
    const ShellColours& colours = InterfaceColours();
    // Both edge colours follow the face colour: a grey of 192 gives a light edge of 255, since 288
    // is capped, and a shadow of 192 / 1.6 = 120.
    const QColor light = colours.buttonFace.lighter(150);
    const QColor shadow = colours.buttonFace.darker(160);
    QPainter painter(&tabs);
    painter.fillRect(tabs.rect(), colours.buttonFace);
    const int current = tabs.currentIndex();
    const int bottom = tabs.rect().bottom();
    // The edge the pages stand on, open under the open page's tab.
    painter.setPen(light);
    painter.drawLine(0, bottom, tabs.width() - 1, bottom);
    for (int i = 0; i < tabs.count(); ++i) {
        const bool open = i == current;
        // Every tab has its raised frame; the open page's stands higher and
        // wider than the others and joins the page below it.
        const QRect item = open ? tabs.tabRect(i) : tabs.tabRect(i).adjusted(2, 2, -2, 0);
        painter.fillRect(item, colours.buttonFace);
        painter.setPen(light);
        // The side lines start 2 pixels below the top, and the top line stops 2 pixels short of
        // each side, which leaves the corners cut.
        painter.drawLine(item.left(), item.bottom() - (open ? 0 : 1), item.left(), item.top() + 2);
        painter.drawLine(item.left() + 2, item.top(), item.right() - 2, item.top());
        painter.setPen(shadow);
        painter.drawLine(item.right(), item.top() + 2, item.right(), item.bottom() - (open ? 0 : 1));
        QFont font = tabs.font();
        font.setBold(open);
        painter.setFont(font);
        painter.setPen(colours.windowText);
        painter.drawText(item, Qt::AlignCenter | Qt::TextSingleLine, tabs.tabText(i).left(kMaxTabText));
        // The tabs holding the focus say so with a dotted frame in the open
        // tab: the arrow keys then turn the pages.
        if (open && tabs.hasFocus()) {
            painter.setPen(QPen(colours.windowText, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            // drawRect with a one-pixel pen reaches one pixel past the rectangle's right edge, so
            // -4 leaves the same 3-pixel gap there as on the left.
            painter.drawRect(item.adjusted(3, 3, -4, -3));
        }
    }
}

CIhmCtrlColorPropertySheet::CIhmCtrlColorPropertySheet(const QString& caption, QWidget* parent)
    : k52::ui::PropertySheet(caption, parent)
{
    QPalette sheet = palette();
    sheet.setColor(QPalette::Window, InterfaceColours().buttonFace);
    setPalette(sheet);
    setAutoFillBackground(true);
}

void CIhmCtrlColorPropertySheet::HideApplyButton()
{
    // A button that does not exist is passed over, so this has an effect only once the sheet has
    // created it.
    if (QWidget* button = GetDlgItem(k52::ui::kIdApply))
        button->hide();
}

void CIhmCtrlColorPropertySheet::HideCancelButton()
{
    if (QWidget* button = GetDlgItem(k52::ui::kIdCancel))
        button->hide();
}

bool CIhmCtrlColorPropertySheet::OnInitDialog()
{
    const bool result = k52::ui::PropertySheet::OnInitDialog();
    m_tab.Attach(TabBar());
    LayOutTabs();
    return result;
}

void CIhmCtrlColorPropertySheet::resizeEvent(QResizeEvent* event)
{
    k52::ui::PropertySheet::resizeEvent(event);
    LayOutTabs();
}

void CIhmCtrlColorPropertySheet::LayOutTabs()
{
    // A resize can come before the sheet has its tabs or an active page; there is nothing to lay
    // out then.
    if (!TabBar() || GetPageCount() == 0 || !GetActivePage())
        return;
    std::optional<int> buttonTop;
    // The first button of this list that is not hidden gives the top of the button row, in the
    // sheet's coordinates. isHidden is used because isVisible is false for every child until the
    // sheet itself is shown. Cancel is not looked at: with only Cancel left, no button top is
    // passed on.
    for (int id : {k52::ui::kIdOk, k52::ui::kIdApply, k52::ui::kIdBack, k52::ui::kIdNext, k52::ui::kIdFinish}) {
        const QWidget* button = GetDlgItem(id);
        if (button && !button->isHidden()) {
            buttonTop = button->mapTo(this, QPoint(0, 0)).y();
            break;
        }
    }
    // When no area comes back, the last good one is kept.
    if (auto area = SheetTabArea(rect(), buttonTop))
        m_tabArea = area;
}
