/*
 * Works out the page geometry for printing: the printable area, the scale and grid of pages for a
 * diagram, the offset of each page in that grid, and the heights of header and footer cells. The
 * functions keep no state; the area from ComputePrintableSize is the page size that the grid and
 * offset functions take, and a scale of 0 means that nothing can be laid out.
 */
#include "print/PrintLayout.h"

#include <algorithm>
#include <cmath>

double PrintableMargin(const PrinterMetrics& metrics, const PrintMargins& margins, int side)
{
    const bool horizontal = side == 0 || side == 2;
    const int offset = horizontal ? metrics.physicalOffsetX : metrics.physicalOffsetY;
    const int dpi = horizontal ? metrics.logPixelsX : metrics.logPixelsY;
    const double border = dpi > 0 ? static_cast<double>(offset) / dpi : 0.0;
    return std::max(0.0, margins[static_cast<std::size_t>(side)] - border);
}

std::optional<PrintableSize> ComputePrintableSize(const PrinterMetrics& metrics, const PrintMargins& margins,
                                                  double headerInches, double footerInches)
{
    PrintableSize size;
    size.width = metrics.horzRes
        - (PrintableMargin(metrics, margins, 0) + PrintableMargin(metrics, margins, 2)) * metrics.logPixelsX;
    size.height = metrics.vertRes
        - (PrintableMargin(metrics, margins, 1) + PrintableMargin(metrics, margins, 3) + std::max(0.0, headerInches)
           + std::max(0.0, footerInches))
            * metrics.logPixelsY;
    // Written as a negated comparison so that a NaN size is refused too.
    if (!(size.width >= 1) || !(size.height >= 1))
        return std::nullopt;
    return size;
}

int LimitPrintResolution(int dotsPerInch)
{
    return std::min(dotsPerInch, kMaxPrintResolution);
}

// The title is in printer pixels and the diagram in its own units: the title
// comes off the page before the diagram is scaled into what is left, else a
// scale below 1 leaves the diagram's foot past the printable area.
double ScaleForGrid(int columns, int rows, const PrintableSize& page, const DiagramExtent& diagram)
{
    if (diagram.width <= 0 || diagram.height <= 0)
        return 0;
    return std::max(0.0, std::min(columns * page.width / diagram.width,
                                  (rows * page.height - diagram.title) / diagram.height));
}

PageGrid ComputeSheetsLayout(int sheets, const PrintableSize& page, const DiagramExtent& diagram)
{
    if (diagram.width <= 0 || diagram.height <= 0)
        return {1, 1, 0};
    const double nw = page.width / diagram.width;
    const double nh = std::max(0.0, (page.height - diagram.title) / diagram.height);
    if (sheets != 2)
        return {1, 1, std::min(nw, nh)};
    // The second sheet goes along the direction that limits the scale. With nw at 2 and nh at 1.5
    // the height is tighter, so the sheets are stacked and the scale is min(3, 2) = 2.
    if (nh >= nw)
        return {2, 1, std::min(2 * nw, nh)};
    return {1, 2, std::min(2 * nh, nw)};
}

namespace {

// How many of up to four pages the scaled length spans.
int PagesSpanned(double scaledLength, double pageLength)
{
    // The comparisons are strict, so a length of exactly two pages takes two, not three.
    if (scaledLength > 3 * pageLength)
        return 4;
    if (scaledLength > 2 * pageLength)
        return 3;
    if (scaledLength > pageLength)
        return 2;
    return 1;
}

}  // namespace

PageGrid ComputeFourSheetLayout(double printableWidth, double fourSheetHeight, double width, double height)
{
    if (width <= 0 || height <= 0)
        return {1, 1, 0};
    const double sx = printableWidth / width;
    const double sy = fourSheetHeight / height;
    // More than twice as much room in height as in width calls for a single row of pages. With sx
    // at 1 and sy at 2.5 the scale is min(4, 2.5) = 2.5, and the width spans 3 pages. The next
    // branch does the same for a column of pages.
    if (sy > 2 * sx) {
        const double scale = std::min(4 * sx, fourSheetHeight / height);
        return {PagesSpanned(width * scale, printableWidth), 1, scale};
    }
    if (sx > 2 * sy) {
        const double scale = std::min(4 * sy, printableWidth / width);
        return {1, PagesSpanned(height * scale, fourSheetHeight), scale};
    }
    return {2, 2, std::min(2 * sx, 2 * sy)};
}

PageGrid ComputeFreeLayout(double widthInches, double heightInches, double printableWidthInches,
                           double printableHeightInches)
{
    if (widthInches <= 0 || heightInches < 0 || printableWidthInches <= 0 || printableHeightInches <= 0)
        return {1, 1, 0};
    PageGrid grid;
    // Columns are rounded up first, then the scale stretches the width to fill them. A width of 10
    // on pages of 8 takes 2 columns at scale 1.6; a height of 9 becomes 14.4, so pages of 10 need
    // 2 rows.
    grid.columns = std::max(1, static_cast<int>(std::ceil(widthInches / printableWidthInches)));
    grid.scale = printableWidthInches * grid.columns / widthInches;
    grid.rows = std::max(1, static_cast<int>(std::ceil(heightInches * grid.scale / printableHeightInches)));
    return grid;
}

PageOffset ComputePageOffset(const PageGrid& grid, const PrintableSize& page, const DiagramExtent& diagram,
                             int pageInSection)
{
    const int columns = std::max(1, grid.columns);
    // Pages run along each row before going down: with 2 columns, page 3 has index 2 and lands in
    // column 0 of row 1.
    const int index = std::max(0, pageInSection - 1);
    const int column = index % columns;
    const int row = index / columns;
    return {grid.scale * diagram.left + page.width * column,
            grid.scale * diagram.top - diagram.title + page.height * row};
}

double HeaderFooterPictureHeight(int w0, int h0, double dpiY, double cellWidth)
{
    if (w0 <= 0 || h0 <= 0 || dpiY <= 0)
        return 0;
    const double natural = h0 / dpiY;
    const double b = natural > kHeaderFooterMaxCell ? kHeaderFooterMaxCell / natural : 1.0;
    // The cast drops fractions, so a picture less than one pixel too wide is not shrunk again.
    const double f = static_cast<int>(w0 * b) > cellWidth ? cellWidth / (w0 * b) : 1.0;
    return std::min(kHeaderFooterMaxCell, f * b * h0 / dpiY);
}

double HeaderFooterBlockHeight(double pictureInches, double textInches)
{
    const double picture = pictureInches > 0 ? pictureInches + kHeaderFooterPadding : 0.0;
    // The text is capped here, whereas HeaderFooterPictureHeight has already capped the picture.
    // Padding goes only to a part that exists.
    const double text = textInches > 0 ? std::min(textInches, kHeaderFooterMaxCell) + kHeaderFooterPadding : 0.0;
    return std::max(picture, text);
}
