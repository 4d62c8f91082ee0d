/*
 * Keeps windows within the usable screen area and wide enough for their captions. The event filter
 * does this for dialogs as they are shown, with the sizing functions above it.
 */
#include "app/WindowPlacement.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>

QRect PlaceInside(QRect frame, const QRect& area)
{
    if (!area.isValid())
        return frame;
    // The size is cut first, so that the upper bounds of the clamps below never fall under the
    // lower ones. QRect::right() is the last column inside: with an area of 0 to 1919, a frame 400
    // wide at 1800 moves to 1919 - 400 + 1 = 1520.
    frame.setWidth(std::min(frame.width(), area.width()));
    frame.setHeight(std::min(frame.height(), area.height()));
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
    return frame;
}

void KeepInsideScreen(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = window.frameGeometry();
    const QRect placed = PlaceInside(frame, screen->availableGeometry());
    if (placed == frame)
        return;
    // The frame's border and title stay around the client area.
    const QRect client = window.geometry();
    const QMargins border(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                          frame.bottom() - client.bottom());
    // resize() takes the client size while move() places the frame, so the border is taken off the
    // size only.
    if (placed.size() != frame.size())
        window.resize(placed.size().shrunkBy(border));
    window.move(placed.topLeft());
}

int CaptionWidth(const QWidget& window)
{
    // The icon, the three buttons and the gaps of a usual title bar.
    constexpr int kTitleBarExtras = 150;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarExtras;
}

int FieldWidthFor(const QWidget& field, const QString& text)
{
    // The frame and the inner margins of a line edit on either side.
    constexpr int kFieldMargins = 16;
    return field.fontMetrics().horizontalAdvance(text) + kFieldMargins;
}

bool CWindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow()) {
            // A caption cut in its middle names nothing.
            const int captionWidth = CaptionWidth(*dialog);
            // The dialog's maximum width still limits the widening.
            if (dialog->width() < captionWidth)
                dialog->resize(std::min(captionWidth, dialog->maximumWidth()), dialog->height());
            // Comes after the widening, which may have pushed the right edge off the screen.
            KeepInsideScreen(*dialog);
        }
    }
    return QObject::eventFilter(watched, event);
}
