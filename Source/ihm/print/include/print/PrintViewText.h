// Fonts and text boxes of the hidden cover and table views. They lay out in
// screen pixels whatever device they end up on, so their fonts have pixel
// sizes and their measures do not depend on the printer.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// Sans serif (Arial's metric twin) of that many points at the screen's
// resolution.
QFont PrintViewFont(double points, double screenDpi, bool bold = false);
// The titles' bold font of height 16.
QFont PrintViewTitleFont();
// The box a text needs with Qt's alignment and wrapping flags; `width` 0
// lays it out on one line (or on its own line breaks).
QSize MeasurePrintText(const QFont& font, const QString& text, int width, int flags);
// One text line's height.
int PrintTextLineHeight(const QFont& font);
// Tabs expanded to spaces, as the device captions show them.
QString ExpandPrintTabs(const QString& text);
// A one-line title at the left in a box 1.1 times its width, a line across
// `width` under it; its height on one line.
int DrawPrintViewTitle(QPainter& painter, const QString& title, int y, int width);
