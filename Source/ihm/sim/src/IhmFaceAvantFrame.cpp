#include "sim/IhmFaceAvantFrame.h"

#include <QEvent>
#include <QKeyEvent>
#include <QToolButton>

#include "platform/ui/ControlBar.h"

CIhmFaceAvantFrame::CIhmFaceAvantFrame()
{
    // No borders, no padding: the item and the view over it fill the bar.
    m_item = new QToolButton(this);
    m_item->setProperty("controlId", kDisabledItem);
    m_item->setEnabled(false);
    m_item->setAutoRaise(true);
    m_view = new CIhmFaceAvantView(this);
    m_item->setGeometry(QRect(QPoint(0, 0), m_view->GetFaceSize()));
    m_view->move(0, 0);
    m_view->raise();
    setFixedSize(m_view->GetFaceSize());
}

bool CIhmFaceAvantFrame::Create(k52::ui::ControlBar& bar)
{
    m_bar = &bar;
    bar.setWidget(this);
    // Shown and hidden through the bar, whether or not the main window is
    // on screen yet.
    bar.installEventFilter(this);
    return true;
}

void CIhmFaceAvantFrame::RedrawView()
{
    if (m_view)
        m_view->RedrawView();
}

bool CIhmFaceAvantFrame::SetRefreshTimer(bool on)
{
    return m_view && m_view->SetRefreshTimer(on);
}

void CIhmFaceAvantFrame::FrontFaceKey(const QKeyEvent& key)
{
    if (!m_view || !m_bar || !m_bar->isVisibleTo(m_bar->parentWidget()))
        return;
    // The view takes its own keys when it has the focus.
    if (m_view->hasFocus())
        return;
    m_view->HandleKey(key.key(), key.type() == QEvent::KeyPress, key.isAutoRepeat());
}

bool CIhmFaceAvantFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bar) {
        if (event->type() == QEvent::ShowToParent)
            SetRefreshTimer(true);
        else if (event->type() == QEvent::HideToParent)
            SetRefreshTimer(false);
    }
    return QWidget::eventFilter(watched, event);
}
