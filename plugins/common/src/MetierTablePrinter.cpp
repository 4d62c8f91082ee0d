/*
 * Splits a text of tabs and newlines into a grid of trimmed cells, then measures or draws that
 * grid on a surface. The constructor fixes the rows and the column count; Measure and Draw both
 * take their column widths from Measured, so they agree when given the same surface. Draw fits the
 * row height to the rectangle's height but does not stretch the columns to its width.
 */
#include "metier/MetierTablePrinter.h"

#include <algorithm>
#include <numeric>

namespace metier {
namespace {

std::u16string Trimmed(std::u16string_view cell)
{
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    std::size_t begin = 0, end = cell.size();
    while (begin < end && blank(cell[begin]))
        ++begin;
    while (end > begin && blank(cell[end - 1]))
        --end;
    return std::u16string(cell.substr(begin, end - begin));
}

}  // namespace

MetierTablePrinter::MetierTablePrinter(std::u16string_view text, int margin, bool equalColumns)
    : m_margin(margin), m_equalColumns(equalColumns)
{
    const std::size_t firstLine = text.find(u'\n');
    const std::u16string_view head = text.substr(0, firstLine);
    // The first line sets the column count for the whole table: two tabs there make three columns.
    m_columns = 1 + static_cast<int>(std::count(head.begin(), head.end(), u'\t'));
    std::size_t start = 0;
    // A row counts only when a newline ends it, so text after the last newline adds no row.
    for (std::size_t end = text.find(u'\n'); end != std::u16string_view::npos; end = text.find(u'\n', start)) {
        const std::u16string_view row = text.substr(start, end - start);
        std::vector<std::u16string> cells(static_cast<std::size_t>(m_columns));
        std::size_t cellStart = 0;
        for (int i = 0; i < m_columns; ++i) {
            const std::size_t tab = row.find(u'\t', cellStart);
            // The last column takes the rest of the row, further tabs included: with two columns,
            // a row of a, b and c gives "a" and "b", tab, "c". A row with too few tabs leaves its
            // remaining cells empty.
            const bool last = i + 1 == m_columns || tab == std::u16string_view::npos;
            cells[static_cast<std::size_t>(i)] =
                Trimmed(row.substr(cellStart, last ? std::u16string_view::npos : tab - cellStart));
            if (tab == std::u16string_view::npos)
                break;
            cellStart = tab + 1;
        }
        m_rows.push_back(std::move(cells));
        start = end + 1;
    }
}

MetierTablePrinter::Metrics MetierTablePrinter::Measured(k52::platform::IDrawSurface& dc) const
{
    Metrics metrics;
    metrics.widths.assign(static_cast<std::size_t>(m_columns), 0);
    for (const auto& row : m_rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const k52::platform::SurfaceSize size = dc.MeasureText(row[i]);
            metrics.widths[i] = std::max(metrics.widths[i], size.cx);
            metrics.rowHeight = std::max(metrics.rowHeight, size.cy);
        }
    }
    if (m_equalColumns) {
        // There is at least one column, so max_element has an element to point at even when there
        // are no rows.
        const int widest = *std::max_element(metrics.widths.begin(), metrics.widths.end());
        std::fill(metrics.widths.begin(), metrics.widths.end(), widest);
    }
    return metrics;
}

k52::platform::SurfaceRect MetierTablePrinter::Measure(k52::platform::IDrawSurface& dc) const
{
    const Metrics metrics = Measured(dc);
    // One margin goes before each column and one after the last: widths 30 and 50 with margin 4
    // give 3 x 4 + 80 = 92. The height is built the same way from the rows.
    const int width = m_margin * (m_columns + 1) + std::accumulate(metrics.widths.begin(), metrics.widths.end(), 0);
    const int height = Rows() * metrics.rowHeight + m_margin * (Rows() + 1);
    return {0, 0, width, height};
}

void MetierTablePrinter::Draw(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) const
{
    // Without this return the row height below would be divided by zero.
    if (m_rows.empty())
        return;
    const Metrics metrics = Measured(dc);
    const int rows = Rows();
    // This reverses the height formula of Measure: height 46, margin 4 and 3 rows give (46 - 16) /
    // 3 = 10. A remainder of the division stays unused below the table.
    const int rowHeight = (rect.Height() - m_margin * (rows + 1)) / rows;
    // Left edge of each column's boundary, the last one closing the table.
    std::vector<int> boundaries(static_cast<std::size_t>(m_columns) + 1, rect.left);
    for (int i = 0; i < m_columns; ++i)
        boundaries[static_cast<std::size_t>(i) + 1] =
            boundaries[static_cast<std::size_t>(i)] + metrics.widths[static_cast<std::size_t>(i)] + m_margin;
    for (int r = 0; r < rows; ++r) {
        const int y = rect.top + m_margin * (r + 1) + rowHeight * r;
        for (int i = 0; i < m_columns; ++i)
            dc.DrawText(boundaries[static_cast<std::size_t>(i)] + m_margin, y,
                        m_rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)]);
    }
    const int bottom = rect.top + rows * (m_margin + rowHeight);
    for (const int x : boundaries)
        dc.DrawLine(x, rect.top, x, bottom);
    for (int k = 0; k <= rows; ++k) {
        // Lines lie one margin plus one row height apart, so with 4 and 10 three rows are ruled at
        // 0, 14, 28 and 42 from the top.
        const int y = rect.top + k * (m_margin + rowHeight);
        dc.DrawLine(rect.left, y, boundaries.back(), y);
    }
}

}  // namespace metier
