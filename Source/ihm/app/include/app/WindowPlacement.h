// Where the workshop's windows open: inside the screen, wide enough for their
// caption, whatever their texts make of their size.
#pragma once

#include <QObject>
#include <QRect>

class QString;
class QWidget;

// The frame moved, and cut to the area where it is larger, so that it lies
// inside the area.
QRect PlaceInside(QRect frame, const QRect& area);
// A shown window moved inside the available area of its screen (where no
// panel covers it); one larger than that area is made no larger.
void KeepInsideScreen(QWidget& window);
// The width a window needs for its caption to show whole in its title bar
// (the caption, the window's icon and its buttons).
int CaptionWidth(const QWidget& window);
// The width of a one-line field that shows the text whole.
int FieldWidthFor(const QWidget& field, const QString& text);

// Installed on the application: every dialog, as it shows, is widened to its
// caption and kept inside the screen.
class CWindowPlacement : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
