#include "controls/IhmCtrlColorPropertySheet.h"

#include <QEvent>
#include <QPainter>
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
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CIhmCtrlColorTab::Paint(QTabBar& tabs) const
{
    const ShellColours& colours = InterfaceColours();
    QPainter painter(&tabs);
    painter.fillRect(tabs.rect(), colours.buttonFace);
    painter.setPen(colours.windowText);
    for (int i = 0; i < tabs.count(); ++i) {
        const QRect item = tabs.tabRect(i);
        painter.fillRect(item, colours.buttonFace);
        painter.drawText(item, Qt::AlignCenter | Qt::TextSingleLine, tabs.tabText(i).left(kMaxTabText));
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
    if (!TabBar() || GetPageCount() == 0 || !GetActivePage())
        return;
    std::optional<int> buttonTop;
    for (int id : {k52::ui::kIdOk, k52::ui::kIdApply, k52::ui::kIdBack, k52::ui::kIdNext, k52::ui::kIdFinish}) {
        const QWidget* button = GetDlgItem(id);
        if (button && !button->isHidden()) {
            buttonTop = button->mapTo(this, QPoint(0, 0)).y();
            break;
        }
    }
    if (auto area = SheetTabArea(rect(), buttonTop))
        m_tabArea = area;
}
