// The print-out of a plug-in block's parameters as a table: rows end with a
// line feed (a last row without one does not count), cells are separated by
// tabs, and the first row fixes the number of columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/DrawSurface.h"

namespace metier {

class MetierTablePrinter {
public:
    MetierTablePrinter(std::u16string_view text, int margin, bool equalColumns = false);

    int Columns() const { return m_columns; }
    int Rows() const { return static_cast<int>(m_rows.size()); }

    // The extent from (0, 0): margin x (columns + 1) + the column widths by
    // rows x the row height + margin x (rows + 1).
    k52::platform::SurfaceRect Measure(k52::platform::IDrawSurface& dc) const;
    // The cells and the grid inside `rect`.
    void Draw(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) const;

private:
    struct Metrics {
        std::vector<int> widths;
        int rowHeight = 0;
    };
    Metrics Measured(k52::platform::IDrawSurface& dc) const;

    int m_margin;
    bool m_equalColumns;
    int m_columns = 1;
    std::vector<std::vector<std::u16string>> m_rows;  // trimmed cells, m_columns each
};

}  // namespace metier
