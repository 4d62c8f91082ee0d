// Drawing helpers for the parameter summaries and details of blocks and of the
// controller description: a text behind a small tick icon, a table of texts,
// comparison symbols and lines.
#pragma once

#include "platform/DrawSurface.h"

#include <QString>

#include <cstdint>

namespace fct {

using k52::platform::IDrawSurface;
using k52::platform::SurfaceRect;
using k52::platform::SurfaceSize;

// The format with a blank before and after it, filled with `second` then
// `first`, measured behind bitmap 736 (ticked false) or 737: the text's
// rectangle at `origin`'s top-left, widened by the bitmap and at least as
// high as it.
SurfaceRect MeasureIconText(IDrawSurface& dc, const QString& format, bool ticked, const SurfaceRect& origin,
                            const QString& first, const QString& second);
// Draws the bitmap at the rectangle's left, bottom-aligned, the text to its right.
void DrawIconText(IDrawSurface& dc, const QString& format, bool ticked, const SurfaceRect& rect,
                  const QString& first, const QString& second);
SurfaceRect MeasureIconTextById(IDrawSurface& dc, std::uint32_t formatNumber, bool ticked,
                                const SurfaceRect& origin, const QString& first, const QString& second);
void DrawIconTextById(IDrawSurface& dc, std::uint32_t formatNumber, bool ticked, const SurfaceRect& rect,
                      const QString& first, const QString& second);

// A table: rows ended by "\n", cells separated by "\t"; as many columns as
// the first row has. Width = margin x (columns + 1) + column widths + 2;
// height = rows x row height + margin x (rows + 1).
SurfaceSize MeasureTextTable(IDrawSurface& dc, const QString& text, int margin, bool equalWidths);
// Draws the cells with the rows spread over the rectangle, and the grid;
// a rectangle wider than the table widens its last column.
void DrawTextTable(IDrawSurface& dc, const QString& text, const SurfaceRect& rect, int margin, bool equalWidths);

// Comparison kinds: 1 =, 2 <, 3 >, 4 not equal, 5 <=, 6 >=.
void DrawComparisonSymbol(IDrawSurface& dc, int top, int left, int kind);
// "left text <symbol> right text", the texts without their prefix up to "_".
void DrawComparisonLine(IDrawSurface& dc, int x, int y, const QString& leftText, const QString& rightText,
                        int kind);

// Lines of text ended by "\n", tabs expanded: the widest line's width and
// the sum of the lines' heights; drawn one under the other from the top-left.
SurfaceSize MeasureTextLines(IDrawSurface& dc, const QString& text);
void DrawTextLines(IDrawSurface& dc, const QString& text, const SurfaceRect& rect);

// The text with its second character lower-cased (when it has one).
QString LowerSecondChar(const QString& text);

}  // namespace fct
