// What the screen shows of a widget: the frame its window last flushed, cut
// to the widget (or to `within`, in the widget's coordinates). A change the
// program made without repainting does not show here, as it does not on a
// person's screen; QWidget::grab() would paint the widget anew and hide
// that. Updates asked for are painted only when the loop turns: let it turn
// first (QCoreApplication::processEvents()). Null when the widget is not
// shown in a window yet.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>

inline QImage FlushedFrame(QWidget& widget, QRect within = {})
{
    QWidget* top = widget.window();
    QScreen* screen = top->screen();
    if (!screen || !top->windowHandle() || !widget.isVisible())
        return {};
    const QRect part = within.isNull() ? widget.rect() : within.intersected(widget.rect());
    if (part.isEmpty())
        return {};
    const QPoint origin = widget.mapTo(top, part.topLeft());
    return screen->grabWindow(top->winId(), origin.x(), origin.y(), part.width(), part.height()).toImage();
}

// The same, of a widget whose window was shown: once the window is on the
// screen and the loop has painted the updates asked for. Null when the
// window never shows.
inline QImage ShownFrame(QWidget& widget, QRect within = {})
{
    if (!QTest::qWaitForWindowExposed(widget.window()))
        return {};
    QCoreApplication::processEvents();
    return FlushedFrame(widget, within);
}
