// Helpers of the dialogs: the integer field exchange, the non-zero range
// check, text drawing, centring a window on the screen and list columns
// that show their texts whole.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>

class QAbstractItemView;
class QBoxLayout;
class QHeaderView;
class QTreeView;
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

// The caption of the program's message boxes, which its own boxes (the
// wait and work windows) take too: the application's title.
QString AppCaption();

// Draws the text in the rectangle with Qt alignment and wrapping flags;
// returns the height of the drawn text.
int DrawTextDC(QPainter& painter, const QString& text, const QRect& rectangle, int flags);
// Moves the window, without resizing it, to the centre of the primary screen.
void CenterWindowOnScreen(QWidget& window);
// Where a window at `window` goes to leave `inSight` uncovered: unmoved when
// it covers none of it, else just below it when it fits on the screen there,
// else just above it, kept within the screen's width.
QPoint PlaceClearOf(const QRect& window, const QRect& inSight, const QRect& screen);
// Moves the window so, on the screen that shows it (rectangles global).
void MoveClearOf(QWidget& window, const QRect& inSight);

// The narrowest width of a list column that shows its header and the
// texts of its rows whole.
int ColumnTextWidth(const QAbstractItemView& view, const QHeaderView& header, int column);
// Gives each column its width, or more where its header or a row's text
// would be cut: call it again once the rows are filled.
void SetColumnWidthsFittingTexts(QTreeView& list, std::span<const int> widths);

// Adds to `layout` one push button per {control number, text number},
// registered with the dialog so that a click is the command of its number.
void AddDialogButtons(QWidget& dialog, k52::ui::ControlRegistry& controls, QBoxLayout& layout,
                      std::initializer_list<std::pair<int, std::uint32_t>> buttons);
