/*
 * Lays out and prints the introduction pages: title, author, project and version, a row of device
 * boxes, the program comment and the history table. Run walks these blocks from top to bottom both
 * to count the pages and to draw one of them, so both passes break at the same places. Paginate
 * has to come first, since it sets the page size and the devices' font that the walk reads and
 * records the page starts for PageStart. DrawPage then repeats the walk with a painter for the
 * page asked for.
 */
#include "print/IhmPrintIntroductionView.h"

#include <QPainter>

#include <algorithm>

#include "base/BaseUserInteraction.h"
#include "dev/DevServices.h"
#include "dialogs/DialogHelpers.h"
#include "print/PrintViewText.h"

namespace {

constexpr std::uint32_t kTextInformation = 41270;  // "Informations de programme"
constexpr std::uint32_t kTextComments = 41271;     // "Commentaires"
constexpr std::uint32_t kTextHistory = 41272;      // "Historique"
constexpr std::uint32_t kTextAuthor = 36004;
constexpr std::uint32_t kTextProject = 36003;
constexpr std::uint32_t kTextVersion = 36005;
constexpr std::uint32_t kTextDate = 34257;
constexpr std::uint32_t kTextComment = 36006;
constexpr double kTextPoints = 10;
constexpr int kSmallestDevicesFont = 2;
constexpr int kDeviceGap = 10;
// Measures an empty history comment: a line with ascenders and descenders.
const QString kSampleLine = QStringLiteral("Tj0l");
const QColor kIntroductionHeaderFill(0, 0x5F, 0xAC);

struct HistoryColumnSpec {
    std::uint32_t header;
    int minimum;
};
// The order is also that of the strings in a history entry: entry[i] belongs to column i. The
// comment has no minimum because HistoryColumns fits it to the space left over.
constexpr HistoryColumnSpec kHistoryColumns[] = {{kTextDate, 80}, {kTextAuthor, 120}, {kTextVersion, 50},
                                                 {kTextComment, 0}};
constexpr int kCommentColumn = 3;

// The devices' summaries measured and drawn in the devices' font; an icon
// line is a check box and its text.
class CPrintDevDrawContext : public IDevDrawContext {
public:
    // A null painter makes a context that only measures; both draw methods then do nothing.
    CPrintDevDrawContext(const QFont& font, QPainter* painter) : m_font(font), m_painter(painter) {}

    // Only the rectangle's top left corner is used. Without a wrap flag the text keeps its own
    // line breaks, whatever width is passed in.
    QRect MeasureText(const QString& text, const QRect& rect) override
    {
        return {rect.topLeft(), MeasurePrintText(m_font, ExpandPrintTabs(text), 0, Qt::AlignLeft)};
    }
    void DrawText(const QString& text, const QRect& rect) override
    {
        if (m_painter)
            DrawTextDC(*m_painter, ExpandPrintTabs(text), rect, Qt::AlignLeft | Qt::AlignTop);
    }
    // The check box takes a square of one line height, followed by a gap of 4: a line height of 12
    // and a text 50 wide give 66. DrawIconText indents its text by the same line + 4, so the two
    // must change together.
    QRect MeasureIconText(std::uint32_t textNumber, const QRect& rect) override
    {
        const int line = PrintTextLineHeight(m_font);
        const QSize text = MeasurePrintText(m_font, LoadResString(textNumber), 0, Qt::AlignLeft);
        return {rect.topLeft(), QSize(line + 4 + text.width(), std::max(line, text.height()))};
    }
    void DrawIconText(std::uint32_t textNumber, const QRect& rect, bool checked) override
    {
        if (!m_painter)
            return;
        const int line = PrintTextLineHeight(m_font);
        // Inset by 2 on each side: a line height of 12 leaves a box of 8 by 8.
        const QRect box(rect.left() + 2, rect.top() + 2, line - 4, line - 4);
        m_painter->drawRect(box);
        if (checked) {
            // The tick is two strokes, from the middle of the left side down to the bottom centre
            // and from there up to the top right corner.
            m_painter->drawLine(box.left() + 2, box.center().y(), box.center().x(), box.bottom() - 2);
            m_painter->drawLine(box.center().x(), box.bottom() - 2, box.right() - 2, box.top() + 2);
        }
        DrawTextDC(*m_painter, LoadResString(textNumber), rect.adjusted(line + 4, 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignTop);
    }

private:
    QFont m_font;
    QPainter* m_painter;
};

// Height adds up what DrawDevices places: 1 above the caption, 2 around the dividing line, 2 below
// the summary. A caption 12 high and a summary 40 high give 1 + 12 + 2 + 40 + 2 = 57.
struct DeviceBox {
    QString caption;
    QSize captionSize;
    QSize summarySize;
    int Width() const { return std::max(captionSize.width() + 20, summarySize.width() + 10); }
    int Height() const { return 1 + captionSize.height() + 2 + summarySize.height() + 2; }
};

// The measure callback gets a rectangle far larger than a page, and its size is read back
// afterwards, so the callback has to write its result there. A device without the callback gets an
// empty summary, and its box is sized by the caption alone.
DeviceBox MeasureDevice(const PrintCoverDevice& device, const QFont& font)
{
    DeviceBox box{ExpandPrintTabs(device.caption), {}, {}};
    box.captionSize = MeasurePrintText(font, box.caption, 0, Qt::AlignLeft);
    QRect summary(0, 0, 1 << 16, 1 << 16);
    if (device.measure) {
        CPrintDevDrawContext dc(font, nullptr);
        device.measure(dc, summary);
        box.summarySize = summary.size();
    } else {
        box.summarySize = {};
    }
    return box;
}

}  // namespace

CIhmPrintIntroductionView::CIhmPrintIntroductionView(PrintCoverContent content, double screenDpi)
    : m_content(std::move(content)), m_fontText(PrintViewFont(kTextPoints, screenDpi)),
      m_fontTitle(PrintViewTitleFont()), m_fontDevices(m_fontText)
{
}

// Starting at minus one gap makes n boxes count n - 1 gaps: boxes counted as 100 and 80 wide give
// -10 + 110 + 90 = 190. Without devices the -10 is raised to 0.
int CIhmPrintIntroductionView::DevicesRowWidth(const QFont& font) const
{
    int width = -kDeviceGap;
    for (const PrintCoverDevice& device : m_content.devices) {
        const DeviceBox box = MeasureDevice(device, font);
        width += kDeviceGap + std::max(box.captionSize.width() + 10, box.summarySize.width() + 10);
    }
    return std::max(0, width);
}

// One unit smaller at a time while the row is wider than the page, never
// below a height of 2.
void CIhmPrintIntroductionView::FitDevicesFont()
{
    // Starts again from the text font, so a new call with a wider page can return to the full
    // size.
    m_fontDevices = m_fontText;
    // The loop needs a font sized in pixels: Qt reports a pixel size of -1 for one set in points,
    // which would end it at once.
    while (DevicesRowWidth(m_fontDevices) > m_nPageWidth && m_fontDevices.pixelSize() > kSmallestDevicesFont)
        m_fontDevices.setPixelSize(m_fontDevices.pixelSize() - 1);
}

// The boxes share one top edge, so the tallest decides the room for the row. It is 0 without
// devices.
int CIhmPrintIntroductionView::DevicesHeight() const
{
    int height = 0;
    for (const PrintCoverDevice& device : m_content.devices)
        height = std::max(height, MeasureDevice(device, m_fontDevices).Height());
    return height;
}

void CIhmPrintIntroductionView::DrawDevices(QPainter& painter, int y) const
{
    painter.save();
    painter.setFont(m_fontDevices);
    int x = 0;
    for (const PrintCoverDevice& device : m_content.devices) {
        // Measured again with the font that DevicesHeight uses, so the boxes fill exactly the
        // height reserved for the row.
        const DeviceBox box = MeasureDevice(device, m_fontDevices);
        const int width = box.Width();
        const int captionBottom = y + 1 + box.captionSize.height();
        DrawTextDC(painter, box.caption, QRect(QPoint(x + 5, y + 1), box.captionSize),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine);
        if (device.draw) {
            CPrintDevDrawContext dc(m_fontDevices, &painter);
            device.draw(dc, QRect(QPoint(x + 5, captionBottom + 2), box.summarySize));
        }
        const int bottom = y + box.Height();
        // The side lines lie one unit outside the box: a box at x = 110 with width 80 gets them at
        // 109 and 191, and the next box starts at 200.
        painter.drawLine(x - 1, y, x + width + 1, y);
        painter.drawLine(x - 1, captionBottom + 1, x + width + 1, captionBottom + 1);
        painter.drawLine(x - 1, y, x - 1, bottom);
        painter.drawLine(x + width + 1, y, x + width + 1, bottom);
        painter.drawLine(x - 1, bottom, x + width + 1, bottom);
        x += width + kDeviceGap;
    }
    painter.restore();
}

// The first three columns take the wider of their minimum and the header plus 20. The comment
// column grows with its longest text, up to what the page leaves: with 80, 120 and 50 for the
// others and a page width of 700, the limit is 700 - 2 - 253 = 445. A comment 300 wide keeps 300,
// one 600 wide wraps at 445.
std::vector<CIhmPrintIntroductionView::HistoryColumn> CIhmPrintIntroductionView::HistoryColumns() const
{
    std::vector<HistoryColumn> columns;
    int others = 0;
    for (int i = 0; i < 4; ++i) {
        const QString header = LoadResString(kHistoryColumns[i].header);
        const int width = std::max(kHistoryColumns[i].minimum,
                                   MeasurePrintText(m_fontText, header, 0, Qt::AlignLeft).width() + 20);
        columns.push_back({header, width});
        // The extra unit is the line that follows the column; DrawHistoryHeader and DrawHistoryRow
        // advance by the same amount.
        if (i != kCommentColumn)
            others += width + 1;
    }
    int widest = columns[kCommentColumn].width;
    for (const auto& entry : m_content.history)
        widest = std::max(widest, MeasurePrintText(m_fontText, entry[3], 0, Qt::AlignLeft).width());
    // On a very narrow page the comment column still keeps 20 units, even if the table then
    // exceeds the page.
    const int limit = std::max(20, m_nPageWidth - 2 - others);
    columns[kCommentColumn].width = std::min(widest, limit);
    return columns;
}

int CIhmPrintIntroductionView::HistoryHeaderHeight(const std::vector<HistoryColumn>& columns) const
{
    int height = 0;
    for (const HistoryColumn& column : columns)
        height = std::max(height, MeasurePrintText(m_fontText, column.header, 0, Qt::AlignLeft).height());
    return height + 3;
}

// Only author and comment can wrap, so these two decide the height; the extra unit is for the line
// below the row. A comment of 45 and an author of 15 give 46. The widths must be the final ones
// from HistoryColumns, because the wrapping depends on them.
int CIhmPrintIntroductionView::HistoryRowHeight(const std::vector<HistoryColumn>& columns,
                                                const std::array<QString, 4>& entry) const
{
    // An empty comment is measured as the sample, so its row is still at least one line high.
    const QString comment = entry[3].isEmpty() ? kSampleLine : entry[3];
    const int commentHeight = MeasurePrintText(m_fontText, comment, columns[kCommentColumn].width,
                                               Qt::AlignLeft | Qt::TextWordWrap).height();
    const int authorHeight = MeasurePrintText(m_fontText, entry[1], columns[1].width,
                                              Qt::AlignHCenter | Qt::TextWordWrap).height();
    return std::max(commentHeight, authorHeight) + 1;
}

void CIhmPrintIntroductionView::DrawHistoryHeader(QPainter& painter, const std::vector<HistoryColumn>& columns, int y,
                                                  int height) const
{
    int x = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // One unit wider than the column, so that neighbouring fills touch without a white gap.
        const QRect cell(x, y, columns[i].width + 1, height);
        painter.fillRect(cell, kIntroductionHeaderFill);
        painter.setPen(Qt::white);
        const int align = i == kCommentColumn ? Qt::AlignLeft : Qt::AlignHCenter;
        DrawTextDC(painter, columns[i].header, cell.adjusted(0, 1, 0, 0), align | Qt::AlignTop | Qt::TextSingleLine);
        // Back to black for the lines below and for whatever the walk draws next.
        painter.setPen(Qt::black);
        x += columns[i].width + 1;
    }
    painter.drawLine(0, y, x, y);
    painter.drawLine(0, y + height, x, y + height);
}

// The flags follow the column order, and their wrapping must match HistoryRowHeight or the text
// would not fit its row. The text starts at x + 1, clear of the column line at x.
void CIhmPrintIntroductionView::DrawHistoryRow(QPainter& painter, const std::vector<HistoryColumn>& columns,
                                               const std::array<QString, 4>& entry, int y, int height) const
{
    constexpr int kFlags[] = {Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                              Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap,
                              Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap};
    int x = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        DrawTextDC(painter, entry[i], QRect(x + 1, y, columns[i].width, height), kFlags[i]);
        x += columns[i].width + 1;
    }
    painter.drawLine(0, y + height, x, y + height);
}

// The one walk over the blocks: it counts the pages, notes where each
// starts and, given a painter, draws page `drawPage` (1-based).
int CIhmPrintIntroductionView::Run(QPainter* painter, int drawPage, std::vector<Start>* starts) const
{
    const int pageHeight = m_nPageHeight;
    int page = 0, y = 0;
    bool holds = false;
    if (starts)
        *starts = {Start{1, 0}};
    // The start is the block, and for a table row also its index, that opens the new page.
    // Clearing holds marks the page as empty, so the next block is accepted whatever its height.
    const auto newPage = [&](Start start) {
        ++page;
        y = 0;
        holds = false;
        if (starts)
            starts->push_back(start);
    };
    // Drawing is limited to the wanted page, but the positions advance on every page. page counts
    // from 0, drawPage from 1.
    const auto target = [&](int onPage) { return painter && onPage + 1 == drawPage ? painter : nullptr; };
    // A block that does not fit under others starts the next page; a space
    // that does not fit is dropped. The block's top, or -1 when dropped.
    const auto place = [&](int block, int height, bool space) {
        // With a page height of 800 and y at 780, a block of 40 would end at 820 and moves to the
        // next page, where it gets top 0. A block taller than the page is not split: the test on
        // holds lets it start on an empty page instead of opening one page after another. A page
        // height of 1 turns page breaks off.
        if (pageHeight > 1 && holds && y + height > pageHeight) {
            newPage({block, 0});
            if (space)
                return -1;
        }
        const int top = y;
        y += height;
        // A space alone does not make a page count as used.
        holds = holds || !space;
        return top;
    };
    const bool hasComment = !m_content.comment.isEmpty();
    const int titleLine = MeasurePrintText(m_fontTitle, LoadResString(kTextInformation), 0, Qt::AlignLeft).height();

    // place has to run before target, because it may move on to the next page; the other blocks
    // follow the same order.
    if (const int top = place(1, titleLine + 2, false); QPainter* on = target(page))
        DrawPrintViewTitle(*on, LoadResString(kTextInformation), top, m_nPageWidth);
    // Author, project, version: the values lined up after the wider label.
    const int labelWidth = std::max(MeasurePrintText(m_fontText, LoadResString(kTextAuthor), 0, 0).width(),
                                    MeasurePrintText(m_fontText, LoadResString(kTextProject), 0, 0).width());
    const std::pair<std::uint32_t, QString> fields[] = {
        {kTextAuthor, m_content.author}, {kTextProject, m_content.projectName}, {kTextVersion, m_content.version}};
    for (int i = 0; i < 3; ++i) {
        const QString label = LoadResString(fields[i].first);
        const QString value = QStringLiteral(" :  ") + fields[i].second;
        const int height = std::max(MeasurePrintText(m_fontText, label, 0, 0).height(),
                                    MeasurePrintText(m_fontText, value, 0, 0).height())
            + 5;
        // Blocks 2, 3 and 4. The 5 added to the height is the gap above the text, which is drawn
        // at top + 5.
        const int top = place(2 + i, height, false);
        if (QPainter* on = target(page)) {
            DrawTextDC(*on, label, QRect(0, top + 5, labelWidth, height), Qt::AlignLeft | Qt::TextSingleLine);
            DrawTextDC(*on, value, QRect(labelWidth, top + 5, m_nPageWidth - labelWidth, height),
                       Qt::AlignLeft | Qt::TextSingleLine);
        }
    }
    place(5, 10, true);
    if (!m_content.devices.empty()) {
        const int top = place(6, DevicesHeight(), false);
        if (QPainter* on = target(page))
            DrawDevices(*on, top);
    }
    place(7, 20, true);
    // An empty comment keeps its room but prints no title.
    if (const int top = place(8, titleLine + 2, false); hasComment)
        if (QPainter* on = target(page))
            DrawPrintViewTitle(*on, LoadResString(kTextComments), top, m_nPageWidth);
    // The width and wrap flag must be those of the drawing below, or the reserved height would not
    // match the printed text.
    const int commentHeight =
        MeasurePrintText(m_fontText, m_content.comment, m_nPageWidth, Qt::AlignLeft | Qt::TextWordWrap).height();
    if (const int top = place(9, commentHeight + 5, false); hasComment)
        if (QPainter* on = target(page))
            DrawTextDC(*on, m_content.comment, QRect(0, top + 5, m_nPageWidth, commentHeight),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    place(10, 20, true);

    if (!m_content.history.empty()) {
        const std::vector<HistoryColumn> columns = HistoryColumns();
        const int headerHeight = HistoryHeaderHeight(columns);
        const int headerRoom = headerHeight + 4;
        const int titleHeight = titleLine + 2 + 10;
        // The title moves on with the first row when that row would not fit
        // under it, unless the title already starts its page.
        if (pageHeight > 1 && holds
            && y + titleHeight + headerRoom + HistoryRowHeight(columns, m_content.history.front()) > pageHeight)
            newPage({11, 0});
        if (const int top = place(11, titleHeight, false); QPainter* on = target(page))
            DrawPrintViewTitle(*on, LoadResString(kTextHistory), top, m_nPageWidth);
        int tableTop = 0;
        // Draws the header row at the current y and remembers its top for the column lines. It
        // does not test the room, because the callers have settled the page break beforehand.
        const auto header = [&] {
            tableTop = y;
            if (QPainter* on = target(page))
                DrawHistoryHeader(*on, columns, y, headerHeight);
            y += headerRoom;
            holds = true;
        };
        // Draws the vertical lines of the table part on the current page, from its header down to
        // the given bottom.
        const auto columnLines = [&](int bottom) {
            QPainter* on = target(page);
            if (!on)
                return;
            int x = 0;
            on->drawLine(x, tableTop, x, bottom);
            for (const HistoryColumn& column : columns) {
                x += column.width + 1;
                on->drawLine(x, tableTop, x, bottom);
            }
        };
        header();
        int bottom = tableTop + headerHeight;
        for (std::size_t i = 0; i < m_content.history.size(); ++i) {
            // Row 0 is left out of the test below because its room was checked together with the
            // title. A later row causes at most one break and is then drawn even if it is taller
            // than the page.
            const int height = HistoryRowHeight(columns, m_content.history[i]);
            // A full page: the next one starts with the header row again.
            if (i > 0 && pageHeight > 1 && y + height > pageHeight) {
                // Must come before newPage, while page and tableTop still belong to the page being
                // closed.
                columnLines(bottom);
                // The index tells which row opens the page: if rows 0 to 19 fit, the next start is
                // {12, 20}.
                newPage({12, static_cast<int>(i)});
                header();
                bottom = tableTop + headerHeight;
            }
            if (QPainter* on = target(page))
                DrawHistoryRow(*on, columns, m_content.history[i], y, height);
            y += height;
            bottom = y;
        }
        columnLines(bottom);
        place(13, 20, true);
    }
    // A dropped space may have opened a last page that holds nothing. Such a page is not counted,
    // and the resize below removes its start: with page at 1 and holds false, the count is 1.
    const int count = holds ? page + 1 : page;
    if (starts)
        starts->resize(static_cast<std::size_t>(count));
    return count;
}

// The sizes are cut to whole units and kept at 1 or more. The width must be set before
// FitDevicesFont, which compares the row with it, and the font must be fitted before Run, which
// takes the row's height from it.
int CIhmPrintIntroductionView::Paginate(const QSizeF& pageSize)
{
    m_nPageWidth = std::max(1, static_cast<int>(pageSize.width()));
    m_nPageHeight = std::max(1, static_cast<int>(pageSize.height()));
    FitDevicesFont();
    return Run(nullptr, 0, &m_starts);
}

// Pages count from 1; a number outside the last pagination gives a default Start.
CIhmPrintIntroductionView::Start CIhmPrintIntroductionView::PageStart(int page) const
{
    return page >= 1 && page <= static_cast<int>(m_starts.size()) ? m_starts[static_cast<std::size_t>(page - 1)]
                                                                   : Start{};
}

// Walks all blocks again from the first page and draws those that fall on the page asked for,
// leaving m_starts alone. A page number outside the count draws nothing.
void CIhmPrintIntroductionView::DrawPage(QPainter& painter, int page)
{
    // The walk changes pen and font, so the caller's painter state is saved here and put back at
    // the end.
    painter.save();
    painter.setFont(m_fontText);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    Run(&painter, page, nullptr);
    painter.restore();
}
