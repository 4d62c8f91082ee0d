/*
 * Lays out and prints the summary tables and the detail boxes of a set of blocks. The constructor
 * sorts the blocks into lists by category, and one routine, Run, walks those lists both to count
 * the pages and to draw one of them. Paginate must come first: it stores the page size that the
 * column widths and page breaks depend on. Every size that decides a break is measured with the
 * view's own fonts or on a scratch picture, not on the page's painter, so DrawPage meets the same
 * breaks that Paginate counted.
 */
#include "print/IhmPrintTableauView.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "base/BaseUserInteraction.h"
#include "dialogs/DialogHelpers.h"
#include "gfx/GfxDrawPrimitives.h"
#include "platform/gfx/QtDrawSurface.h"
#include "print/PrintViewText.h"

namespace {

using k52::platform::SurfaceRect;

// Doubles as a marker: a block's summary is compared with this loaded text to tell a reference to
// the detail boxes from a real summary, so the match must be exact.
constexpr std::uint32_t kTextSeeDetails = 38206;  // "Voir détails plus loin"
constexpr double kCellPoints = 7;
constexpr int kMinRowHeight = 43;
constexpr int kTitleSpace = 10;
constexpr int kClosingSpace = 20;
constexpr int kDetailSpace = 10;
const QColor kHeaderFill(0, 0x5F, 0xAC);

// One column type: its number, its header's text resource and its least width. LayOutColumns reads
// the array below at index kind - 1, so the entries must run from 1 upwards without a gap.
struct ColumnKind {
    int kind;
    std::uint32_t header;
    int minimum;
};
// Kind 1's header is the input's or the output's, by table.
constexpr ColumnKind kColumnKinds[] = {{1, 34330, 40}, {2, 36501, 38}, {3, 38097, 40}, {4, 36502, 100},
                                       {5, 36507, 40}, {6, 36350, 50}, {7, 34005, 150}, {8, 34001, 0}};
constexpr std::uint32_t kHeaderOutput = 34045;

const std::vector<int>& KindsOfTable(int table)
{
    // The order in each list is the order of the columns from left to right. A table without an
    // entry makes at() throw, so a new table category needs its line here as well as a title
    // below.
    static const std::map<int, std::vector<int>> kinds{{kTableInputs, {1, 2, 3, 4, 5, 7, 8}},
                                                       {kTableKeys, {2, 3, 4, 8}},
                                                       {kTableOutputs, {1, 2, 3, 4, 8}},
                                                       {kTableFunctions, {2, 3, 4, 5, 6, 7, 8}}};
    return kinds.at(table);
}

// Run indexes this directly with the category, so slot 0 only fills the place before the first
// table.
constexpr std::uint32_t kTableTitles[] = {0, 41275, 41276, 41277, 41278};

// A painter on a small picture: the blocks measure through a surface.
struct Scratch {
    // The image must be declared before the painter: members are built in this order and destroyed
    // in reverse, so the painter always has a live picture under it.
    QImage image{4, 4, QImage::Format_RGB32};
    QPainter painter{&image};
};

SurfaceRect ToSurface(const QRect& rect)
{
    // QRect's right() and bottom() name the last pixel inside, while SurfaceRect's edges lie one
    // past it. A cell at (1, 1) of 40 by 43 has right() 40 and bottom() 43 and becomes {1, 1, 41,
    // 44}.
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

// The pen a block's own drawing starts with on the page: one device dot
// wide whatever the page's scale, as a printer's own pen. A block's table
// sets its texts right against its lines; a line one screen pixel wide (six
// dots at 600 dpi) would cover the end of the widest text of each column.
void UseDevicePen(QPainter& painter)
{
    painter.setPen(QPen(Qt::black, 0));
}

// The symbol as the screen shows it: its black, the pictures' see-through
// colour, leaves the paper white.
void DrawSymbol(IPrintTableBlock& block, k52::platform::IDrawSurface& surface, const QRect& cell)
{
    gfx::DrawPictoInRect(block.Symbol(), surface, ToSurface(cell), true, false, false, false);
}

}  // namespace

CIhmPrintTableauView::CIhmPrintTableauView(PrintTableBlocks blocks, double screenDpi)
    : m_blocks(std::move(blocks)), m_screenDpi(screenDpi), m_fontCell(PrintViewFont(kCellPoints, screenDpi)),
      m_fontTableTitle(PrintViewTitleFont())
{
    // Walks m_blocks, since the parameter has been moved from. The lists hold plain pointers into
    // m_blocks, which keeps ownership, and one block may stand in several lists. A list comes into
    // being only when a block is put in it, so no stored list is empty; Run relies on that when it
    // takes blocks.front().
    for (const auto& block : m_blocks)
        for (int list : TableListsOfBlock(block->Type(), block->HasPhysicalPoint(), block->IsMacro()))
            m_mapLists[list].push_back(block.get());
}

bool CIhmPrintTableauView::HasNothingToPrint() const
{
    return m_mapLists.empty();
}

std::vector<IPrintTableBlock*> CIhmPrintTableauView::List(int category) const
{
    const auto found = m_mapLists.find(category);
    return found == m_mapLists.end() ? std::vector<IPrintTableBlock*>{} : found->second;
}

// Keeps the print order given by TableItemOrder and drops the categories that received no block,
// so that no title is printed above an empty table.
std::vector<int> CIhmPrintTableauView::PrintedCategories() const
{
    std::vector<int> printed;
    for (int category : TableItemOrder())
        if (m_mapLists.contains(category))
            printed.push_back(category);
    return printed;
}

// Each column starts at the larger of its minimum and its header's width, then grows to the widest
// content among the table's blocks. Only kinds 2, 3, 7 and 8 are measured per block; the others
// keep the starting width.
std::vector<CIhmPrintTableauView::Column> CIhmPrintTableauView::LayOutColumns(int table) const
{
    Scratch scratch;
    scratch.painter.setFont(m_fontCell);
    k52::platform::QtDrawSurface surface(scratch.painter);
    const std::vector<IPrintTableBlock*> blocks = List(table);
    std::vector<Column> columns;
    // The 1 is the table's leftmost line; each column then adds its width and one more for the
    // line on its right. Widths of 44 and 40 give 1 + 45 + 41 = 87. DrawRow, DrawHeaderRow and
    // closeSegment advance by the same width + 1 and must stay in step with this sum.
    int total = 1;
    for (int kind : KindsOfTable(table)) {
        const ColumnKind& spec = kColumnKinds[kind - 1];
        Column column{kind, LoadResString(kind == 1 && table == kTableOutputs ? kHeaderOutput : spec.header), 0};
        column.width = std::max(spec.minimum, MeasurePrintText(m_fontCell, column.header, 0, 0).width());
        for (IPrintTableBlock* block : blocks) {
            int content = 0;
            if (kind == 2) {
                content = MeasurePrintText(m_fontCell, block->NumberLabel(), 0, 0).width();
            } else if (kind == 3) {
                content = block->Symbol().Width();
            } else if (kind == 7) {
                const QString summary = block->Summary();
                content = summary == LoadResString(kTextSeeDetails)
                    ? MeasurePrintText(m_fontCell, summary, 0, 0).width()
                    : block->MeasureSummary(surface, {0, 0, 0, 0}).Width();
            } else if (kind == 8) {
                content = MeasurePrintText(m_fontCell, block->Comment(), 0, 0).width();
            }
            column.width = std::max(column.width, content);
        }
        // Text columns get 4 more so that the text does not touch the lines; the symbol column
        // stays exactly as wide as its content or minimum.
        if (kind != 3)
            column.width += 4;
        total += column.width + 1;
        columns.push_back(column);
    }
    // The comment gives up what the table has too much for the page.
    if (total > m_nPageWidth && m_nPageWidth > 1)
        for (Column& column : columns)
            if (column.kind == 8)
                column.width = std::max(0, column.width - (total - m_nPageWidth));
    return columns;
}

int CIhmPrintTableauView::HeaderHeight(const std::vector<Column>& columns) const
{
    int height = 0;
    for (const Column& column : columns)
        height = std::max(height, MeasurePrintText(m_fontCell, column.header, 0, 0).height());
    return height + 3;
}

// The tallest content wins, with kMinRowHeight as the floor. The 1 added at the end is the row's
// line: a row at the minimum is 44 high, and DrawRow gives its cells 44 - 1 = 43.
int CIhmPrintTableauView::RowHeight(IPrintTableBlock& block, const std::vector<Column>& columns) const
{
    int height = kMinRowHeight;
    for (const Column& column : columns) {
        if (column.kind == 3) {
            height = std::max(height, block.Symbol().Height());
        } else if (column.kind == 4) {
            // The name is measured with the same wrapping and width that DrawRow uses, so a long
            // name makes the row taller instead of being cut.
            height = std::max(height, MeasurePrintText(m_fontCell, block.FunctionName(), column.width,
                                                       Qt::AlignHCenter | Qt::TextWordWrap).height());
        } else if (column.kind == 7) {
            const QString summary = block.Summary();
            if (summary == LoadResString(kTextSeeDetails)) {
                Scratch scratch;
                scratch.painter.setFont(m_fontCell);
                k52::platform::QtDrawSurface surface(scratch.painter);
                height = std::max(height, block.MeasureSummary(surface, {0, 0, column.width, 0}).Height());
            } else {
                height = std::max(height, MeasurePrintText(m_fontCell, summary, 0, 0).height());
            }
        } else if (column.kind == 8) {
            // Measured without wrapping, so a comment column narrowed to fit the page does not
            // make the row taller; DrawRow shortens the comment to the height the row already has.
            height = std::max(height, MeasurePrintText(m_fontCell, block.Comment(), 0, 0).height());
        }
    }
    return height + 1;
}

// Cuts the end of the comment until its wrapped text fits the height. For ten characters
// "abcdefghij" the rounds give "abcde...", "abc...", "a...", "a." and then an empty text, which is
// the result when not even one line fits. The width is raised to at least 1 because the column may
// have shrunk to 0.
QString CIhmPrintTableauView::ShortenComment(const QString& comment, const QFont& font, int width, int height)
{
    const int flags = Qt::AlignLeft | Qt::TextWordWrap;
    QString text = comment;
    // Two characters fewer each round, so it ends.
    while (!text.isEmpty() && MeasurePrintText(font, text, std::max(1, width), flags).height() > height) {
        text.chop(2);
        if (text.size() > 3)
            text = text.left(text.size() - 3) + QStringLiteral("...");
    }
    return text;
}

void CIhmPrintTableauView::DrawHeaderRow(QPainter& painter, const std::vector<Column>& columns, int y,
                                         int height) const
{
    int x = 0;
    for (const Column& column : columns) {
        // The cell is one wider than the column, so the fill runs on without gaps between headers.
        // It also covers the places of the vertical lines, which Run therefore draws later, once
        // the table's stretch on the page is complete.
        const QRect cell(x, y, column.width + 1, height);
        painter.fillRect(cell, kHeaderFill);
        painter.setPen(Qt::white);
        DrawTextDC(painter, column.header, cell, Qt::AlignCenter | Qt::TextSingleLine);
        painter.setPen(Qt::black);
        x += column.width + 1;
    }
    painter.drawLine(0, y, x, y);
    painter.drawLine(0, y + height, x, y + height);
}

void CIhmPrintTableauView::DrawRow(QPainter& painter, IPrintTableBlock& block, int table,
                                   const std::vector<Column>& columns, int y, int height) const
{
    int x = 0;
    for (const Column& column : columns) {
        // Starts one past the row's top line and the column's left line, so the content stays off
        // both.
        const QRect cell(x + 1, y + 1, column.width, height - 1);
        switch (column.kind) {
        case 1:
            DrawTextDC(painter, block.IoLabel(table == kTableInputs), cell, Qt::AlignCenter);
            break;
        case 2:
            DrawTextDC(painter, block.NumberLabel(), cell, Qt::AlignCenter | Qt::TextSingleLine);
            break;
        case 3: {
            // Inside the row's and the column's lines: a symbol as tall as
            // the row is scaled to it, never drawn past the line below.
            k52::platform::QtDrawSurface surface(painter, true);
            DrawSymbol(block, surface, cell);
            break;
        }
        case 4: {
            QString name = block.FunctionName();
            // A macro's name is cut with an ellipsis at the cell's width instead of relying on
            // wrapping.
            if (block.IsMacro())
                name = painter.fontMetrics().elidedText(name, Qt::ElideRight, cell.width());
            DrawTextDC(painter, name, cell, Qt::AlignCenter | Qt::TextWordWrap);
            break;
        }
        case 5:
            DrawTextDC(painter, block.ModifText(), cell, Qt::AlignCenter | Qt::TextSingleLine);
            break;
        case 6:
            DrawTextDC(painter, block.PowerCutText(), cell, Qt::AlignCenter | Qt::TextSingleLine);
            break;
        case 7: {
            UseDevicePen(painter);
            k52::platform::QtDrawSurface surface(painter, true);
            const SurfaceRect measured = block.MeasureSummary(surface, ToSurface(cell));
            // Centres the summary in the row: with y at 100, a height of 44 and a summary 20 high,
            // top is 112. A summary taller than the row starts at the row's top instead of above
            // it.
            const int top = y + std::max(0, (height - measured.Height()) / 2);
            block.DrawSummary(surface, {cell.left() + 1, top + 1, cell.right() + 1, top + measured.Height()});
            // The block draws through the same painter and the device pen was set for it, so the
            // font and pen are put back before the next column and the row's lines.
            painter.setFont(m_fontCell);
            painter.setPen(Qt::black);
            break;
        }
        case 8:
            DrawTextDC(painter, ShortenComment(block.Comment(), m_fontCell, cell.width(), cell.height()), cell,
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
            break;
        default:
            break;
        }
        x += column.width + 1;
    }
    painter.drawLine(0, y, x, y);
    painter.drawLine(0, y + height, x, y + height);
}

// The detail box's header row: number, symbol, function, comment.
QSize CIhmPrintTableauView::DetailBoxSize(IPrintTableBlock& block) const
{
    Scratch scratch;
    scratch.painter.setFont(m_fontCell);
    k52::platform::QtDrawSurface surface(scratch.painter);
    const QSize number = MeasurePrintText(m_fontCell, block.NumberLabel(), 0, 0);
    const QSize name = MeasurePrintText(m_fontCell, block.FunctionName(), 0, 0);
    const QSize comment = MeasurePrintText(m_fontCell, block.Comment(), 0, 0);
    const int headerWidth = 2 * number.width() + block.Symbol().Width() + name.width() + 10
        + (block.Comment().isEmpty() ? 0 : comment.width() + 10);
    const int headerHeight = std::max({number.height(), name.height(), comment.height(), block.Symbol().Height()});
    const SurfaceRect details = block.MeasureDetails(surface, {0, 0, 0, 0});
    return {std::max(headerWidth, details.Width() + 8), headerHeight + details.Height() + 8 + 2};
}

void CIhmPrintTableauView::DrawDetailBox(QPainter& painter, IPrintTableBlock& block, int y) const
{
    const QSize box = DetailBoxSize(block);
    const QSize number = MeasurePrintText(m_fontCell, block.NumberLabel(), 0, 0);
    const QSize name = MeasurePrintText(m_fontCell, block.FunctionName(), 0, 0);
    const QSize comment = MeasurePrintText(m_fontCell, block.Comment(), 0, 0);
    const int headerHeight = std::max({number.height(), name.height(), comment.height(), block.Symbol().Height()});
    int x = 0;
    // Hands out the header's cells from left to right: each call moves x on and draws the line at
    // the new cell's right edge, so the order of the calls is the order on paper.
    const auto cell = [&](int width) {
        const QRect rect(x, y, width, headerHeight);
        x += width;
        painter.drawLine(x, y, x, y + headerHeight);
        return rect;
    };
    DrawTextDC(painter, block.NumberLabel(), cell(2 * number.width()), Qt::AlignCenter | Qt::TextSingleLine);
    {
        const QRect symbol = cell(block.Symbol().Width());
        k52::platform::QtDrawSurface surface(painter, true);
        DrawSymbol(block, surface, symbol);
    }
    DrawTextDC(painter, block.FunctionName(), cell(name.width() + 10), Qt::AlignCenter | Qt::TextSingleLine);
    if (!block.Comment().isEmpty())
        DrawTextDC(painter, block.Comment(), cell(comment.width() + 10).adjusted(5, 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignVCenter);
    painter.drawLine(0, y + headerHeight, box.width(), y + headerHeight);
    {
        UseDevicePen(painter);
        k52::platform::QtDrawSurface surface(painter, true);
        const SurfaceRect details = block.MeasureDetails(surface, {0, 0, 0, 0});
        const int top = y + headerHeight + 2;
        block.DrawDetails(surface, {2, top + 2, 2 + details.Width(), top + 2 + details.Height()});
        painter.setFont(m_fontCell);
        painter.setPen(Qt::black);
    }
    painter.drawRect(0, y, box.width(), box.height());
}

int CIhmPrintTableauView::Paginate(const QSizeF& pageSize)
{
    // Both sizes are kept at 1 or more, then the walk runs without a painter and only counts.
    m_nPageWidth = std::max(1, static_cast<int>(pageSize.width()));
    m_nPageHeight = std::max(1, static_cast<int>(pageSize.height()));
    return Run(nullptr, 0);
}

// Takes a page number from 1 and repeats the whole walk for it. The font, pen and background mode
// set here are undone by restore, so the caller's painter comes back as it was.
void CIhmPrintTableauView::DrawPage(QPainter& painter, int page)
{
    painter.save();
    painter.setFont(m_fontCell);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    Run(&painter, page);
    painter.restore();
}

// The one walk over the items: it counts the pages and, given a painter,
// draws the elements that fall on page `drawPage` (1-based).
int CIhmPrintTableauView::Run(QPainter* painter, int drawPage)
{
    CTablePaginator pages(m_nPageHeight);
    // The paginator counts pages from 0 and drawPage from 1. While counting there is no painter,
    // so this gives null for every page and nothing is drawn.
    const auto on = [&](int page) { return painter && page + 1 == drawPage ? painter : nullptr; };
    // A gap that does not fit the page is dropped: no page holds only a gap.
    const auto space = [&](int height) {
        if (pages.Fits(height))
            pages.Place(height);
    };
    const auto title = [&](const QString& text) {
        const int page = pages.Place(MeasurePrintText(m_fontTableTitle, text, 0, 0).height() + 2);
        if (QPainter* target = on(page))
            DrawPrintViewTitle(*target, text, pages.Top(), m_nPageWidth);
    };
    for (int category : PrintedCategories()) {
        const std::vector<IPrintTableBlock*> blocks = List(category);
        space(kTitleSpace);
        if (category <= kTableFunctions) {
            title(LoadResString(kTableTitles[category]));
            const std::vector<Column> columns = LayOutColumns(category);
            const int headerHeight = HeaderHeight(columns);
            int headerPage = -1;
            // The table's stretch on one page, for its column lines.
            int segmentPage = -1, segmentTop = 0, segmentBottom = 0;
            const auto closeSegment = [&] {
                QPainter* target = on(segmentPage);
                if (!target)
                    return;
                int x = 0;
                target->drawLine(x, segmentTop, x, segmentBottom);
                for (const Column& column : columns) {
                    x += column.width + 1;
                    target->drawLine(x, segmentTop, x, segmentBottom);
                }
            };
            const auto extend = [&](int page, int top, int bottom) {
                if (page != segmentPage) {
                    closeSegment();
                    segmentPage = page;
                    segmentTop = top;
                }
                segmentBottom = bottom;
            };
            for (IPrintTableBlock* block : blocks) {
                const int rowHeight = RowHeight(*block, columns);
                // A row never starts a page without the header row above it.
                if (!pages.Fits(rowHeight + (headerPage == pages.CurrentPage() ? 0 : headerHeight)))
                    pages.BreakPage();
                bool underHeader = false;
                if (headerPage != pages.CurrentPage()) {
                    underHeader = true;
                    headerPage = pages.Place(headerHeight);
                    extend(headerPage, pages.Top(), pages.Top() + headerHeight);
                    if (QPainter* target = on(headerPage))
                        DrawHeaderRow(*target, columns, pages.Top(), headerHeight);
                }
                // A row taller than any page stays under its header row.
                const int page = pages.Place(rowHeight, underHeader && headerHeight + rowHeight > m_nPageHeight);
                extend(page, pages.Top(), pages.Top() + rowHeight);
                if (QPainter* target = on(page))
                    DrawRow(*target, *block, category, columns, pages.Top(), rowHeight);
            }
            // extend closes a stretch only when the page changes, so the last one has to be closed
            // here.
            closeSegment();
        } else {
            // One title serves the whole category and comes from its first block.
            title(ExpandPrintTabs(QStringLiteral("\t") + blocks.front()->DetailTitle()));
            for (IPrintTableBlock* block : blocks) {
                space(kDetailSpace);
                // The 5 extra leave room for the bottom outline, which drawRect puts just past the
                // box's height.
                const int page = pages.Place(DetailBoxSize(*block).height() + 5);
                if (QPainter* target = on(page))
                    DrawDetailBox(*target, *block, pages.Top());
            }
        }
        space(kClosingSpace);
    }
    return pages.PageCount();
}
