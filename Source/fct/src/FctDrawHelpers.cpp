/*
 * Measures and draws small parts of block pictures on a drawing surface: text beside a tick
 * bitmap, ruled text tables, comparisons and multi-line text. A caller measures first, reserves a
 * rectangle, then draws into it. Drawing a table measures it again instead of keeping a result, so
 * both calls need the same text, margin and width option. No state is kept between calls.
 */
#include "fct/FctDrawHelpers.h"

#include "base/BaseUserInteraction.h"
#include "fct/FctPictures.h"

#include <algorithm>
#include <vector>

namespace fct {

namespace {

constexpr int kComparisonBox = 10;      // width of a comparison symbol
constexpr int kComparisonLineHeight = 32;

std::u16string Wide(const QString& text)
{
    return text.toStdU16String();
}

k52::platform::PictureHandle TickBitmap(bool ticked)
{
    IFctResources* resources = GetFctResources();
    return resources ? resources->LoadBitmapResource(ticked ? kBitmapTicked : kBitmapUnticked)
                     : k52::platform::PictureHandle{};
}

QString IconText(const QString& format, const QString& first, const QString& second)
{
    // Measuring and drawing both build their text here, so the blanks at either end are part of
    // the measured width.
    return FormatText(u' ' + format + u' ', {second, first});
}

// The cells of a table, row by row; a trailing "\n" ends the last row.
struct Table {
    std::vector<QStringList> rows;
    int columns = 0;
    std::vector<int> widths;
    int rowHeight = 0;
};

Table MeasureTable(IDrawSurface& dc, const QString& text, bool equalWidths)
{
    Table table;
    QStringList lines = text.split(u'\n');
    // A final newline makes split return an extra empty line, which would count as a row.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The first row fixes the number of columns. Later rows lose surplus cells, while shorter ones
    // stay short: "A\tB\nC" gives two columns with rows of two cells and one.
    table.columns = int(text.section(u'\n', 0, 0).count(u'\t')) + 1;
    table.widths.assign(std::size_t(table.columns), 0);
    for (const QString& line : lines) {
        QStringList cells = line.split(u'\t');
        if (cells.size() > table.columns)
            cells = cells.mid(0, table.columns);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const QString& cell = cells[c];
            // A cell of one blank is measured as an "x", which gives its column the width of a
            // letter.
            const SurfaceSize size = dc.MeasureText(Wide(cell == QStringLiteral(" ") ? QStringLiteral("x") : cell));
            table.widths[std::size_t(c)] = std::max(table.widths[std::size_t(c)], size.cx + 2);
            table.rowHeight = std::max(table.rowHeight, size.cy);
        }
        table.rows.push_back(cells);
    }
    if (equalWidths) {
        // There is at least one column, even for an empty text, so max_element has something to
        // point to.
        const int widest = *std::max_element(table.widths.begin(), table.widths.end());
        std::fill(table.widths.begin(), table.widths.end(), widest);
    }
    return table;
}

}  // namespace

SurfaceRect MeasureIconText(IDrawSurface& dc, const QString& format, bool ticked, const SurfaceRect& origin,
                            const QString& first, const QString& second)
{
    const k52::platform::PictureHandle bitmap = TickBitmap(ticked);
    const SurfaceSize size = dc.MeasureText(Wide(IconText(format, first, second)));
    // The bitmap and the text stand side by side: widths add up, and the taller of the two sets
    // the height.
    return {origin.left, origin.top, origin.left + size.cx + bitmap.Width(),
            origin.top + std::max(size.cy, bitmap.Height())};
}

void DrawIconText(IDrawSurface& dc, const QString& format, bool ticked, const SurfaceRect& rect,
                  const QString& first, const QString& second)
{
    const k52::platform::PictureHandle bitmap = TickBitmap(ticked);
    // The bitmap rests on the bottom edge while the text starts at the top, so they line up
    // differently when their heights differ.
    dc.DrawPicture(rect.left, rect.bottom - bitmap.Height(), bitmap);
    dc.DrawText(rect.left + bitmap.Width(), rect.top, Wide(IconText(format, first, second)));
}

SurfaceRect MeasureIconTextById(IDrawSurface& dc, std::uint32_t formatNumber, bool ticked,
                                const SurfaceRect& origin, const QString& first, const QString& second)
{
    return MeasureIconText(dc, LoadResString(formatNumber), ticked, origin, first, second);
}

void DrawIconTextById(IDrawSurface& dc, std::uint32_t formatNumber, bool ticked, const SurfaceRect& rect,
                      const QString& first, const QString& second)
{
    DrawIconText(dc, LoadResString(formatNumber), ticked, rect, first, second);
}

SurfaceSize MeasureTextTable(IDrawSurface& dc, const QString& text, int margin, bool equalWidths)
{
    const Table table = MeasureTable(dc, text, equalWidths);
    // One margin stands before each column and one after the last. Widths 30 and 20 with margin 3
    // give 9 + 2 + 50 = 61.
    int width = margin * (table.columns + 1) + 2;
    for (const int w : table.widths)
        width += w;
    const int rows = int(table.rows.size());
    // Heights follow the same pattern: two rows of 10 with margin 3 give 20 + 9 = 29.
    return {width, rows * table.rowHeight + margin * (rows + 1)};
}

void DrawTextTable(IDrawSurface& dc, const QString& text, const SurfaceRect& rect, int margin, bool equalWidths)
{
    const Table table = MeasureTable(dc, text, equalWidths);
    const int rows = int(table.rows.size());
    // Leaving here also avoids a division by zero in the row height.
    if (rows == 0)
        return;
    // The row height comes from the rectangle, not from the text, so a taller rectangle spreads
    // the rows. A height of 29 with two rows and margin 3 gives (29 - 9) / 2 = 10.
    const int rowHeight = (rect.Height() - margin * (rows + 1)) / rows;
    // Column c spans [starts[c], starts[c + 1]).
    std::vector<int> starts{rect.left};
    // Ends with one more entry than there are columns; the last is the right border. From 0,
    // widths 30 and 20 with margin 3 give 0, 33 and 56.
    for (const int w : table.widths)
        starts.push_back(starts.back() + w + margin);
    // A rectangle wider than the table widens its last column.
    const int spare = rect.right - (starts.back() + margin + 2);
    if (spare > 0 && starts.size() > 1)
        starts.back() += spare;
    for (int r = 0; r < rows; ++r) {
        const int top = rect.top + margin + r * (rowHeight + margin);
        const QStringList& cells = table.rows[std::size_t(r)];
        // Only the cells that the row has are drawn; a short row leaves its last columns blank.
        for (qsizetype c = 0; c < cells.size(); ++c)
            dc.DrawText(starts[std::size_t(c)] + margin, top, Wide(cells[c]));
    }
    const int bottom = rect.top + rows * (rowHeight + margin) + margin;
    for (const int x : starts)
        dc.DrawLine(x, rect.top, x, bottom);
    for (int r = 0; r <= rows; ++r) {
        const int y = rect.top + r * (rowHeight + margin);
        dc.DrawLine(starts.front(), y, starts.back(), y);
    }
}

void DrawComparisonSymbol(IDrawSurface& dc, int top, int left, int kind)
{
    // The symbol starts one box width to the right of left, which leaves a gap after the text
    // before it. With left 0 it spans 10 to 20.
    const int x0 = left + kComparisonBox;
    const int x1 = x0 + kComparisonBox;
    const int middle = top + kComparisonBox / 2;
    const int bottom = top + kComparisonBox;
    auto equal = [&] {
        dc.DrawLine(x0, middle - 2, x1, middle - 2);
        dc.DrawLine(x0, middle + 2, x1, middle + 2);
    };
    // The angle of < or >, with a bar under it for <= and >=.
    auto angle = [&](bool less, bool bar) {
        const int tip = less ? x0 : x1;
        const int open = less ? x1 : x0;
        // The bar needs room, so the angle is made three units lower in height: with top 0 it ends
        // at 7, its tip lies at 3 and the bar at 10.
        const int low = bar ? bottom - 3 : bottom;
        dc.DrawLine(open, top, tip, (top + low) / 2);
        dc.DrawLine(tip, (top + low) / 2, open, low);
        if (bar)
            dc.DrawLine(x0, bottom, x1, bottom);
    };
    // Kinds 1 to 6 draw =, <, >, not equal, <= and >=. Another kind draws nothing.
    switch (kind) {
    case 1:
        equal();
        break;
    case 2:
        angle(true, false);
        break;
    case 3:
        angle(false, false);
        break;
    case 4:
        equal();
        dc.DrawLine(x0 + 2, bottom, x1 - 2, top);
        break;
    case 5:
        angle(true, true);
        break;
    case 6:
        angle(false, true);
        break;
    default:
        break;
    }
}

void DrawComparisonLine(IDrawSurface& dc, int x, int y, const QString& leftText, const QString& rightText,
                        int kind)
{
    // Drops the text up to the first underscore: "N1_SPEED" becomes "SPEED ". Without an
    // underscore indexOf gives -1, so the text is kept from position 0.
    auto prepare = [](const QString& text) { return Wide(text.mid(text.indexOf(u'_') + 1) + u' '); };
    // Centres an item in a line of 32: a height of 12 starts 10 lower. An item as tall as the line
    // or taller starts at its top.
    auto offset = [](int height) { return height < kComparisonLineHeight ? (kComparisonLineHeight - height) / 2 : 0; };
    const std::u16string left = prepare(leftText);
    const std::u16string right = prepare(rightText);
    const SurfaceSize leftSize = dc.MeasureText(left);
    const SurfaceSize rightSize = dc.MeasureText(right);
    dc.DrawText(x, y + offset(leftSize.cy), left);
    const int leftEnd = x + leftSize.cx;
    DrawComparisonSymbol(dc, y + offset(kComparisonBox), leftEnd, kind);
    // The line height serves as the width of the symbol's slot too. The symbol takes 10 to 20 of
    // these 32 units, so the right text stands clear of it.
    dc.DrawText(leftEnd + kComparisonLineHeight, y + offset(rightSize.cy), right);
}

QString LowerSecondChar(const QString& text)
{
    QString result = text;
    // Only the second character changes: "ABC" becomes "AbC". Shorter texts come back as they are.
    if (result.size() > 1)
        result[1] = result[1].toLower();
    return result;
}

SurfaceSize MeasureTextLines(IDrawSurface& dc, const QString& text)
{
    SurfaceSize total;
    for (const QString& line : text.split(u'\n')) {
        const SurfaceSize size = dc.MeasureText(line.toStdU16String());
        total.cx = std::max(total.cx, size.cx);
        // Heights add up while the widest line sets the width. A final newline counts as one more,
        // empty line.
        total.cy += size.cy;
    }
    return total;
}

void DrawTextLines(IDrawSurface& dc, const QString& text, const SurfaceRect& rect)
{
    int y = rect.top;
    for (const QString& line : text.split(u'\n')) {
        const std::u16string row = line.toStdU16String();
        dc.DrawText(rect.left, y, row);
        // Advances by each line's own measured height, as MeasureTextLines adds them. Only the
        // left and top of the rectangle are used, so nothing is cut at its other edges.
        y += dc.MeasureText(row).cy;
    }
}

}  // namespace fct
