// Page layout of a printout: printable margins and sizes, the page grid and
// scale of a diagram for each sheets-per-page choice, where a page of the
// grid starts, and the height of a header or footer block. Pure functions of
// the printer's metrics, so they are checked without a printer.
#pragma once

#include <array>
#include <optional>

// What a printer tells of its page, in its own pixels.
struct PrinterMetrics {
    int horzRes = 0;          // printable page width
    int vertRes = 0;          // printable page height
    int logPixelsX = 0;       // resolution, dots per inch
    int logPixelsY = 0;
    int physicalOffsetX = 0;  // unprintable border left of the page
    int physicalOffsetY = 0;  // and above it
};

// Left, top, right, bottom, in inches.
using PrintMargins = std::array<double, 4>;

inline constexpr double kInchesPerCm = 1 / 2.54;
inline constexpr double kHeaderFooterMaxCell = 1.1811023622047243;  // 3 cm
inline constexpr double kHeaderFooterPadding = 0.23622047244094488;  // 0.6 cm
inline constexpr double kHeaderRuleAboveEdge = 0.5 * kInchesPerCm;
inline constexpr double kFooterRuleAbove = 0.1 * kInchesPerCm;
inline constexpr int kMaxPrintResolution = 600;

// A margin net of the printer's unprintable border on that side (0 left,
// 1 top, 2 right, 3 bottom), never below 0, in inches.
double PrintableMargin(const PrinterMetrics& metrics, const PrintMargins& margins, int side);

// W and H in printer pixels: the page less its printable margins, the
// height also less the header and footer (inches).
struct PrintableSize {
    double width = 0;
    double height = 0;
};
// Absent when the margins, header and footer leave no room: the layout
// would divide by zero.
std::optional<PrintableSize> ComputePrintableSize(const PrinterMetrics& metrics, const PrintMargins& margins,
                                                  double headerInches, double footerInches);

// A printer's resolution as this program prints at.
int LimitPrintResolution(int dotsPerInch);

// Pages across and down, and the diagram's scale (printer pixels per
// logical unit).
struct PageGrid {
    int columns = 1;
    int rows = 1;
    double scale = 0;
};

// A rectangle of the diagram, in its logical units, and the height of the
// section's title in printer pixels.
struct DiagramExtent {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double title = 0;
};

// The grid of sheets choice 1 or 2 (the diagram on one page, or on two
// side by side or one above the other, whichever gives it the larger scale),
// and the scale of a grid already known.
PageGrid ComputeSheetsLayout(int sheets, const PrintableSize& page, const DiagramExtent& diagram);
double ScaleForGrid(int columns, int rows, const PrintableSize& page, const DiagramExtent& diagram);

// Choice 4: up to four pages in a row for a wide diagram, in a column for a
// tall one, else 2 x 2. `fourSheetHeight` is the page height that choice
// lays out on (the printable height with the title's room given back).
PageGrid ComputeFourSheetLayout(double printableWidth, double fourSheetHeight, double width, double height);

// The free choice, all in inches: as many columns as the width needs, the
// diagram stretched to fill them, then as many rows as the stretched height
// needs.
PageGrid ComputeFreeLayout(double widthInches, double heightInches, double printableWidthInches,
                           double printableHeightInches);

// Where page `pageInSection` (1-based) of a grid starts, in printer pixels
// of the scaled diagram.
struct PageOffset {
    double x = 0;
    double y = 0;
};
PageOffset ComputePageOffset(const PageGrid& grid, const PrintableSize& page, const DiagramExtent& diagram,
                             int pageInSection);

// The height of a header or footer picture of w0 x h0 pixels in inches, on
// a device of `dpiY` dots per inch, in a cell `cellWidth` pixels wide: at
// most 3 cm, narrowed to the cell.
double HeaderFooterPictureHeight(int w0, int h0, double dpiY, double cellWidth);
// A block holds its tallest picture and its tallest text, each with its
// padding when there is one.
double HeaderFooterBlockHeight(double pictureInches, double textInches);
