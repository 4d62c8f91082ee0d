// A project's printout on the print driver into PDF files, with stand-in
// diagrams and paged views that record what they were asked to draw.
#include "print/MemDC.h"
#include "print/IhmPrintTableauView.h"
#include "print/HeaderFooterPainter.h"
#include "print/ProjectPrintout.h"
#include "print/IhmPrintIntroductionView.h"
#include "platform/ui/ModalRun.h"

#include <QApplication>
#include <QPrintDialog>

#include "PrintTestApp.h"
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "base/BaseUserInteraction.h"
#include "controls/GfxPictoMaker.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Takes the place of the application's message boxes: it answers OK at once and keeps the texts,
// so a refused job can be checked without a user.
struct BoxRecorder : IBaseUserInteraction {
    QString LoadResString(std::uint32_t number) override
    {
        // Only %1 is filled here; the %s stays in the text for the code under test to replace. A
        // box reading "37155 Configuration de l'impression" therefore shows that the caption 36061
        // was loaded and put in, while "37547 %s" shows a message used as loaded.
        return number == 36061 ? QStringLiteral("Configuration de l'impression") : QStringLiteral("%1 %s").arg(number);
    }
    int MessageBoxText(const QString& text, std::uint32_t) override
    {
        boxes << text;
        return kBaseIdOk;
    }
    void ShowDeletedFunctions(const QStringList&, bool) override {}
    QStringList boxes;
};

// What each page drew: "<who> <page in section>: <header right cell>".
struct PageLog {
    // Must point at the job's settings before a page is drawn, since Add reads through it
    // unchecked; the fixture's constructor sets it.
    CIhmPrintInfo* info = nullptr;
    QStringList pages;
    // The header cell is read while the page is being drawn, so an entry such as "tables 2: 2 / 3"
    // also shows that the header was expanded for that page before its body was drawn.
    void Add(const QString& who, int page) { pages << QStringLiteral("%1 %2: %3").arg(who).arg(page).arg(info->m_strExpanded[2]); }
};

struct FakeDiagram : IPrintDiagram {
    FakeDiagram(PageLog& log, QString name, QRectF area) : log(log), name(std::move(name)), area(area) {}
    // Zone 2 asks for the selection, which is a null rectangle unless a test sets it; other zones
    // get the whole area.
    QRectF GetPrintArea(int zone) override { return zone == 2 ? selection : area; }
    void DrawForPrint(QPainter& painter, bool) override
    {
        painter.fillRect(area, Qt::darkGreen);
        // DrawForPrint is not told its page, so the number comes from the settings, where the
        // printout has to set it before the call.
        log.Add(name, log.info->m_nPageInSection);
    }
    QString GetPrintTitle() const override { return name; }
    PageLog& log;
    QString name;
    QRectF area;
    QRectF selection;
};

struct FakePaged : IPrintPagedView {
    FakePaged(PageLog& log, QString name, int pages) : log(log), name(std::move(name)), pages(pages) {}
    int Paginate(const QSizeF& size) override
    {
        // Kept so that a test can check that the view was paginated with a real page size.
        pageSize = size;
        ++paginations;
        return pages;
    }
    // Tied to the page count, so setting pages to 0 makes the section both empty and without
    // content.
    bool HasContent() const override { return pages > 0; }
    void DrawPage(QPainter& painter, int page) override
    {
        painter.drawText(QPointF(10, 20), QStringLiteral("%1 %2").arg(name).arg(page));
        log.Add(name, page);
    }
    PageLog& log;
    QString name;
    int pages;
    int paginations = 0;
    QSizeF pageSize;
};

// Counts the page objects in the raw PDF text. The pattern needs a character other than "s" after
// "/Page", which keeps the "/Pages" tree node out of the count. A file that cannot be opened gives
// -1, which matches no expected count.
int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(
        QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// A base class rather than a fixture member, because bases are built before members: the
// application then exists by the time the QPrinter member is constructed.
struct WithApp {
    WithApp() { PrintTestApp(); }
};

class ProjectPrintoutTest : public ::testing::Test, WithApp {
protected:
    ProjectPrintoutTest()
    {
        // Registers a fixture member by address, so the destructor has to clear it again before
        // that member goes away.
        SetBaseUserInteraction(&ui);
        log.info = &info;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Six cells, of which three are filled. With the fields below, cell 1 becomes "Serre",
        // cell 2 "page / count" such as "3 / 11", and cell 4 "serre.pk7 - v1.2", the document's
        // folder being dropped.
        info.m_strHeaderFooter = {QString(), QStringLiteral("{36401}"), QStringLiteral("{36078} / {36079}"),
                                  QString(), QStringLiteral("{36099} - {36402}"), QString()};
        sources.fields = [](unsigned page, unsigned count, const QDateTime& now) {
            PrintPageFields fields;
            fields.page = page;
            fields.pageCount = count;
            fields.now = now;
            fields.documentName = QStringLiteral("/p/serre.pk7");
            fields.projectName = QStringLiteral("Serre");
            fields.versionMajor = 1;
            fields.versionMinor = 2;
            return fields;
        };
        // A fixed time keeps the printouts independent of the day they run.
        sources.clock = [] { return QDateTime(QDate(2024, 5, 17), QTime(9, 0)); };
        // The sources hold plain pointers to the fixture's fakes; a test can change a fake in
        // place or point a source at another view before it prints.
        sources.program = &program;
        sources.cover = &cover;
        sources.tables = &tables;
    }
    ~ProjectPrintoutTest() override { SetBaseUserInteraction(nullptr); }

    // Runs one whole job without the print dialog. Each call makes a new printout but shares info,
    // the log and the printer, so results left in info can be read afterwards and a second call
    // adds to the same log.
    bool Print()
    {
        CProjectPrintout printout(info, sources);
        const bool printed = k52::ui::RunPrintJob(printout, printer, true);
        // Has to be fetched here, as the printout ends with this function.
        measured = printout.MeasuredAtBegin();
        return printed;
    }

    BoxRecorder ui;
    CIhmPrintInfo info;
    PageLog log;
    FakeDiagram program{log, QStringLiteral("program"), QRectF(0, 0, 800, 400)};
    FakeDiagram macroA{log, QStringLiteral("macroA"), QRectF(0, 0, 300, 300)};
    FakeDiagram macroB{log, QStringLiteral("macroB"), QRectF(0, 0, 200, 600)};
    FakePaged cover{log, QStringLiteral("cover"), 2};
    FakePaged tables{log, QStringLiteral("tables"), 3};
    PrintoutSources sources;
    // Order matters from here on: pdf is built from dir, so dir comes first, and the printer,
    // declared last of the three, is destroyed before dir removes its folder.
    QTemporaryDir dir;
    QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter printer{QPrinter::HighResolution};
    bool measured = false;
};

TEST_F(ProjectPrintoutTest, NothingSelectedIsRefused)
{
    info.m_bCoverPage = info.m_bEditWindow = info.m_bMacros = info.m_bSummaryTable = false;
    EXPECT_FALSE(Print());
    EXPECT_EQ(ui.boxes, QStringList{QStringLiteral("37155 Configuration de l'impression")});
    // The refusal comes before the printer is started, so no file appears.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ProjectPrintoutTest, AnEmptySelectionLeavesTheProgramOut)
{
    info.m_bCoverPage = false;
    // Zone 2 makes the fake hand back its null selection. The job then warns and goes on with the
    // remaining tables, whose three pages are numbered from 1 to 3 without a gap for the program.
    info.m_nZoneEdit = 2;
    EXPECT_TRUE(Print());
    EXPECT_EQ(ui.boxes, QStringList{QStringLiteral("37547 %s")});
    EXPECT_EQ(log.pages, (QStringList{"tables 1: 1 / 3", "tables 2: 2 / 3", "tables 3: 3 / 3"}));
    EXPECT_EQ(PdfPageCount(pdf), 3);
}

TEST_F(ProjectPrintoutTest, TablesOnlyWithNothingInThemAreRefused)
{
    info.m_bCoverPage = info.m_bEditWindow = false;
    // The tables are still chosen but report no content, and nothing else is left to print, so
    // this is a refusal with another message than for an empty choice.
    tables.pages = 0;
    EXPECT_FALSE(Print());
    EXPECT_EQ(ui.boxes, QStringList{QStringLiteral("41602 Configuration de l'impression")});
}

TEST_F(ProjectPrintoutTest, OnlyTheProgramOnOneSheetIsOnePageMeasuredNowhere)
{
    info.m_bCoverPage = info.m_bSummaryTable = false;
    sources.macros = {&macroA};
    // A macro is supplied, yet the lock keeps the section out: the log has the program alone and
    // m_bMacros is false after the job.
    sources.macrosLocked = true;  // no macro section either
    EXPECT_TRUE(Print());
    // The single page is known without laying anything out on the printer, so no measuring happens
    // when the job begins.
    EXPECT_FALSE(measured);
    EXPECT_FALSE(info.m_bMacros);
    EXPECT_EQ(log.pages, QStringList{"program 1: 1 / 1"});
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_TRUE(ui.boxes.isEmpty());
}

// A one-sheet program with the default choice (cover, program, tables)
// whose tables list nothing: two pages, no empty third one.
TEST_F(ProjectPrintoutTest, TablesWithNothingToListTakeNoPage)
{
    // The real table view instead of the fake, to check that its own answer for an empty list
    // keeps the section out of both the pages and the "/ 2" total.
    CIhmPrintTableauView nothingListed(PrintTableBlocks{});
    sources.tables = &nothingListed;
    cover.pages = 1;
    EXPECT_TRUE(Print());
    EXPECT_EQ(log.pages, (QStringList{"cover 1: 1 / 2", "program 1: 2 / 2"}));
    EXPECT_EQ(PdfPageCount(pdf), 2);
    EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(ProjectPrintoutTest, EverySectionInOrderWithItsPages)
{
    // The total is 2 cover + 2 program + 2 x 2 macro + 3 table pages = 11. The number after the
    // name restarts with each diagram, while the header's number runs through the whole printout.
    info.m_nSheetsEdit = 2;  // program 2 pages, each macro 2 pages
    sources.macros = {&macroA, &macroB};
    EXPECT_TRUE(Print());
    EXPECT_TRUE(measured);
    EXPECT_EQ(log.pages, (QStringList{"cover 1: 1 / 11", "cover 2: 2 / 11", "program 1: 3 / 11",
                                      "program 2: 4 / 11", "macroA 1: 5 / 11", "macroA 2: 6 / 11",
                                      "macroB 1: 7 / 11", "macroB 2: 8 / 11", "tables 1: 9 / 11",
                                      "tables 2: 10 / 11", "tables 3: 11 / 11"}));
    EXPECT_EQ(PdfPageCount(pdf), 11);
    EXPECT_EQ(info.m_strExpanded[1], QStringLiteral("Serre"));
    EXPECT_EQ(info.m_strExpanded[4], QStringLiteral("serre.pk7 - v1.2"));
    EXPECT_GT(cover.pageSize.width(), 0);
    EXPECT_TRUE(info.m_arrMacroColumns.empty()) << "released at the end";
}

TEST_F(ProjectPrintoutTest, FreeAndFourSheetGridsAreMeasuredAtBegin)
{
    info.m_bCoverPage = info.m_bSummaryTable = false;
    // With a shape this wide, four sheets are laid out as 4 x 1 rather than 2 x 2.
    program.area = QRectF(0, 0, 6000, 300);  // very wide
    info.m_nSheetsEdit = 4;
    EXPECT_TRUE(Print());
    EXPECT_EQ(log.pages.size(), 4) << log.pages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(info.m_nEditColumns, 4);
    EXPECT_EQ(info.m_nEditRows, 1);

    // The log is shared by both jobs, so the first four pages must go before the second job is
    // counted.
    log.pages.clear();
    info.m_nSheetsEdit = 0;  // free: 6000 px at 96 dpi is 62.5 in
    EXPECT_TRUE(Print());
    // On a sheet 8.27 in wide, 62.5 / 8.27 is about 7.6, so at least 8 columns are needed even
    // before margins. The exact number depends on the paper, hence a lower bound and a check
    // against the grid.
    EXPECT_GE(log.pages.size(), 8);
    EXPECT_EQ(log.pages.size(), info.m_nEditColumns * info.m_nEditRows);
}

TEST_F(ProjectPrintoutTest, MarginsLeavingNoRoomAreRefused)
{
    // The two 5 in margins face each other and take 10 in, more than the width of an upright
    // sheet.
    info.m_dMargins = {5.0, 0.5, 5.0, 0.5};
    // True does not mean that pages came out: this refusal shows only in the box and in the empty
    // log.
    EXPECT_TRUE(Print());
    EXPECT_EQ(ui.boxes, QStringList{QStringLiteral("41603 Configuration de l'impression")});
    EXPECT_TRUE(log.pages.isEmpty());
}

TEST_F(ProjectPrintoutTest, AHighResolutionPrinterPrintsAt600)
{
    info.m_bCoverPage = info.m_bSummaryTable = false;
    printer.setResolution(1200);
    EXPECT_TRUE(Print());
    // The limit is written to the printer object itself and is still there after the job.
    EXPECT_EQ(printer.resolution(), 600);
    EXPECT_EQ(CProjectPrintout::MetricsOf(printer).logPixelsY, 600);
}

// The pages asked for in the print dialog print, and those alone, whether
// the printout knows its last page before the dialog or counts its pages
// when it begins; the dialog offers every page it knows, all of them as the
// range.
TEST_F(ProjectPrintoutTest, ThePrintDialogsRangePrintsThosePagesAlone)
{
    // The two ways the dialog can be opened: with the total still open, when 9999 is offered as
    // the last page, or with the real last page.
    struct Case {
        const char* situation;
        bool coverAndTables;
        int offeredTo;
        QStringList printed;
    };
    // First case: 1 cover + 1 program + 2 tables = 4, so pages 2 to 3 are the program and the
    // first table page. Second case: program + macroA + macroB = 3, so they are the two macros.
    // The totals stay 4 and 3, because the headers count the whole printout and not the chosen
    // range.
    for (const Case& c : {Case{"counted when it begins", true, 9999, {"program 1: 2 / 4", "tables 1: 3 / 4"}},
                          Case{"known before the dialog", false, 3, {"macroA 1: 2 / 3", "macroB 1: 3 / 3"}}}) {
        SCOPED_TRACE(c.situation);
        // Starts from fresh settings, as the previous printout leaves its results in them.
        // Assigning in place keeps the log's pointer valid.
        info = CIhmPrintInfo{};
        info.m_strHeaderFooter = {QString(), QString(), QStringLiteral("{36078} / {36079}"), QString(), QString(),
                                  QString()};
        info.m_bCoverPage = info.m_bSummaryTable = c.coverAndTables;
        info.m_bMacros = !c.coverAndTables;
        sources.macros = {&macroA, &macroB};
        cover.pages = 1;
        tables.pages = 2;
        log.pages.clear();
        // The page count below can then come only from this case's job.
        QFile::remove(pdf);
        int offeredFrom = 0, offeredTo = 0;
        // The hook answers in place of a user when a modal dialog would open; a dialog other than
        // the print dialog is rejected, which would make the job fail rather than hang.
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            if (!print)
                return int(QDialog::Rejected);
            // Read before setFromTo below overwrites the offered range.
            offeredFrom = print->fromPage();
            offeredTo = print->toPage();
            // What the dialog's OK leaves in the printer for "Pages from 2 to 3".
            print->setPrintRange(QAbstractPrintDialog::PageRange);
            print->setFromTo(2, 3);
            return int(QDialog::Accepted);
        });
        CProjectPrintout printout(info, sources);
        EXPECT_TRUE(k52::ui::RunPrintJob(printout, printer));
        EXPECT_EQ(offeredFrom, 1);
        EXPECT_EQ(offeredTo, c.offeredTo);
        EXPECT_EQ(log.pages, c.printed);
        EXPECT_EQ(PdfPageCount(pdf), 2);
        // The printer is shared by the cases, and the range chosen in the dialog would otherwise
        // carry over to the next one.
        printer.setPrintRange(QPrinter::AllPages);
    }
}

// The cover's device boxes draw their sides one unit outside the box; the
// first box's left side lies left of the printable area and is printed.
TEST_F(ProjectPrintoutTest, TheCoversFirstDeviceBoxPrintsItsLeftSide)
{
    info.m_bEditWindow = info.m_bSummaryTable = false;
    // With empty header and footer cells, the dark pixels counted below can only come from the
    // cover.
    info.m_strHeaderFooter = {};
    PrintCoverContent content;
    content.devices = {PrintCoverDevice{QStringLiteral("Controller : VX 12E"), {}, {}}};
    CIhmPrintIntroductionView coverView(std::move(content));
    sources.cover = &coverView;
    // At 150 dpi one screen unit is 150 / 96, about 1.56 pixels, enough to tell the box's side
    // from the area's edge.
    printer.setResolution(150);
    CProjectPrintout printout(info, sources);
    // The job is prepared and painted in separate steps here, so that the prepared pages can go to
    // an image, whose pixels can be read, instead of the PDF.
    k52::ui::PrintJob job;
    job.printer = &printer;
    job.direct = true;
    ASSERT_TRUE(printout.OnPreparePrinting(job));
    // The page as the printer paints it: its origin at the printable page's
    // corner, at the printer's resolution.
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    QImage page(paint.size(), QImage::Format_RGB32);
    // The image has to report the printer's resolution, as a painter takes its scale from the
    // device: 150 / 0.0254 gives 5906 dots per metre.
    page.setDotsPerMeterX(qRound(printer.resolution() / 0.0254));
    page.setDotsPerMeterY(qRound(printer.resolution() / 0.0254));
    page.fill(Qt::white);
    {
        // The painter's scope ends before the pixels are read.
        QPainter painter(&page);
        ASSERT_EQ(k52::ui::PrintPreparedPages(printout, painter, job), 1);
    }
    const PrinterMetrics metrics = CProjectPrintout::MetricsOf(printer);
    const int left = static_cast<int>(PrintableMargin(metrics, info.m_dMargins, 0) * metrics.logPixelsX);
    const int top = static_cast<int>(PrintableMargin(metrics, info.m_dMargins, 1) * metrics.logPixelsY);
    // The scan below reads columns left - 3 and left - 2; this keeps both on the image.
    ASSERT_GE(left, 4);
    // The side, one screen unit (1.6 pixels here) left of the area: the
    // lines the cover draws at the edge itself do not reach that far.
    int side = 0;
    for (int y = top; y < page.height(); ++y)
        for (int x = left - 3; x < left - 1; ++x)
            side += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    // A side running down the box darkens many rows, so a few stray dark pixels are not enough to
    // pass.
    EXPECT_GE(side, 10) << "the box's left side";
}

}  // namespace

namespace {

// The header on an image page: the picture in its cell, the text beside it,
// the rule under the block; an empty header draws nothing.
// A cell's text taller than the cell keeps the lines typed, wraps a long
// one at its words, and ends its last line shown in an ellipsis when text is
// left out.
TEST(HeaderFooterPainterTest, ATallCellKeepsItsLinesAndEndsInAnEllipsis)
{
    PrintTestApp();
    // The painter's own font, so that widths are measured as the header will draw them.
    const QFontMetricsF metrics(CHeaderFooterPainter::Font());
    const QString ellipsis(QChar(0x2026));
    QStringList typed{QStringLiteral("Pump")};
    for (int i = 1; i <= 15; ++i)
        typed << QStringLiteral("line %1").arg(i);
    // Sixteen typed lines for three places, with a width at which none wraps: the first three stay
    // and the third carries the ellipsis for the thirteen left out.
    EXPECT_EQ(FitCellLines(typed.join(u'\n'), metrics, 1000, 3),
              (QStringList{QStringLiteral("Pump"), QStringLiteral("line 1"), QStringLiteral("line 2") + ellipsis}));
    // "\r\n" counts as one line break. Both lines fit in the three places, so there is no
    // ellipsis.
    EXPECT_EQ(FitCellLines(QStringLiteral("Pump\r\nline 1"), metrics, 1000, 3),
              (QStringList{QStringLiteral("Pump"), QStringLiteral("line 1")}));
    // Narrow: the first line wraps at its words.
    const qreal narrow = metrics.horizontalAdvance(QStringLiteral("alpha beta")) + 1;
    // Wrapping turns two typed lines into exactly three, which fills the cell without leaving text
    // out, so again no ellipsis.
    EXPECT_EQ(FitCellLines(QStringLiteral("alpha beta gamma\nsecond"), metrics, narrow, 3),
              (QStringList{QStringLiteral("alpha beta"), QStringLiteral("gamma"), QStringLiteral("second")}));
}

TEST(HeaderFooterPainterTest, PictureTextAndRuleOnThePage)
{
    PrintTestApp();
    // The pictures are made and drawn by the pictogram maker.
    CGfxPictoMaker maker;
    SetPaintObjects(nullptr, &maker);
    // Declared after the maker and so destroyed before it: the global paint objects stop pointing
    // at the maker before it goes, even when an ASSERT leaves the test early.
    struct Reset {
        ~Reset() { ResetPaintObjects(); }
    } reset;
    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    QImage red(60, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(logo));
    QImage page(900, 600, QImage::Format_RGB32);
    // 100 dpi makes one pixel a hundredth of an inch, so the heights in inches below convert
    // easily.
    page.setDotsPerMeterX(100 / 0.0254);
    page.setDotsPerMeterY(100 / 0.0254);
    page.fill(Qt::white);
    // Measure gets both forms of the cells: the templates still hold the picture's token, while
    // the expanded cell for it is empty. DrawHeader receives only the expanded ones, so the
    // picture it draws is the one kept by Measure.
    PrintCells templates{PictureToken(logo), QStringLiteral("Serre"), {}, {}, {}, {}};
    PrintCells expanded{QString(), QStringLiteral("Serre"), {}, {}, {}, {}};
    CHeaderFooterPainter painter;
    // 300 pixels is the width of one cell, a third of the 900-pixel page.
    const double height = painter.Measure(templates, expanded, page, 300, false);
    EXPECT_NEAR(height, 0.3 + kHeaderFooterPadding, 1e-9) << "the 30-pixel picture at 100 dpi is taller than the text";
    {
        QPainter p(&page);
        painter.DrawHeader(p, expanded, QRectF(0, 0, 900, 600), height, 100);
    }
    EXPECT_EQ(page.pixelColor(10, 10), QColor(Qt::red));
    // The picture is 60 pixels wide, so x = 70 is still in its cell but beside it; a picture
    // stretched to the cell would be red here.
    EXPECT_EQ(page.pixelColor(70, 10), QColor(Qt::white)) << "the picture keeps its size, at the left";
    EXPECT_EQ(maker.GetKeptCount(), 1u) << "made once for its cell";
    {
        QPainter p(&page);
        painter.DrawHeader(p, expanded, QRectF(0, 0, 900, 600), height, 100);
    }
    EXPECT_EQ(maker.GetKeptCount(), 1u) << "and drawn again from what was made";
    const int rule = static_cast<int>((height - kHeaderRuleAboveEdge) * 100);
    EXPECT_EQ(page.pixelColor(450, rule).value(), 0) << "the rule under the header";
    bool textDrawn = false;
    // The centre cell spans x from 300 to 600. One pixel that is not white is enough, as the exact
    // glyphs depend on the font.
    for (int x = 300; x < 600 && !textDrawn; ++x)
        for (int y = 0; y < 30 && !textDrawn; ++y)
            textDrawn = page.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(textDrawn) << "the centre cell's text";

    // A new painter, because the first one still keeps its picture from Measure.
    QImage blank(900, 600, QImage::Format_RGB32);
    blank.fill(Qt::white);
    CHeaderFooterPainter empty;
    EXPECT_EQ(empty.Measure(PrintCells{}, PrintCells{}, blank, 300, false), 0.0);
    {
        QPainter p(&blank);
        empty.DrawHeader(p, PrintCells{}, QRectF(0, 0, 900, 600), 0.0, 100);
    }
    QImage white(900, 600, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(blank, white);

    // A picture path naming a folder counts nothing.
    templates[0] = PictureToken(dir.path());
    const double textOnly = painter.Measure(PrintCells{}, expanded, page, 300, false);
    EXPECT_GT(textOnly, 0.0);
    // The folder gives no picture, so the height falls back to that of the text alone instead of
    // failing.
    EXPECT_DOUBLE_EQ(painter.Measure(templates, expanded, page, 300, false), textOnly);
    painter.Release();
    EXPECT_EQ(maker.GetKeptCount(), 0u) << "the printout's pictures given back";
}

}  // namespace

namespace {

TEST(MemDCTest, OnScreenBufferedAndCopiedBackOnAPrinterStraight)
{
    PrintTestApp();
    QPixmap surface(100, 80);
    surface.fill(Qt::blue);
    {
        // The scope ends the buffer before the target painter, in reverse order of declaration, so
        // the copy back still finds an active painter.
        QPainter target(&surface);
        CMemDC memory(target, QRect(20, 10, 40, 30));
        ASSERT_TRUE(memory.IsBuffered());
        // The buffer is painted in the surface's own coordinates, without subtracting the clip's
        // corner (20, 10): the square filled at (30, 20) is found at (31, 21) on the surface.
        memory.Painter().fillRect(QRect(30, 20, 5, 5), Qt::red);
        EXPECT_EQ(surface.toImage().pixelColor(31, 21), QColor(Qt::blue)) << "not yet copied";
    }
    const QImage result = surface.toImage();
    EXPECT_EQ(result.pixelColor(31, 21), QColor(Qt::red));
    EXPECT_EQ(result.pixelColor(21, 11), QColor(Qt::white)) << "the clip area takes the background";
    EXPECT_EQ(result.pixelColor(5, 5), QColor(Qt::blue)) << "outside the clip untouched";

    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("m.pdf")));
    QPainter onPrinter(&printer);
    CMemDC straight(onPrinter, QRect(0, 0, 100, 100));
    EXPECT_FALSE(straight.IsBuffered());
    // The same painter object is handed out, so drawing goes straight to the printer with nothing
    // to copy back.
    EXPECT_EQ(&straight.Painter(), &onPrinter);
}

}  // namespace
