/*
 * Prints a project's cover, program diagram, macro diagrams and tables as one numbered run of
 * pages. Preparation checks the choices and makes the views, the begin step measures the header,
 * footer and page grids, and then OnPrepareDC chooses the content of a page that OnPrint draws.
 * The steps share the print info, which carries page counts, grids and expanded texts, and m_page,
 * which describes the current page. Diagrams and paged views work in screen units and are scaled
 * to the printer, while margins and header heights are kept in inches.
 */
#include "print/ProjectPrintout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include "base/BaseUserInteraction.h"

namespace {

constexpr std::uint32_t kTextNothingSelected = 37155;  // "%s": the print configuration
constexpr std::uint32_t kTextEmptySelection = 37547;
constexpr std::uint32_t kTextNoTables = 41602;         // "%s": the print configuration
constexpr std::uint32_t kTextNoRoom = 41603;           // "%s": the print configuration
constexpr std::uint32_t kTextPrintConfiguration = 36061;
// A name with ascenders and descenders: measured heights hold for any name.
const QString kSampleDocumentName = QStringLiteral("Tj0l");
constexpr int kTitlePixelHeight = 16;
constexpr int kTitleExtra = 7;

// One or two sheets get their layout straight from ComputeSheetsLayout. Other choices need columns
// and rows, which Measure works out and stores before the first page.
bool UsesMeasuredGrid(int sheets)
{
    return sheets != 1 && sheets != 2;
}

}  // namespace

CProjectPrintout::CProjectPrintout(CIhmPrintInfo& info, PrintoutSources sources)
    : m_info(info), m_sources(std::move(sources))
{
}

PrinterMetrics CProjectPrintout::MetricsOf(const QPrinter& printer)
{
    // Sizes are in pixels at the printer's current resolution. OnPreparePrinting has already
    // lowered that resolution to the maximum, which keeps the pixel sizes in step with the limited
    // dpi. The last two values returned are the unprintable strip at the left and at the top.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
    const int dpi = LimitPrintResolution(printer.resolution());
    return {page.width(), page.height(), dpi, dpi, page.left() - paper.left(), page.top() - paper.top()};
}

// Returns false after a message when there is nothing to print. Otherwise it sets the page count,
// or leaves it at 0 when the count depends on the page size and has to wait for OnBeginPrinting.
bool CProjectPrintout::OnPreparePrinting(k52::ui::PrintJob& job)
{
    CIhmPrintInfo& info = m_info;
    if (job.printer && job.printer->resolution() > kMaxPrintResolution)
        job.printer->setResolution(kMaxPrintResolution);
    info.ResetPrintout();
    m_refused = false;
    m_measuredAtBegin = false;
    if (!info.m_bCoverPage && !info.m_bEditWindow && !info.m_bMacros && !info.m_bSupervisionWindow
        && !info.m_bSummaryTable) {
        MessageBoxIdStr(kTextNothingSelected, LoadResString(kTextPrintConfiguration), kBaseMbIconWarning);
        return false;
    }
    // Macros follow the program's choice of sheets and background, and use zone 1.
    info.m_nSheetsMacros = info.m_nSheetsEdit;
    if (m_sources.macros.empty() || m_sources.macrosLocked)
        info.m_bMacros = false;
    info.m_bBackgroundMacros = info.m_bBackgroundEdit;
    info.m_nZoneMacros = 1;
    int fixedPages = 0;
    bool measure = false;
    if (info.m_bEditWindow) {
        const QRectF area = m_sources.program ? m_sources.program->GetPrintArea(info.m_nZoneEdit) : QRectF();
        // An empty area does not refuse the job: the program is skipped after the warning, and the
        // other sections can still print.
        if (area.isEmpty()) {
            MessageBoxId(kTextEmptySelection, kBaseMbIconWarning);
            info.m_bSkipEdit = true;
        } else if (info.m_nSheetsEdit == 1) {
            // One sheet means one page whatever the paper. A program and three macros on one sheet
            // each make 4 pages, known already here if neither cover nor tables are wanted.
            fixedPages = 1;
        } else {
            measure = true;
        }
    }
    if (info.m_bMacros) {
        // One entry per macro, in the order of the sources. Zero means that no grid is stored yet,
        // which is how GridOf reads it.
        info.m_arrMacroColumns.assign(m_sources.macros.size(), 0);
        info.m_arrMacroRows.assign(m_sources.macros.size(), 0);
        if (info.m_nSheetsMacros == 1)
            fixedPages += static_cast<int>(m_sources.macros.size());
        else
            measure = true;
    }
    // The cover and the tables count their pages once the page is known.
    if (info.m_bCoverPage || info.m_bSummaryTable)
        measure = true;
    // A view is made only if the sources bring none of their own. It belongs to this object until
    // Release.
    if (info.m_bCoverPage && !m_sources.cover && m_sources.makeCover)
        m_cover = m_sources.makeCover(m_sources.screenDpi);
    if (info.m_bSummaryTable && !m_sources.tables && m_sources.makeTables)
        m_tables = m_sources.makeTables(m_sources.screenDpi);
    // Empty tables are a reason to refuse only when they would be the whole printout. This check
    // has to follow the making of the views, because it asks the view for its content, and so
    // Release must drop them again before returning.
    if (info.m_bSummaryTable && !info.m_bCoverPage && !info.m_bEditWindow && !info.m_bMacros
        && !(Tables() && Tables()->HasContent())) {
        MessageBoxIdStr(kTextNoTables, LoadResString(kTextPrintConfiguration), kBaseMbIconWarning);
        Release();
        return false;
    }
    info.m_nCurrentSection = info.m_bCoverPage ? kPrintSectionCover
        : info.m_bEditWindow                    ? kPrintSectionProgram
        : info.m_bSummaryTable                  ? kPrintSectionTables
                                                : 0;
    m_lastPage = measure ? 0 : fixedPages;
    job.maxPage = measure ? 0 : fixedPages;
    // Tells OnBeginPrinting whether the counts are still to be measured.
    info.m_bExpandAtBegin = measure;
    return true;
}

void CProjectPrintout::OnCancelPrinting(k52::ui::PrintJob&)
{
    Release();
}

std::optional<PrintableSize> CProjectPrintout::Printable() const
{
    // The answer rests on m_metrics and on the header and footer heights, so it holds for the job
    // only once OnBeginPrinting has set them. It is empty when the margins, header and footer
    // leave no room.
    return ComputePrintableSize(m_metrics, m_info.m_dMargins, std::max(0.0, m_info.m_dHeaderHeight),
                                std::max(0.0, m_info.m_dFooterHeight));
}

// Sets the header and footer heights and returns false if no usable page remains. The three cells
// of a row share the width between the side margins: 4800 pixels at 600 dpi with half an inch on
// either side leave 4200, or 1400 a cell.
bool CProjectPrintout::MeasureHeaderFooter(QPaintDevice& device)
{
    const double sideMargins =
        (PrintableMargin(m_metrics, m_info.m_dMargins, 0) + PrintableMargin(m_metrics, m_info.m_dMargins, 2))
        * m_metrics.logPixelsX;
    const double cellWidth = (m_metrics.horzRes - sideMargins) / 3;
    if (cellWidth <= 0)
        return false;
    m_info.m_dHeaderHeight = m_headerFooter.Measure(m_info.m_strHeaderFooter, m_info.m_strExpanded, device,
                                                    cellWidth, false);
    m_info.m_dFooterHeight = m_headerFooter.Measure(m_info.m_strHeaderFooter, m_info.m_strExpanded, device,
                                                    cellWidth, true, &m_info.m_dFooterTextHeight);
    // Asked last, because the printable size is computed from the two heights just measured.
    return Printable().has_value();
}

QFont CProjectPrintout::TitleFont(QPaintDevice& device) const
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    // The title keeps its screen size on paper: 16 pixels at 96 dpi become 100 at 600 dpi. The
    // floor of 1 avoids a pixel size that Qt refuses.
    font.setPixelSize(std::max(1, static_cast<int>(kTitlePixelHeight * device.logicalDpiY() / m_sources.screenDpi)));
    return font;
}

double CProjectPrintout::TitleHeight(QPaintDevice& device, const QString& title) const
{
    // A diagram without a title gives up no room for one. Otherwise the height includes 7 screen
    // pixels for the rule and the gap, scaled like the font.
    if (title.isEmpty())
        return 0;
    const QFontMetricsF metrics(TitleFont(device), &device);
    return metrics.height() + kTitleExtra * device.logicalDpiY() / m_sources.screenDpi;
}

// Finds how many pages a diagram spreads over and at what scale. Zero for the stored columns or
// rows asks for a fresh grid. If the page has no room, the default grid comes back.
PageGrid CProjectPrintout::GridOf(IPrintDiagram& diagram, int sheets, int storedColumns, int storedRows,
                                  const QRectF& area, QPaintDevice& device) const
{
    const auto page = Printable();
    if (!page)
        return {};
    const DiagramExtent extent{area.left(), area.top(), area.width(), area.height(),
                               TitleHeight(device, diagram.GetPrintTitle())};
    if (!UsesMeasuredGrid(sheets))
        return ComputeSheetsLayout(sheets, *page, extent);
    // Pages after the measuring pass take this way: the stored grid is kept and only the scale is
    // computed again, so the page count given to the job stays true.
    if (storedColumns > 0 && storedRows > 0)
        return {storedColumns, storedRows, ScaleForGrid(storedColumns, storedRows, *page, extent)};
    if (sheets == 4) {
        // The title's room is given back to the page and added to the diagram.
        const double titleScreen = extent.title * m_sources.screenDpi / m_metrics.logPixelsY;
        // The title was measured in printer pixels while the area is in screen pixels, hence the
        // conversion: 150 at 600 dpi are 24 at 96 dpi.
        return ComputeFourSheetLayout(page->width, page->height + extent.title, area.width(),
                                      area.height() + titleScreen);
    }
    // Both the diagram and the page are passed in inches, so a diagram 1920 pixels wide at 96 dpi
    // counts as 20.
    return ComputeFreeLayout(area.width() / m_sources.screenDpi, area.height() / m_sources.screenDpi,
                             page->width / m_metrics.logPixelsX, page->height / m_metrics.logPixelsY);
}

void CProjectPrintout::Measure(QPainter& painter)
{
    QPaintDevice& device = *painter.device();
    // Paged views lay themselves out in screen pixels, so the page is converted for them: 4200
    // printer pixels at 600 dpi become 672 at 96 dpi. If there is no printable page, they get an
    // empty size.
    const auto page = Printable();
    const QSizeF screenPage = page ? QSizeF(page->width * m_sources.screenDpi / m_metrics.logPixelsX,
                                            page->height * m_sources.screenDpi / m_metrics.logPixelsY)
                                   : QSizeF();
    CIhmPrintInfo& info = m_info;
    if (info.m_bCoverPage)
        info.m_nCoverPages = Cover() ? Cover()->Paginate(screenPage) : 0;
    if (info.m_bEditWindow && !info.m_bSkipEdit && UsesMeasuredGrid(info.m_nSheetsEdit) && m_sources.program) {
        // The zeros make GridOf compute the grid instead of reusing a stored one. The result is
        // stored for OnPrepareDC, and the macros below are treated likewise.
        const PageGrid grid = GridOf(*m_sources.program, info.m_nSheetsEdit, 0, 0,
                                     m_sources.program->GetPrintArea(info.m_nZoneEdit), device);
        info.m_nEditColumns = grid.columns;
        info.m_nEditRows = grid.rows;
    }
    if (info.m_bMacros && UsesMeasuredGrid(info.m_nSheetsMacros)) {
        for (std::size_t i = 0; i < m_sources.macros.size(); ++i) {
            const PageGrid grid = GridOf(*m_sources.macros[i], info.m_nSheetsMacros, 0, 0,
                                         m_sources.macros[i]->GetPrintArea(info.m_nZoneMacros), device);
            info.m_arrMacroColumns[i] = static_cast<unsigned>(grid.columns);
            info.m_arrMacroRows[i] = static_cast<unsigned>(grid.rows);
        }
    }
    // Tables with nothing to list take no page, not an empty one.
    if (info.m_bSummaryTable)
        info.m_nTablePages = Tables() && Tables()->HasContent() ? Tables()->Paginate(screenPage) : 0;
    // The total is read last, once the sections above have stored their counts.
    m_lastPage = info.GetTotalPageCount();
    m_measuredAtBegin = true;
}

// Fixes everything that holds for the whole job: printer metrics, header and footer heights, then
// the page count. The heights must come before Measure, since the grids and paginations depend on
// the room they leave.
void CProjectPrintout::OnBeginPrinting(QPainter& painter, k52::ui::PrintJob& job)
{
    // Stays set until OnPrint clears it.
    m_info.m_bMeasuring = true;
    m_metrics = MetricsOf(*job.printer);
    // Heights are measured for a sample page, so that they hold for all.
    PrintPageFields sample = m_sources.fields ? m_sources.fields(1, 1, m_sources.clock()) : PrintPageFields{};
    sample.page = sample.pageCount = 1;
    sample.documentName = kSampleDocumentName;
    m_info.ExpandHeaderFooter(sample);
    if (!MeasureHeaderFooter(*painter.device())) {
        // Margins, header and footer leave no room on the page.
        MessageBoxIdStr(kTextNoRoom, LoadResString(kTextPrintConfiguration), kBaseMbIconWarning);
        // OnPrepareDC looks at this flag too, so a refused job draws no page even if it is asked
        // for one.
        m_refused = true;
        job.continuePrinting = false;
        return;
    }
    if (m_info.m_bExpandAtBegin)
        Measure(painter);
    // The measuring is done, so a further begin does not repeat it until a new preparation asks
    // for it.
    m_info.m_bExpandAtBegin = false;
    job.maxPage = m_lastPage;
    // A job that starts past the end stops here, for example at page 5 of 3. So does one whose
    // measured count is 0.
    if (m_lastPage < job.currentPage)
        job.continuePrinting = false;
}

// Settles what OnPrint will draw for this page: the expanded header and footer texts, the section,
// and either a paged view or a diagram with its grid. It must run before OnPrint for every page.
void CProjectPrintout::OnPrepareDC(QPainter& painter, k52::ui::PrintJob& job)
{
    const int page = job.currentPage;
    if (m_refused || m_lastPage < page) {
        job.continuePrinting = false;
        return;
    }
    // Expanded again for each page because the page number changes, and with the real total in
    // place of the sample's 1.
    if (m_sources.fields) {
        m_info.ExpandHeaderFooter(m_sources.fields(static_cast<unsigned>(page), static_cast<unsigned>(m_lastPage),
                                                   m_sources.clock()));
    }
    int inSection = 0;
    // Also fills in the page's number within its section. A result of 0 means that the page
    // belongs to no section, which ends the job.
    const std::uint32_t section = m_info.SectionOfPage(page, inSection);
    if (section == 0) {
        job.continuePrinting = false;
        return;
    }
    m_info.m_nCurrentSection = section;
    m_info.m_nPageInSection = inSection;
    // Starts from an empty page so that no diagram or view is carried over from the one before.
    m_page = Page{};
    m_page.pageInSection = inSection;
    int sheets = m_info.m_nSheetsEdit;
    int columns = 0, rows = 0, zone = m_info.m_nZoneEdit;
    if (section == kPrintSectionCover) {
        m_page.paged = Cover();
    } else if (section == kPrintSectionTables) {
        m_page.paged = Tables();
    } else if (section == kPrintSectionProgram) {
        m_page.diagram = m_sources.program;
        m_page.background = m_info.m_bBackgroundEdit;
        columns = m_info.m_nEditColumns;
        rows = m_info.m_nEditRows;
    } else {
        const int cover = m_info.GetCoverPageCount();
        // The macro pages are numbered after the cover and the program. With 1 cover page and 4
        // program pages, page 7 is macro page 2.
        const PrintMacroPage macro = m_info.FindMacroOfPage(page - cover - m_info.GetEditPageCount());
        // A page past the macros prints nothing rather than failing.
        if (macro.macroIndex >= 0 && macro.macroIndex < static_cast<int>(m_sources.macros.size())) {
            m_page.diagram = m_sources.macros[static_cast<std::size_t>(macro.macroIndex)];
            columns = static_cast<int>(m_info.m_arrMacroColumns[static_cast<std::size_t>(macro.macroIndex)]);
            rows = static_cast<int>(m_info.m_arrMacroRows[static_cast<std::size_t>(macro.macroIndex)]);
        }
        m_page.background = m_info.m_bBackgroundMacros;
        sheets = m_info.m_nSheetsMacros;
        zone = m_info.m_nZoneMacros;
    }
    if (m_page.diagram) {
        const QRectF area = m_page.diagram->GetPrintArea(zone);
        // With no diagram and no paged view, OnPrint still draws the header and footer on this
        // page.
        if (area.isEmpty()) {
            m_page.diagram = nullptr;
            return;
        }
        m_page.grid = GridOf(*m_page.diagram, sheets, columns, rows, area, *painter.device());
        m_page.extent = {area.left(), area.top(), area.width(), area.height(),
                         TitleHeight(*painter.device(), m_page.diagram->GetPrintTitle())};
        // Kept for the pages that follow, and needed most for one or two sheets, whose grid
        // Measure does not store.
        if (section == kPrintSectionProgram) {
            m_info.m_nEditColumns = m_page.grid.columns;
            m_info.m_nEditRows = m_page.grid.rows;
        }
    }
}

void CProjectPrintout::DrawTitle(QPainter& painter, const QString& title, const QPointF& at, double width) const
{
    painter.save();
    painter.setFont(TitleFont(*painter.device()));
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(painter.font(), painter.device());
    // The box is a quarter wider than the measured text. It is filled with white because the title
    // is drawn after the diagram and would otherwise show lines through it.
    const QRectF box(at.x(), at.y(), metrics.horizontalAdvance(title) * 1.25, metrics.height());
    painter.fillRect(box, Qt::white);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
    const double rule = at.y() + metrics.height() + 2;
    painter.drawLine(QPointF(at.x(), rule), QPointF(at.x() + width, rule));
    painter.restore();
}

// Draws the page that OnPrepareDC described: content first, then the title over its first page,
// then the header and footer.
void CProjectPrintout::OnPrint(QPainter& painter, k52::ui::PrintJob&)
{
    m_info.m_bMeasuring = false;
    const auto page = Printable();
    if (!page)
        return;
    // The margin indices run left, top, right, bottom. Margins are in inches, and multiplying by
    // the dpi gives printer pixels.
    const double left = PrintableMargin(m_metrics, m_info.m_dMargins, 0) * m_metrics.logPixelsX;
    const double top = PrintableMargin(m_metrics, m_info.m_dMargins, 1) * m_metrics.logPixelsY;
    const double bottom = PrintableMargin(m_metrics, m_info.m_dMargins, 3) * m_metrics.logPixelsY;
    const double header = m_info.m_dHeaderHeight * m_metrics.logPixelsY;
    // The content starts below the header: with a top margin of 300 pixels and a header of 150, it
    // begins at 450.
    const QRectF area(left, top + header, page->width, page->height);
    painter.save();
    if (m_page.diagram && m_page.grid.scale > 0) {
        // A diagram runs on past its page; the cover and the tables are laid
        // out to fit theirs, and draw the sides of their boxes one unit out.
        painter.setClipRect(area);
        const PageOffset offset = ComputePageOffset(m_page.grid, *page, m_page.extent, m_page.pageInSection);
        // The shift is made before the scaling, so the offset counts in printer pixels. It brings
        // this page's part of the grid to the corner of the area, and the clip set beforehand in
        // page coordinates cuts off the neighbouring parts.
        painter.translate(area.left() - offset.x, area.top() - offset.y);
        painter.scale(m_page.grid.scale, m_page.grid.scale);
        m_page.diagram->DrawForPrint(painter, m_page.background);
    } else if (m_page.paged) {
        painter.translate(area.topLeft());
        // From screen pixels to printer pixels: at 600 and 96 dpi the factor is 6.25.
        painter.scale(m_metrics.logPixelsX / m_sources.screenDpi, m_metrics.logPixelsY / m_sources.screenDpi);
        m_page.paged->DrawPage(painter, m_page.pageInSection);
    }
    // Ends the clip, shift and scale. The title, header and footer below are placed in page
    // coordinates and would land elsewhere without this.
    painter.restore();
    if (m_page.diagram && m_page.pageInSection == 1)
        DrawTitle(painter, m_page.diagram->GetPrintTitle(), area.topLeft(), area.width());
    // Unlike the content area, this reaches from margin to margin, because the header and footer
    // lie inside it at its two ends.
    const QRectF inside(left, top, page->width, m_metrics.vertRes - top - bottom);
    m_headerFooter.DrawHeader(painter, m_info.m_strExpanded, inside, m_info.m_dHeaderHeight, m_metrics.logPixelsY);
    m_headerFooter.DrawFooter(painter, m_info.m_strExpanded, inside, m_info.m_dFooterHeight,
                              m_info.m_dFooterTextHeight, m_metrics.logPixelsY);
}

void CProjectPrintout::OnEndPrinting(QPainter&, k52::ui::PrintJob&)
{
    Release();
}

// Runs at the end of a job, on a cancel and after a refusal, so it has to work with nothing made
// yet. The page is cleared before the views because it may point to one of them.
void CProjectPrintout::Release()
{
    m_headerFooter.Release();
    m_info.m_arrMacroColumns.clear();
    m_info.m_arrMacroRows.clear();
    m_page = Page{};
    m_cover.reset();
    m_tables.reset();
}
