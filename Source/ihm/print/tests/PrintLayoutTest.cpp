// Page layout over printer metrics given by the test: no printer needed.
#include "print/HeaderFooterPicture.h"
#include "print/PrintLayout.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A4-like page at 600 dpi with a 0.1 in by 0.05 in unprintable border.
PrinterMetrics Printer600()
{
    // 4800 by 6600 dots at 600 dpi make 8 by 11 in of printable area; the border of 60 by 30 dots
    // is the 0.1 by 0.05 in.
    return {4800, 6600, 600, 600, 60, 30};
}

TEST(PrintLayoutTest, MarginsAreNetOfThePrintersBorderAndNeverNegative)
{
    const PrinterMetrics metrics = Printer600();
    // Indexes 0 and 2 lose the horizontal border, 1 and 3 the vertical one: 0.5 - 0.1 = 0.4 and
    // 0.5 - 0.05 = 0.45. The last two would fall below zero and are held at 0.
    const PrintMargins margins{0.5, 0.5, 0.05, 0.0};
    EXPECT_DOUBLE_EQ(PrintableMargin(metrics, margins, 0), 0.4);
    EXPECT_DOUBLE_EQ(PrintableMargin(metrics, margins, 1), 0.45);
    EXPECT_DOUBLE_EQ(PrintableMargin(metrics, margins, 2), 0.0);
    EXPECT_DOUBLE_EQ(PrintableMargin(metrics, margins, 3), 0.0);

    // The two last arguments are heights in inches taken off the page height only. This leaves
    // 4560 dots across and 6600 - 1.2 * 600 = 5880 down.
    const auto size = ComputePrintableSize(metrics, margins, 0.25, 0.5);
    ASSERT_TRUE(size);
    EXPECT_DOUBLE_EQ(size->width, 4800 - 0.4 * 600);
    EXPECT_DOUBLE_EQ(size->height, 6600 - (0.45 + 0.25 + 0.5) * 600);

    // Margins that leave no room are refused rather than divided by.
    EXPECT_FALSE(ComputePrintableSize(metrics, {4.1, 0.5, 4.1, 0.5}, 0, 0));
    // The refusal above nets to 4.0 in on either side, the whole 8 in of width. Here 5.55 in twice
    // is more than the 11 in of height.
    EXPECT_FALSE(ComputePrintableSize(metrics, {0.5, 5.6, 0.5, 5.6}, 0, 0));
    EXPECT_FALSE(ComputePrintableSize(metrics, {0.5, 0.5, 0.5, 0.5}, 6.0, 6.0));
    // Metrics that are all zero, as from a printer that reports nothing, give no size.
    EXPECT_FALSE(ComputePrintableSize(PrinterMetrics{}, margins, 0, 0));
}

TEST(PrintLayoutTest, ResolutionIsLimitedTo600)
{
    // 600 is a ceiling only: lower resolutions pass unchanged and are never raised.
    EXPECT_EQ(LimitPrintResolution(1200), 600);
    EXPECT_EQ(LimitPrintResolution(600), 600);
    EXPECT_EQ(LimitPrintResolution(300), 300);
}

TEST(PrintLayoutTest, SheetsChoicesOneAndTwo)
{
    const PrintableSize portrait{4000, 6000};
    struct Case {
        int sheets;
        DiagramExtent diagram;
        PageGrid expected;
    } cases[] = {
        {1, {0, 0, 2000, 1000, 0}, {1, 1, 2.0}},
        // The title (printer pixels) comes off the page, not onto the diagram.
        {1, {0, 0, 1000, 2900, 100}, {1, 1, 5900.0 / 2900}},
        {1, {0, 0, 1000, 12000, 600}, {1, 1, 0.45}},  // scaled down: the foot still fits
        {2, {0, 0, 2000, 1000, 0}, {2, 1, 4.0}},   // a 2:1 diagram side by side
        {2, {0, 0, 1000, 4000, 0}, {1, 2, 3.0}},   // a tall one, one above the other
    };
    // The scale is the smaller of the width and height ratios. For two sheets the arrangement with
    // the larger scale wins: 2000 by 1000 gets min(8000 / 2000, 6000 / 1000) = 4 side by side, but
    // only 2 one above the other.
    for (const Case& c : cases) {
        const PageGrid grid = ComputeSheetsLayout(c.sheets, portrait, c.diagram);
        EXPECT_EQ(grid.columns, c.expected.columns) << c.sheets;
        EXPECT_EQ(grid.rows, c.expected.rows) << c.sheets;
        EXPECT_DOUBLE_EQ(grid.scale, c.expected.scale) << c.sheets;
        // The title is added after scaling since it is already in printer pixels: 0.45 * 12000 +
        // 600 fills the 6000 exactly. The 1e-6 absorbs rounding.
        EXPECT_LE(grid.scale * c.diagram.height + c.diagram.title, grid.rows * portrait.height + 1e-6)
            << "the title and the scaled diagram fit the page";
    }
    // A known grid: the smaller of the two axes.
    EXPECT_DOUBLE_EQ(ScaleForGrid(3, 2, portrait, {0, 0, 2000, 1000, 200}), std::min(6.0, 11.8));
    // Zero width and height must give a scale of 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(ComputeSheetsLayout(1, portrait, {}).scale, 0.0) << "an empty diagram";
}

TEST(PrintLayoutTest, FourSheets)
{
    struct Case {
        const char* name;
        double width, height;
        PageGrid expected;
    } cases[] = {
        {"very wide", 40000, 1000, {4, 1, 0.4}},
        {"wide, height bound", 10000, 3500, {3, 1, 4000.0 / 3500}},
        {"near square", 1000, 1100, {2, 2, 2 * 4000.0 / 1100}},
        {"very tall", 1000, 40000, {1, 4, 0.4}},
        {"somewhat wide", 900, 600, {2, 2, 2 * 4000.0 / 900}},
    };
    for (const Case& c : cases) {
        // The largest scale wins, and on a tie the fewer pages: 10000 by 3500 is bound by its
        // height at 4000 / 3500 with three columns as with four, so three are used. The 900 by 600
        // diagram gets 8000 / 900 on two by two, more than the 4000 / 600 of a single row.
        const PageGrid grid = ComputeFourSheetLayout(4000, 4000, c.width, c.height);
        EXPECT_EQ(grid.columns, c.expected.columns) << c.name;
        EXPECT_EQ(grid.rows, c.expected.rows) << c.name;
        EXPECT_NEAR(grid.scale, c.expected.scale, 1e-9) << c.name;
    }
}

TEST(PrintLayoutTest, FreeLayoutStretchesToFillItsColumns)
{
    // 1.5 printable widths wide: two columns, stretched by 4/3.
    const PageGrid grid = ComputeFreeLayout(12.0, 9.0, 8.0, 10.0);
    EXPECT_EQ(grid.columns, 2);
    // The columns are rounded up first, 12 / 8 to 2, and the scale then fills them: 2 * 8 / 12.
    EXPECT_DOUBLE_EQ(grid.scale, 16.0 / 12.0);
    EXPECT_EQ(grid.rows, 2) << "9 in stretched to 12 in needs two pages down";
    const PageGrid small = ComputeFreeLayout(2.0, 1.0, 8.0, 10.0);
    EXPECT_EQ(small.columns, 1);
    EXPECT_EQ(small.rows, 1);
    // One column is filled too, so a small diagram is enlarged: 8 / 2 = 4, and its height of 4 in
    // still fits one page.
    EXPECT_DOUBLE_EQ(small.scale, 4.0);
}

TEST(PrintLayoutTest, PagePositionsWalkTheGridRowByRow)
{
    const PageGrid grid{2, 2, 2.0};
    const PrintableSize page{1000, 1500};
    const DiagramExtent diagram{10, 20, 900, 1400, 50};
    struct Case {
        int page;
        double x, y;
    } cases[] = {{1, 20, -10}, {2, 1020, -10}, {3, 20, 1490}, {4, 1020, 1490}};
    for (const Case& c : cases) {
        // Pages count from 1, across and then down. Page 1 starts at the scaled corner less the
        // title, 10 * 2 = 20 and 20 * 2 - 50 = -10; each column adds 1000 to x and each row 1500
        // to y.
        const PageOffset offset = ComputePageOffset(grid, page, diagram, c.page);
        EXPECT_DOUBLE_EQ(offset.x, c.x) << c.page;
        EXPECT_DOUBLE_EQ(offset.y, c.y) << c.page;
    }
}

TEST(PrintLayoutTest, HeaderAndFooterHeights)
{
    const double cell = 1000;
    // A 3 in tall picture shrinks to 3 cm; a wide one narrows to its cell.
    EXPECT_DOUBLE_EQ(HeaderFooterPictureHeight(300, 300, 100, cell), kHeaderFooterMaxCell);
    // A picture 2000 wide shrinks by 4 to fit a cell of 500, so its 100 rows become 25, or 0.25 in
    // at 100 dpi.
    EXPECT_DOUBLE_EQ(HeaderFooterPictureHeight(2000, 100, 100, 500), 0.25);
    EXPECT_DOUBLE_EQ(HeaderFooterPictureHeight(50, 50, 100, cell), 0.5);
    EXPECT_DOUBLE_EQ(HeaderFooterPictureHeight(0, 0, 100, cell), 0.0);

    struct Case {
        const char* name;
        double picture, text, expected;
    } cases[] = {
        {"picture only", kHeaderFooterMaxCell, 0, kHeaderFooterMaxCell + kHeaderFooterPadding},
        {"picture and text", 0.5, 0.2, 0.5 + kHeaderFooterPadding},
        {"text taller than picture", 0.1, 0.2, 0.2 + kHeaderFooterPadding},
        {"text only", 0, 0.2, 0.2 + kHeaderFooterPadding},
        {"empty", 0, 0, 0},
        {"long text", 0, 5.0, kHeaderFooterMaxCell + kHeaderFooterPadding},
    };
    for (const Case& c : cases) {
        // The taller of picture and text counts, is capped at the largest cell and gets the
        // padding once. With neither there is no block and no padding.
        const double height = HeaderFooterBlockHeight(c.picture, c.text);
        EXPECT_DOUBLE_EQ(height, c.expected) << c.name;
        // Padding included, a block never exceeds 3.6 cm.
        EXPECT_LE(height, 3.6 / 2.54 + 1e-12) << c.name;
    }
}

TEST(HeaderFooterPictureTest, OnlyRegularFilesWithinTheLimitAreRead)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("logo.png"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    const QString big = dir.filePath(QStringLiteral("big.png"));
    // 1024 * 512 pixels of 4 bytes are 2 MB decoded, while the plain white PNG is tiny. The limit
    // must therefore look at the decoded size and not at the file's.
    QImage large(1024, 512, QImage::Format_RGB32);
    large.fill(Qt::white);
    ASSERT_TRUE(large.save(big));
    const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
    // Opening a FIFO to read blocks until a writer comes, so a loader that opened it would hang
    // here. The kind of file has to be checked first.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);

    EXPECT_EQ(LoadHeaderFooterPicture(picture).size(), QSize(40, 20));
    EXPECT_TRUE(LoadHeaderFooterPicture(dir.path()).isNull()) << "a folder";
    EXPECT_TRUE(LoadHeaderFooterPicture(fifo).isNull()) << "a FIFO is never opened";
    EXPECT_TRUE(LoadHeaderFooterPicture(dir.filePath(QStringLiteral("none.png"))).isNull());
    EXPECT_TRUE(LoadHeaderFooterPicture(QString()).isNull());
    EXPECT_TRUE(LoadHeaderFooterPicture(big, 1).isNull()) << "2 MB decoded over a 1 MB limit";
    // The same picture loads under the default limit, so the refusal above comes from the limit
    // and not from the file.
    EXPECT_FALSE(LoadHeaderFooterPicture(big).isNull());
}

}  // namespace
