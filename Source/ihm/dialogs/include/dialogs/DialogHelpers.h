// Helpers of the dialogs: the integer field exchange, the non-zero range
// check, text drawing and centring a window on the screen.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <utility>

class QBoxLayout;
class QPainter;
class QWidget;

namespace k52::ui {
class ControlRegistry;
class DataExchange;
}

// An integer edit field: "%d" when filling; when reading, an empty text
// keeps the value, otherwise blanks, a signed decimal number and blanks.
void DDX_IntFormat(k52::ui::DataExchange& exchange, int id, int& value);
// The value within minimum..maximum when reading, and never 0.
void DDV_NonZeroMinMax(k52::ui::DataExchange& exchange, long value, long minimum, long maximum);

// Draws the text in the rectangle with Qt alignment and wrapping flags;
// returns the height of the drawn text.
int DrawTextDC(QPainter& painter, const QString& text, const QRect& rectangle, int flags);
// Moves the window, without resizing it, to the centre of the primary screen.
void CenterWindowOnScreen(QWidget& window);

// Adds to `layout` one push button per {control number, text number},
// registered with the dialog so that a click is the command of its number.
void AddDialogButtons(QWidget& dialog, k52::ui::ControlRegistry& controls, QBoxLayout& layout,
                      std::initializer_list<std::pair<int, std::uint32_t>> buttons);
