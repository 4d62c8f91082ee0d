/*
 * Watches the application's events for modal windows that show and hide, and reports when the
 * first one comes up and when the last one goes. Windows that the owner's test claims as its own
 * are left out.
 */
#include "platform/ui/ModalBoxWatch.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace k52::ui {

ModalBoxWatch::ModalBoxWatch(std::function<bool(const QWidget*)> own, std::function<void()> firstShown,
                             std::function<void()> lastGone)
    : m_own(std::move(own)), m_firstShown(std::move(firstShown)), m_lastGone(std::move(lastGone))
{
}

ModalBoxWatch::~ModalBoxWatch()
{
    Stop();
}

void ModalBoxWatch::Start()
{
    if (m_watching || !qApp)
        return;
    m_watching = true;
    qApp->installEventFilter(this);
}

void ModalBoxWatch::Stop()
{
    if (m_watching && qApp)
        qApp->removeEventFilter(this);
    m_watching = false;
    m_boxes.clear();
}

bool ModalBoxWatch::BoxUp()
{
    // A box deleted or hidden without a word to Gone drops out here, so it cannot hold back the
    // next report.
    std::erase_if(m_boxes, [](const QPointer<QWidget>& box) { return !box || !box->isVisible(); });
    return !m_boxes.empty();
}

void ModalBoxWatch::Shown(QWidget* window)
{
    if ((m_own && m_own(window)) || std::find(m_boxes.begin(), m_boxes.end(), window) != m_boxes.end())
        return;
    // Asked before the window joins the list: a second box over an open one gives false and no
    // report.
    const bool first = !BoxUp();
    m_boxes.emplace_back(window);
    if (first && m_firstShown)
        m_firstShown();
}

void ModalBoxWatch::Gone(QWidget* window)
{
    const auto found = std::find(m_boxes.begin(), m_boxes.end(), window);
    // Windows never listed, such as the owner's own, must not set off the last report.
    if (found == m_boxes.end())
        return;
    m_boxes.erase(found);
    if (!BoxUp() && m_lastGone)
        m_lastGone();
}

bool ModalBoxWatch::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || !widget->isModal())
        return false;
    if (event->type() == QEvent::Show)
        Shown(widget);
    else
        Gone(widget);
    // The events are only observed and go on to their widget.
    return false;
}

}  // namespace k52::ui
