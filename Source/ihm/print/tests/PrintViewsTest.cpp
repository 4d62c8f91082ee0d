// The hidden cover and table views on fixed pages, with stand-in blocks and
// documents: what lands on which page, read from the texts they draw.
#include "print/IhmPrintIntroductionView.h"
#include "print/IhmPrintTableauView.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include "PrintTestApp.h"
#include "base/BaseUserInteraction.h"
#include "controls/GfxPictoMaker.h"
#include "dev/DevServices.h"
#include "platform/gfx/QtDrawSurface.h"
#include "platform/gfx/QtPicture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using k52::platform::SurfaceRect;

// Every text is "#<number>", so that tests find them by number.
struct NumberedTexts : IBaseUserInteraction {
    // Resource 41275 reads "#41275", so the checks do not depend on any language or resource file.
    QString LoadResString(std::uint32_t number) override { return QStringLiteral("#%1").arg(number); }
    // Answers OK at once, so no message box can stop a test.
    int MessageBoxText(const QString&, std::uint32_t) override { return kBaseIdOk; }
    void ShowDeletedFunctions(const QStringList&, bool) override {}
};

// A page that keeps the texts drawn on it and where.
struct DrawnText {
    QString text;
    // The y the painter hands to the engine, which for text is the baseline and not the upper
    // edge.
    double y;
};
class TextEngine : public QPaintEngine {
public:
    // Claiming every feature keeps the painter from replacing operations with its own emulation,
    // so texts arrive as text and not as shapes.
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // The painter draws nothing if begin() reports failure.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // State changes are ignored, so a transform set on the painter is not worked into the recorded
    // positions.
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    // A text set on several lines arrives line by line, so the searches below see single lines and
    // not the whole string.
    void drawTextItem(const QPointF& at, const QTextItem& item) override { texts.push_back({item.text(), at.y()}); }
    Type type() const override { return QPaintEngine::User; }
    std::vector<DrawnText> texts;
};
class TextPage : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const but has to hand out an engine that the painter can
    // change.
    mutable TextEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        // The huge size keeps content from running out of the device, and the fixed 96 dpi makes
        // font sizes the same on every machine.
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        default:
            return QPaintDevice::metric(metric);
        }
    }
};

// The texts drawn on a page of a view.
struct Drawn {
    bool Has(const QString& text) const
    {
        // Has() accepts a part of a text whereas Count() wants the whole text, so a title found by
        // Count() must have been drawn on its own.
        return std::any_of(texts.begin(), texts.end(), [&](const DrawnText& drawn) { return drawn.text.contains(text); });
    }
    int Count(const QString& text) const
    {
        return static_cast<int>(
            std::count_if(texts.begin(), texts.end(), [&](const DrawnText& drawn) { return drawn.text == text; }));
    }
    double TopOf(const QString& text) const
    {
        // A text that is not on the page gives 1e9, lower than anything drawn, so a check that it
        // stands above something else fails.
        double top = 1e9;
        for (const DrawnText& drawn : texts)
            if (drawn.text.contains(text))
                top = std::min(top, drawn.y);
        return top;
    }
    double Topmost() const
    {
        double top = 1e9;
        for (const DrawnText& drawn : texts)
            top = std::min(top, drawn.y);
        return top;
    }
    std::vector<DrawnText> texts;
};

Drawn DrawPage(IPrintPagedView& view, int page)
{
    TextPage device;
    {
        // The inner block ends the painter before the device goes and before its texts are read.
        QPainter painter(&device);
        view.DrawPage(painter, page);
    }
    return {device.engine.texts};
}

// Tests change the public members after Add(), and the views then see them through the interface.
// The sizes it reports are fixed, so the expected layout can be worked out by hand.
struct FakeBlock : IPrintTableBlock {
    FakeBlock(std::uint16_t type, QString number) : type(type), number(std::move(number)) {}
    std::uint16_t Type() const override { return type; }
    bool HasPhysicalPoint() const override { return physical; }
    bool IsMacro() const override { return macro; }
    QString NumberLabel() const override { return number; }
    QString IoLabel(bool input) const override { return input ? QStringLiteral("I1") : QStringLiteral("Q1"); }
    k52::platform::PictureHandle Symbol() override { return symbol; }
    QString FunctionName() override { return QStringLiteral("fn ") + number; }
    QString ModifText() override { return QStringLiteral("---"); }
    QString PowerCutText() override { return QStringLiteral("---"); }
    QString Summary() override { return summary; }
    SurfaceRect MeasureSummary(k52::platform::IDrawSurface&, const SurfaceRect& rect) override
    {
        // Always 60 wide from the corner of the given rectangle. `summaryHeight` lets a test make
        // a row of any height.
        return {rect.left, rect.top, rect.left + 60, rect.top + summaryHeight};
    }
    void DrawSummary(k52::platform::IDrawSurface& dc, const SurfaceRect& rect) override
    {
        const std::u16string text = summary.toStdU16String();
        dc.DrawText(rect.left, rect.top, text);
    }
    QString Comment() const override { return comment; }
    QString DetailTitle() override { return QStringLiteral("details of ") + QString::number(type); }
    SurfaceRect MeasureDetails(k52::platform::IDrawSurface&, const SurfaceRect& rect) override
    {
        return {rect.left, rect.top, rect.left + 120, rect.top + 50};
    }
    void DrawDetails(k52::platform::IDrawSurface& dc, const SurfaceRect& rect) override
    {
        // The number in the text tells whose detail box was drawn, and the prefix keeps it apart
        // from the block's table row, "fn B03".
        const std::u16string text = (QStringLiteral("drawn details ") + number).toStdU16String();
        dc.DrawText(rect.left, rect.top, text);
    }

    std::uint16_t type;
    QString number;
    bool physical = false;
    bool macro = false;
    QString summary = QStringLiteral("summary");
    int summaryHeight = 20;
    QString comment;
    k52::platform::PictureHandle symbol;
};

class PrintViewsTest : public ::testing::Test {
protected:
    PrintViewsTest()
    {
        PrintTestApp();
        // The views get their texts through this global pointer. It points into the fixture, so
        // the destructor has to clear it.
        SetBaseUserInteraction(&texts);
    }
    ~PrintViewsTest() override { SetBaseUserInteraction(nullptr); }

    FakeBlock& Add(std::uint16_t type, const QString& number)
    {
        blocks.push_back(std::make_unique<FakeBlock>(type, number));
        // The reference stays good when more blocks are added and when the list moves into a view,
        // since each block has its own heap allocation.
        return static_cast<FakeBlock&>(*blocks.back());
    }
    static QStringList Numbers(const std::vector<IPrintTableBlock*>& list)
    {
        QStringList numbers;
        for (IPrintTableBlock* block : list)
            numbers << block->NumberLabel();
        return numbers;
    }

    NumberedTexts texts;
    // Tests move this list into the view, which then owns the blocks. Set up every block before
    // that.
    PrintTableBlocks blocks;
};

// --- Summary tables ----------------------------------------------------------

TEST_F(PrintViewsTest, BlocksGoToTheirTablesAndDetailSections)
{
    Add(33, QStringLiteral("B01")).physical = true;  // an input on its terminal
    Add(33, QStringLiteral("B02"));                  // an input without one
    Add(3, QStringLiteral("B03"));
    Add(0xFB01, QStringLiteral("B04")).macro = true;
    Add(51, QStringLiteral("B05"));
    // Blocks are sorted by type and by terminal: type 33 with a physical point is an input,
    // without one it falls to the functions table along with types 3 and 0xFB01. Type 51 goes to
    // the keys.
    CIhmPrintTableauView view(std::move(blocks));
    EXPECT_FALSE(view.HasNothingToPrint());
    EXPECT_EQ(Numbers(view.List(kTableInputs)), QStringList{"B01"});
    EXPECT_EQ(Numbers(view.List(kTableFunctions)), (QStringList{"B02", "B03", "B04"}));
    EXPECT_EQ(Numbers(view.List(kTableKeys)), QStringList{"B05"});
    // One block can be in two lists: B03 has a row in the functions table and a detail box in
    // section 6.
    EXPECT_EQ(Numbers(view.List(6)), QStringList{"B03"}) << "type 3 is also a detail box";
    // Lists without blocks are skipped, so 3 is missing here just as its title is missing from the
    // page.
    EXPECT_EQ(view.PrintedCategories(), (std::vector<int>{1, 2, 4, 6}));

    // The page is tall enough for everything, so every title and box can be looked for on page 1.
    ASSERT_EQ(view.Paginate(QSizeF(700, 100000)), 1);
    const Drawn page = DrawPage(view, 1);
    for (const char* title : {"#41275", "#41276", "#41278"})
        EXPECT_EQ(page.Count(QString::fromLatin1(title)), 1) << title;
    EXPECT_FALSE(page.Has(QStringLiteral("#41277"))) << "no output table without outputs";
    EXPECT_TRUE(page.Has(QStringLiteral("details of 3")));
    EXPECT_TRUE(page.Has(QStringLiteral("drawn details B03")));
    EXPECT_FALSE(page.Has(QStringLiteral("drawn details B02")));
    // The functions table's row of B03 comes before its detail box.
    EXPECT_LT(page.TopOf(QStringLiteral("fn B03")), page.TopOf(QStringLiteral("drawn details B03")));
    EXPECT_LT(page.TopOf(QStringLiteral("#41275")), page.TopOf(QStringLiteral("#41278")));

    CIhmPrintTableauView empty(PrintTableBlocks{});
    EXPECT_TRUE(empty.HasNothingToPrint());
    EXPECT_FALSE(empty.HasContent());
}

TEST_F(PrintViewsTest, OptionColumnsByBlockType)
{
    struct Case {
        const char* name;
        std::uint16_t type;
        bool modificationFlag, hasPowerCut, retentionOn;
        const char* modif;
        const char* powerCut;
    } cases[] = {
        {"type 5, modifiable, retained", 5, false, true, true, "#38061", "#38061"},
        {"type 5, flag set, not retained", 5, true, true, false, "#38049", "#38049"},
        {"type 123 without power-cut option", 123, true, false, false, "#38049", "---"},
        {"type 2 has neither", 2, true, false, false, "---", "---"},
        {"type 98 never shows retention", 98, false, true, true, "---", "---"},
    };
    for (const Case& c : cases) {
        // The modification flag runs opposite to retention: a clear flag gives #38061 and a set
        // one #38049, while retention switched on gives #38061. Types without the option give
        // "---" whatever the flags say.
        EXPECT_EQ(ModifColumnText(c.type, c.modificationFlag), QString::fromLatin1(c.modif)) << c.name;
        EXPECT_EQ(PowerCutColumnText(c.type, c.hasPowerCut, c.retentionOn), QString::fromLatin1(c.powerCut)) << c.name;
    }
}

TEST_F(PrintViewsTest, ColumnsOfEachTable)
{
    Add(33, QStringLiteral("B01")).physical = true;
    Add(37, QStringLiteral("B02")).physical = true;
    Add(51, QStringLiteral("B03"));
    Add(12, QStringLiteral("B04"));
    CIhmPrintTableauView view(std::move(blocks));
    // Columns are laid out to the width given here, so Paginate() comes first. 2000 is wide enough
    // that none has to be narrowed.
    view.Paginate(QSizeF(2000, 1000));
    const auto kinds = [&](int table) {
        std::vector<int> kinds;
        for (const auto& column : view.LayOutColumns(table))
            kinds.push_back(column.kind);
        return kinds;
    };
    // Column kind 1 appears only in tables 1 and 3. The two share the kind but not its header,
    // which is why the first headers are compared as well.
    EXPECT_EQ(kinds(1), (std::vector<int>{1, 2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(kinds(2), (std::vector<int>{2, 3, 4, 8}));
    EXPECT_EQ(kinds(3), (std::vector<int>{1, 2, 3, 4, 8}));
    EXPECT_EQ(kinds(4), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(view.LayOutColumns(1).front().header, QStringLiteral("#34330"));
    EXPECT_EQ(view.LayOutColumns(3).front().header, QStringLiteral("#34045"));
    const auto columns = view.LayOutColumns(4);
    EXPECT_EQ(columns[1].width, 40) << "the symbol column: its minimum, nothing added";
    EXPECT_EQ(columns[2].width, 104) << "the function column: its minimum + 4";
    // The block's summary is 60 wide, less than the minimum, so the minimum decides: 150 + 4.
    EXPECT_EQ(columns[5].width, 154) << "the parameters: the 150 minimum over a 60-wide summary, + 4";
}

// A symbol is printed as the screen shows it: its black, the pictures' see-
// through colour, leaves the paper white.
TEST_F(PrintViewsTest, ASymbolsSeeThroughBlackLeavesThePaperWhite)
{
    CGfxPictoMaker maker;
    // The picture maker is a local object held by a global pointer, so the pointer is cleared
    // before the test ends.
    SetPaintObjects(nullptr, &maker);
    // Prints a one-block table with the given symbol and counts the black pixels of the whole
    // page, texts and lines included.
    const auto blackOnPage = [](const k52::platform::PictureHandle& symbol) {
        PrintTableBlocks made;
        made.push_back(std::make_unique<FakeBlock>(12, QStringLiteral("B04")));
        static_cast<FakeBlock&>(*made.back()).symbol = symbol;
        CIhmPrintTableauView view(std::move(made));
        view.Paginate(QSizeF(800, 1000));
        QImage page(800, 1000, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            view.DrawPage(painter, 1);
        }
        int black = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                black += page.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
        return black;
    };
    const auto filled = [](Qt::GlobalColor colour) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(colour);
        return k52::platform::MakeQtPicture(image);
    };
    // A white symbol gives the black that the page has anyway, which is then taken off the count
    // with the black symbol.
    const int paper = blackOnPage(filled(Qt::white));
    const int seeThrough = blackOnPage(filled(Qt::black));
    SetPaintObjects(nullptr, nullptr);
    // A symbol printed in black would add up to 40 * 40 = 1600 pixels. The allowance is less than
    // one 40-pixel line of it.
    EXPECT_LT(seeThrough - paper, 40) << "the symbol's black was printed";
}

// A symbol as tall as the row's least height, drawn to its edges, keeps
// inside its row: nothing of it below the line that closes the table.
TEST_F(PrintViewsTest, ASymbolKeepsInsideItsRow)
{
    CGfxPictoMaker maker;
    SetPaintObjects(nullptr, &maker);
    // Red is used neither by the table nor as the see-through colour, so every red pixel found
    // belongs to the symbol.
    QImage picture(40, 43, QImage::Format_RGB32);
    picture.fill(Qt::red);
    Add(12, QStringLiteral("B04")).symbol = k52::platform::MakeQtPicture(picture);
    CIhmPrintTableauView view(std::move(blocks));
    view.Paginate(QSizeF(800, 1000));
    QImage page(800, 1000, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        view.DrawPage(painter, 1);
    }
    SetPaintObjects(nullptr, nullptr);
    // The symbol column, the second: its middle.
    const auto columns = view.LayOutColumns(kTableFunctions);
    // One pixel for the left frame line, the first column, one for the line after it, then half of
    // the symbol column.
    const int x = 1 + columns[0].width + 1 + columns[1].width / 2;
    int lastLine = -1, lowestInk = -1;
    for (int y = 0; y < page.height(); ++y) {
        // The symbol covers the middle of its column, so black pixels at this x are horizontal
        // lines. The last one found closes the table.
        if (page.pixel(x, y) == qRgb(0, 0, 0))
            lastLine = y;
        // Looks 2 pixels past the column on either side, so ink that spills over sideways counts
        // too.
        for (int across = x - columns[1].width / 2 - 2; across <= x + columns[1].width / 2 + 2; ++across)
            if (page.pixel(across, y) == qRgb(255, 0, 0))
                lowestInk = y;
    }
    // Without this check a symbol that was never drawn would pass the next one.
    ASSERT_GT(lowestInk, 0) << "no symbol drawn";
    EXPECT_LT(lowestInk, lastLine) << "the symbol reaches below its row";
}

TEST_F(PrintViewsTest, ALongTableRepeatsItsHeaderRowOnEveryPage)
{
    for (int i = 1; i <= 30; ++i)
        Add(12, QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')));
    CIhmPrintTableauView view(std::move(blocks));
    // At 400 pixels a page, 30 rows need several pages. The numbers have two digits because Has()
    // matches parts: "fn B1" would also be found in "fn B10".
    const int pages = view.Paginate(QSizeF(700, 400));
    ASSERT_GE(pages, 3);
    int rows = 0;
    for (int page = 1; page <= pages; ++page) {
        const Drawn drawn = DrawPage(view, page);
        int rowsHere = 0;
        for (int i = 1; i <= 30; ++i)
            rowsHere += drawn.Has(QStringLiteral("fn B%1").arg(i, 2, 10, QLatin1Char('0'))) ? 1 : 0;
        rows += rowsHere;
        // A page without rows of this table need not have its header row.
        if (rowsHere == 0)
            continue;
        EXPECT_EQ(drawn.Count(QStringLiteral("#36502")), 1) << "the header row on page " << page;
        EXPECT_LT(drawn.TopOf(QStringLiteral("#36502")), drawn.TopOf(QStringLiteral("fn B")))
            << "above the rows on page " << page;
    }
    EXPECT_EQ(rows, 30) << "every row once";

    // In pixels: page 2 opens with the blue header row.
    QImage second(700, 400, QImage::Format_RGB32);
    second.fill(Qt::white);
    {
        QPainter painter(&second);
        // Any page can be drawn again and in any order once Paginate() has run.
        view.DrawPage(painter, 2);
    }
    // The point lies just inside the top left corner, past the frame line, so the header row has
    // to start at the very top of the page.
    EXPECT_EQ(second.pixelColor(5, 5), QColor(0, 0x5F, 0xAC));
}

TEST_F(PrintViewsTest, ALongOneLineCommentIsCutWithAnEllipsis)
{
    QString comment;
    for (int i = 0; i < 80; ++i)
        comment += QStringLiteral("vanne%1 ").arg(i);
    // About 80 words on one line, far wider than the page. The first and last words tell below
    // which end was cut.
    Add(12, QStringLiteral("B01")).comment = comment.trimmed();
    CIhmPrintTableauView view(std::move(blocks));
    ASSERT_EQ(view.Paginate(QSizeF(700, 1000)), 1);
    const auto columns = view.LayOutColumns(kTableFunctions);
    // A table has a one-pixel line at its left and one after each column, so the total is 1 plus
    // the sum of width + 1.
    int width = 1;
    for (const auto& column : columns)
        width += column.width + 1;
    EXPECT_LE(width, 700) << "the comment column narrowed to the page";
    const Drawn page = DrawPage(view, 1);
    EXPECT_TRUE(page.Has(QStringLiteral("vanne0")));
    EXPECT_FALSE(page.Has(QStringLiteral("vanne79")));
    EXPECT_TRUE(std::any_of(page.texts.begin(), page.texts.end(),
                            [](const DrawnText& drawn) { return drawn.text.endsWith(QStringLiteral("...")); }));

    const QFont font = view.CellFont();
    struct Case {
        const char* name;
        QString text;
        int height;
        bool cut;
    } cases[] = {
        {"fits", QStringLiteral("court"), 43, false},
        {"too tall", comment, 43, true},
        {"no room at all", comment, 0, true},
    };
    for (const Case& c : cases) {
        // The text gets 100 pixels of width and the row height of the case. A short text must come
        // back unchanged.
        const QString shown = CIhmPrintTableauView::ShortenComment(c.text, font, 100, c.height);
        EXPECT_EQ(shown != c.text, c.cut) << c.name;
        // With no room at all the result may be empty. Whatever is left of a shortened text must
        // end in the dots.
        if (c.cut && !shown.isEmpty()) {
            EXPECT_TRUE(shown.endsWith(QStringLiteral("..."))) << c.name;
        }
    }
}

TEST_F(PrintViewsTest, ARowTallerThanAPageStandsAloneAndPaginationEnds)
{
    Add(12, QStringLiteral("B01"));
    // The reference is used after a further Add() only for what was set before it, and it stays
    // valid since the blocks do not move.
    FakeBlock& tall = Add(12, QStringLiteral("B02"));
    tall.summary = QStringLiteral("#38206");  // drawn by the block, as tall as it says
    // Over twelve times the page height of 400, so no page can hold the row.
    tall.summaryHeight = 5000;
    Add(12, QStringLiteral("B03"));
    CIhmPrintTableauView view(std::move(blocks));
    const int pages = view.Paginate(QSizeF(700, 400));
    ASSERT_GE(pages, 3);
    // The upper bound shows that the tall row takes a page and is not repeated or split over many,
    // and that pagination goes on to B03.
    ASSERT_LE(pages, 5);
    for (int page = 1; page <= pages; ++page) {
        const Drawn drawn = DrawPage(view, page);
        if (drawn.Has(QStringLiteral("fn B02"))) {
            EXPECT_FALSE(drawn.Has(QStringLiteral("fn B01"))) << page;
            EXPECT_FALSE(drawn.Has(QStringLiteral("fn B03"))) << page;
        }
    }
    // Before the page height is known, nothing is paginated.
    CIhmPrintTableauView unknown(PrintTableBlocks{});
    // A view that was never paginated reports a height of 1 rather than 0.
    EXPECT_EQ(unknown.PageHeight(), 1);
}

namespace {

// A block whose details are a table drawn as the plug-in libraries draw
// theirs: each text a margin right of its column's line, the next line at
// the text's measured end. It keeps what it drew and the page's state then.
struct TableDetailsBlock : FakeBlock {
    TableDetailsBlock() : FakeBlock(0x9C66, QStringLiteral("B01")) {}
    SurfaceRect MeasureDetails(k52::platform::IDrawSurface& dc, const SurfaceRect& rect) override
    {
        int width = 1;
        for (const std::u16string& cell : cells)
            width += dc.MeasureText(cell).cx + 1;
        return {rect.left, rect.top, rect.left + width, rect.top + dc.MeasureText(u"X").cy + 2};
    }
    void DrawDetails(k52::platform::IDrawSurface& dc, const SurfaceRect& rect) override
    {
        // The cast to a reference throws if the surface is not the Qt one. The transform, font and
        // pen are kept so that the test can repeat this drawing piece by piece.
        const QPainter& painter = dynamic_cast<k52::platform::QtDrawSurface&>(dc).Painter();
        transform = painter.transform();
        font = painter.font();
        pen = painter.pen();
        const int bottom = rect.top + dc.MeasureText(u"X").cy + 2;
        int x = rect.left;
        lines = {x};
        dc.DrawLine(x, rect.top, x, bottom);
        for (const std::u16string& cell : cells) {
            // Positions are added and never cleared, unlike `lines`, so the block may be drawn
            // only once before the test reads them.
            drawn.push_back({x + 1, rect.top + 1});
            dc.DrawText(x + 1, rect.top + 1, cell);
            // The text starts at x + 1 and the next line stands at x + 1 + its width, with no gap
            // between them. A text printed slightly wider than it was measured would touch that
            // line.
            x += dc.MeasureText(cell).cx + 1;
            lines.push_back(x);
            dc.DrawLine(x, rect.top, x, bottom);
        }
        top = rect.top;
        height = bottom - rect.top;
    }

    std::vector<std::u16string> cells{u"Dimanche", u"0", u"Heure : 18", u"Minute : 0", u"OFF"};
    std::vector<QPoint> drawn;  // where each cell's text went
    std::vector<int> lines;
    int top = 0, height = 0;
    QTransform transform;
    QFont font;
    QPen pen;
};

// What of a page lies under `draw`, drawn alone on a white page of the same
// size with the page's transform: the dark pixels.
template <typename Draw>
QImage Alone(QSize size, const QTransform& transform, Draw draw)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(transform);
    draw(painter);
    return image;
}

bool Dark(const QImage& image, int x, int y)
{
    // Below 160 of 255 counts as dark, which leaves out the faint edge pixels of smoothed text.
    return qGray(image.pixel(x, y)) < 160;
}

}  // namespace

// A block's details table printed on paper, its screen pixels mapped onto
// 600 dpi as the printout maps the table pages: every text of a cell shows
// whole, and no frame line crosses it.
TEST_F(PrintViewsTest, ADetailTablesTextsStayClearOfItsLinesOnPaper)
{
    blocks.push_back(std::make_unique<TableDetailsBlock>());
    // Taken before the list moves into the view; the block itself stays in place, so what it
    // records can be read here later.
    auto& block = static_cast<TableDetailsBlock&>(*blocks.back());
    CIhmPrintTableauView view(std::move(blocks));
    constexpr double kDotsPerPixel = 600.0 / 96;
    const QSizeF pageSize(500, 400);
    const int pages = view.Paginate(pageSize);
    // 600 / 96 is 6.25 dots a pixel, so the page of 500 by 400 becomes 3125 by 2500 dots.
    const QSize dots((pageSize * kDotsPerPixel).toSize());
    QImage page;
    // Stops at the first page on which the block drew its details, so `page` holds that image and
    // the block recorded a single drawing.
    for (int number = 1; number <= pages && block.drawn.empty(); ++number) {
        page = Alone(dots, QTransform::fromScale(kDotsPerPixel, kDotsPerPixel),
                     [&](QPainter& painter) { view.DrawPage(painter, number); });
    }
    ASSERT_EQ(block.drawn.size(), block.cells.size()) << "no details drawn";

    // The frame lines alone, with the transform and pen the block had, so they fall on the same
    // dots as on the page.
    const QImage lines = Alone(dots, block.transform, [&](QPainter& painter) {
        painter.setPen(block.pen);
        for (const int x : block.lines)
            painter.drawLine(x, block.top, x, block.top + block.height);
    });
    // The table's height in dots across the full page width. Only these rows are compared, which
    // keeps the rest of the page out.
    const QRect band = block.transform.mapRect(QRect(0, block.top, pageSize.toSize().width(), block.height));
    for (std::size_t i = 0; i < block.cells.size(); ++i) {
        const QString text = QString::fromStdU16String(block.cells[i]);
        SCOPED_TRACE(text.toStdString());
        const QImage ink = Alone(dots, block.transform, [&](QPainter& painter) {
            painter.setFont(block.font);
            // The rectangle is far larger than any of the cells, so this copy of the text is never
            // clipped and can serve as the measure.
            painter.drawText(QRect(block.drawn[i], QSize(4096, 64)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        });
        // Every dark dot of the lone text is looked up twice: light on the page means the text was
        // cut there, dark among the lines means a line runs through it.
        int inked = 0, missing = 0, underLine = 0;
        // The mapped band can reach past the image, and reading a pixel outside it is invalid, so
        // the rows are limited to the image.
        for (int y = std::max(0, band.top()); y <= std::min(dots.height() - 1, band.bottom()); ++y) {
            for (int x = 0; x < dots.width(); ++x) {
                if (!Dark(ink, x, y))
                    continue;
                ++inked;
                missing += Dark(page, x, y) ? 0 : 1;
                underLine += Dark(lines, x, y) ? 1 : 0;
            }
        }
        // With no ink both counts would be 0 and prove nothing.
        ASSERT_GT(inked, 0);
        EXPECT_EQ(missing, 0) << "the text is cut";
        EXPECT_EQ(underLine, 0) << "a frame line crosses the text";
    }
}

// --- Cover pages ---------------------------------------------------------------

struct CoverTest : PrintViewsTest {
    // A device box whose summary is `lines` text lines.
    static PrintCoverDevice Device(const QString& caption, int lines = 3)
    {
        QStringList summary;
        for (int i = 0; i < lines; ++i)
            summary << QStringLiteral("%1 ligne %2").arg(caption.left(8)).arg(i);
        const QString text = summary.join(QLatin1Char('\n'));
        // The two functions copy the text, because the view calls them long after this function
        // has returned.
        return {caption, [text](IDevDrawContext& dc, QRect& rect) { rect = dc.MeasureText(text, rect); },
                [text](IDevDrawContext& dc, const QRect& rect) { dc.DrawText(text, rect); }};
    }
    PrintCoverContent Content(int historyEntries, const QString& comment = QStringLiteral("Serre de Lyon"))
    {
        PrintCoverContent content;
        content.author = QStringLiteral("Martin");
        content.projectName = QStringLiteral("Serre");
        content.version = QStringLiteral("1.2");
        content.comment = comment;
        content.devices = {Device(QStringLiteral("#38130 : K52-12")), Device(QStringLiteral("XE : E1"))};
        // Entries count from 1 and carry their number in the text, "change 1" and so on, so that
        // tests can check their order.
        for (int i = 1; i <= historyEntries; ++i)
            content.history.push_back({QStringLiteral("01/02/2024"), QStringLiteral("Martin"),
                                       QStringLiteral("1.%1").arg(i), QStringLiteral("change %1").arg(i)});
        return content;
    }
};

TEST_F(CoverTest, WithoutHistoryNoTitleTableOrPage)
{
    CIhmPrintIntroductionView view(Content(0));
    ASSERT_EQ(view.Paginate(QSizeF(700, 1000)), 1);
    const Drawn page = DrawPage(view, 1);
    for (const char* text : {"#41270", "#36004", "Martin", "Serre", "1.2", "#41271", "Serre de Lyon", "K52-12",
                             "XE : E1"})
        EXPECT_TRUE(page.Has(QString::fromUtf8(text))) << text;
    // #41272 is the history's title and #34257 belongs to its header row. Both must go when there
    // are no entries.
    EXPECT_FALSE(page.Has(QStringLiteral("#41272")));
    EXPECT_FALSE(page.Has(QStringLiteral("#34257")));

    CIhmPrintIntroductionView withHistory(Content(2));
    ASSERT_EQ(withHistory.Paginate(QSizeF(700, 1000)), 1);
    const Drawn history = DrawPage(withHistory, 1);
    EXPECT_TRUE(history.Has(QStringLiteral("#41272")));
    EXPECT_TRUE(history.Has(QStringLiteral("change 2")));
    EXPECT_LT(history.TopOf(QStringLiteral("#34257")), history.TopOf(QStringLiteral("change 1")));
}

TEST_F(CoverTest, ALongHistoryContinuesWithItsHeaderRow)
{
    CIhmPrintIntroductionView view(Content(60));
    const int pages = view.Paginate(QSizeF(700, 500));
    ASSERT_GE(pages, 3);
    for (int page = 1; page <= pages; ++page) {
        const Drawn drawn = DrawPage(view, page);
        if (page > 1) {
            // Block 12 is the history's rows, so every page after the first continues in the
            // middle of the history.
            EXPECT_EQ(view.PageStart(page).block, 12) << page;
            EXPECT_EQ(drawn.Count(QStringLiteral("#34257")), 1) << "the header row on page " << page;
            // The header row is at the top when nothing on the page was drawn higher than it.
            EXPECT_DOUBLE_EQ(drawn.TopOf(QStringLiteral("#34257")), drawn.Topmost()) << "at its top, page " << page;
        }
    }
    // Each entry once, in order over the pages.
    int last = 0;
    for (int page = 1; page <= pages; ++page) {
        const Drawn drawn = DrawPage(view, page);
        for (const DrawnText& text : drawn.texts) {
            if (!text.text.startsWith(QStringLiteral("change ")))
                continue;
            // "change " has 7 characters; the rest is the entry's number. Expecting the last one
            // plus 1 finds lost, repeated and swapped entries alike.
            const int entry = text.text.mid(7).toInt();
            EXPECT_EQ(entry, last + 1);
            last = entry;
        }
    }
    EXPECT_EQ(last, 60);
    // Asking for a page past the last one is allowed and gives an empty start.
    EXPECT_EQ(view.PageStart(pages + 1), CIhmPrintIntroductionView::Start{});
}

TEST_F(CoverTest, TheFirstHistoryRowNeverStartsAPageWithoutItsTitle)
{
    // Over page heights around where the history begins, its first row is
    // always on the page of its title.
    bool movedWithTitle = false;
    // Steps of 3 pixels, less than a text line, move the page end through the title and the first
    // rows, so the break falls at each critical place.
    for (int height = 150; height <= 700; height += 3) {
        CIhmPrintIntroductionView view(Content(3, QStringLiteral("ligne\nligne\nligne\nligne\nligne\nligne")));
        const int pages = view.Paginate(QSizeF(700, height));
        for (int page = 1; page <= pages; ++page) {
            // Block 12, entry 0 would be a page that opens with the first history row while the
            // title, block 11, stayed behind.
            ASSERT_NE(view.PageStart(page), (CIhmPrintIntroductionView::Start{12, 0})) << height;
            // The first row lies within the page of its title, unless that
            // title starts its page (then the row stays even when too tall).
            const Drawn drawn = DrawPage(view, page);
            // Holds only where something stands above the title. There the first row has to fit
            // under it, or both should have moved on.
            if (drawn.Has(QStringLiteral("#41272")) && drawn.TopOf(QStringLiteral("#41272")) > drawn.Topmost()) {
                ASSERT_TRUE(drawn.Has(QStringLiteral("change 1"))) << height;
                EXPECT_LE(drawn.TopOf(QStringLiteral("change 1")), height) << height;
            }
            // Here the title opens a later page. The page before it must not show the title as
            // well.
            if (view.PageStart(page).block == 11 && page > 1) {
                const Drawn drawn = DrawPage(view, page);
                if (drawn.Has(QStringLiteral("change 1"))) {
                    movedWithTitle = true;
                    EXPECT_TRUE(drawn.Has(QStringLiteral("#41272")));
                    EXPECT_FALSE(DrawPage(view, page - 1).Has(QStringLiteral("#41272"))) << height;
                }
            }
        }
    }
    // At least one height has to cause the move, or the sweep would never have tested it.
    EXPECT_TRUE(movedWithTitle);
}

TEST_F(CoverTest, WideExtensionsShrinkTheFontNeverPastTwo)
{
    struct Case {
        const char* name;
        int captionLength;
        int minimum, maximum;
    } cases[] = {
        {"narrow: the text font", 10, 13, 13},
        {"somewhat wide: smaller", 60, 3, 12},
        {"far too wide: stops at 2", 2000, 2, 2},
    };
    for (const Case& c : cases) {
        PrintCoverContent content = Content(0);
        // The usual devices are replaced by one base device and three extensions whose captions
        // set the width.
        content.devices.clear();
        content.devices.push_back(Device(QStringLiteral("#38130 : K52")));
        for (int i = 0; i < 3; ++i)
            content.devices.push_back(Device(QString(c.captionLength, QLatin1Char('X'))));
        CIhmPrintIntroductionView view(std::move(content));
        // The font for the devices is chosen here, from the page width. 700 holds the narrow boxes
        // at the text font's 13; with captions of 2000 letters no size fits, and the shrinking has
        // to stop at 2.
        view.Paginate(QSizeF(700, 1000));
        EXPECT_GE(view.DevicesFontHeight(), c.minimum) << c.name;
        EXPECT_LE(view.DevicesFontHeight(), c.maximum) << c.name;
    }
}

TEST_F(CoverTest, AnEmptyCommentDrawsNoTitleButKeepsItsRoom)
{
    CIhmPrintIntroductionView with(Content(2));
    // The two views differ only in the comment, so any shift of the history comes from it.
    CIhmPrintIntroductionView without(Content(2, QString()));
    ASSERT_EQ(with.Paginate(QSizeF(700, 1000)), 1);
    ASSERT_EQ(without.Paginate(QSizeF(700, 1000)), 1);
    const Drawn commented = DrawPage(with, 1);
    const Drawn page = DrawPage(without, 1);
    EXPECT_TRUE(commented.Has(QStringLiteral("#41271")));
    EXPECT_FALSE(page.Has(QStringLiteral("#41271")));
    EXPECT_TRUE(page.Has(QStringLiteral("#41270")));
    // The history comes up by the comment's one line only: the title's
    // room stays.
    const double raised = commented.TopOf(QStringLiteral("#41272")) - page.TopOf(QStringLiteral("#41272"));
    EXPECT_GT(raised, 0);
    // 20 pixels is room for one line of text. If the title's room went as well, the history would
    // come up further.
    EXPECT_LT(raised, 20);
}

}  // namespace
