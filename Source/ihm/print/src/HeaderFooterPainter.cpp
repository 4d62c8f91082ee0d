/*
 * Sizes and paints the three cells of a page header or footer, each holding a picture or a text.
 * Measure has to come first: it loads a block's pictures into per-cell state and returns the
 * height in inches the block needs. DrawHeader and DrawFooter turn that height into device pixels
 * and share DrawCells, which makes a picture's bitmap when first drawn and keeps it for later
 * pages. Release frees the bitmaps and forgets the pictures.
 */
#include "print/HeaderFooterPainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include "controls/GfxPictoMaker.h"
#include "gfx/GfxDrawPrimitives.h"
#include "platform/gfx/QtDrawSurface.h"
#include "print/HeaderFooterPicture.h"
#include "print/PrintLayout.h"

namespace {

// Pictures fitted with their proportions by height, shrunk only when larger
// than the cell; left, centre and right cells aligned middle-left, centre
// and middle-right.
constexpr std::uint32_t kLogoFlags = 0x1A0000;
constexpr int kLogoAlign[] = {3, 4, 5};
constexpr int kCellFlags[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};

QRectF CellRect(const QRectF& box, int column)
{
    const double third = box.width() / 3;
    // Columns 1 and 2 give up their first unit to keep a gap: in a box 300 wide from 0, the cells
    // cover 0 to 100, 101 to 200 and 201 to 300.
    return {box.left() + third * column + (column > 0 ? 1 : 0), box.top(), third - (column > 0 ? 1 : 0),
            box.height()};
}

// Word-wrapped in the cell; a text taller than the cell ends in "...".
void DrawCellText(QPainter& painter, const QString& text, const QRectF& cell, int align)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    const int flags = align | Qt::AlignTop | Qt::TextWordWrap;
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, cell.width(), 1e6), flags, text);
    if (needed.height() <= cell.height() + 0.5) {
        painter.drawText(cell, flags, text);
        return;
    }
    // At least one line is tried, even in a cell lower than a line. The lines come back already
    // broken, so they are drawn without the word wrap flag, which could wrap them again.
    const int lines = std::max(1, static_cast<int>(cell.height() / metrics.lineSpacing()));
    painter.drawText(cell, align | Qt::AlignTop, FitCellLines(text, metrics, cell.width(), lines).join(u'\n'));
}

}  // namespace

// Fills the lines one by one and leaves the rest of the current paragraph to the last, where Qt
// elides it to the width. An empty text, or a count of 0, gives an empty list.
QStringList FitCellLines(const QString& text, const QFontMetricsF& metrics, qreal width, int lines)
{
    QStringList shown;
    // The lines typed stay lines; each is wrapped at its words.
    QString rest = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    while (static_cast<int>(shown.size()) < lines && !rest.isEmpty()) {
        const qsizetype newline = rest.indexOf(u'\n');
        const QString paragraph = newline >= 0 ? rest.left(newline) : rest;
        if (static_cast<int>(shown.size()) == lines - 1) {
            // What does not show any more is told by the ellipsis.
            const bool more = newline >= 0 && !rest.mid(newline + 1).trimmed().isEmpty();
            // A last paragraph that fits would hide the loss of those after it, so the ellipsis is
            // added before Qt shortens the line.
            const QString last = more ? paragraph + QChar(0x2026) : paragraph;
            shown << metrics.elidedText(last, Qt::ElideRight, width);
            break;
        }
        // The longest run of words of the paragraph that fits the line.
        qsizetype cut = paragraph.size();
        // Steps back word by word, then character by character once no space is left: in "aaa bbb
        // ccc" the cut goes from 11 to 7, 3, then 2.
        while (cut > 0 && metrics.horizontalAdvance(paragraph.left(cut)) > width) {
            const qsizetype space = paragraph.lastIndexOf(u' ', cut - 1);
            cut = space > 0 ? space : cut - 1;
        }
        // However narrow the cell, a paragraph with text gives up at least one character; a cut of
        // 0 would only add blank lines.
        cut = std::max<qsizetype>(cut, paragraph.isEmpty() ? 0 : 1);
        shown << paragraph.left(cut);
        rest = cut < paragraph.size() ? rest.mid(cut).trimmed() : rest.mid(paragraph.size() + 1);
    }
    return shown;
}

// Measuring and drawing share this font; the measured heights hold only for text drawn with it.
QFont CHeaderFooterPainter::Font()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8);
    return font;
}

// Handles one block, cells 0 to 2 or 3 to 5, so the header's pictures survive the footer's
// measure. `cellWidth` is in pixels, the result in inches.
double CHeaderFooterPainter::Measure(const PrintCells& templates, const PrintCells& expanded, QPaintDevice& device,
                                     double cellWidth, bool footer, double* footerText)
{
    const int first = footer ? 3 : 0;
    const double dpiY = device.logicalDpiY();
    double picture = 0;
    double text = 0;
    const QFontMetricsF metrics(Font(), &device);
    for (int i = first; i < first + 3; ++i) {
        m_pictures[i] = {};
        m_paths[i].clear();
        if (CGfxPictoMaker* maker = GetPictoMaker(); maker && m_arrLogos[i])
            maker->DeleteBitmap(m_arrLogos[i]);
        m_arrLogos[i] = {};
        if (IsPrintPictureCell(templates[i])) {
            m_paths[i] = ExtractPrintImagePath(templates[i]);
            m_pictures[i] = LoadHeaderFooterPicture(m_paths[i]);
            if (!m_pictures[i].isNull())
                picture = std::max(picture, HeaderFooterPictureHeight(m_pictures[i].width(), m_pictures[i].height(),
                                                                      dpiY, cellWidth));
        }
        if (!expanded[i].isEmpty()) {
            const QRectF box = metrics.boundingRect(QRectF(0, 0, cellWidth, 1e6),
                                                    Qt::AlignHCenter | Qt::TextWordWrap, expanded[i]);
            // A text taller than 3 cm counts as 3 cm. At 300 dots per inch, a box 150 high counts
            // as 0.5 inch.
            text = std::max(text, std::min(kHeaderFooterMaxCell, box.height() / dpiY));
        }
    }
    // Given with its padding included; DrawFooter takes that padding off again.
    if (footer && footerText)
        *footerText = text > 0 ? text + kHeaderFooterPadding : 0;
    return HeaderFooterBlockHeight(picture, text);
}

void CHeaderFooterPainter::Release()
{
    CGfxPictoMaker* maker = GetPictoMaker();
    for (auto& logo : m_arrLogos) {
        if (maker && logo)
            maker->DeleteBitmap(logo);
        // Cleared even without a maker, so a second call finds no handle to delete.
        logo = {};
    }
    m_pictures = {};
    m_paths = {};
}

// Made for its cell once a printout, from the file the measure found to be a
// regular picture file, then drawn on white.
void CHeaderFooterPainter::DrawCellPicture(QPainter& painter, int cell, const QRectF& rect, int column)
{
    CGfxPictoMaker* maker = GetPictoMaker();
    const QRect box = rect.toRect();
    if (!maker || box.width() <= 0 || box.height() <= 0)
        return;
    if (!m_arrLogos[cell]) {
        maker->SetFillColor(0xFFFFFF);
        m_arrLogos[cell] =
            maker->MakeBitmapFromFile(m_paths[cell], {0, 0, box.width(), box.height()}, 0, kLogoFlags, kLogoAlign[column]);
    }
    k52::platform::QtDrawSurface surface(painter, true);
    const k52::platform::SurfaceColour background = surface.GetBackColour();
    surface.SetBackColour(0xFFFFFF);
    // QRect's right() and bottom() are the last pixels inside, hence the 1 added: a box at 10, 100
    // wide, has right() 109 and passes 110.
    gfx::DrawPictoInRect(m_arrLogos[cell], surface, {box.left(), box.top(), box.right() + 1, box.bottom() + 1}, false,
                         false, false, true);
    surface.SetBackColour(background);
}

void CHeaderFooterPainter::DrawCells(QPainter& painter, const PrintCells& expanded, int first, const QRectF& textBox,
                                     const QRectF& pictureBox)
{
    for (int column = 0; column < 3; ++column) {
        const int cell = first + column;
        // A cell whose picture could not be loaded falls back to its expanded text.
        if (!m_pictures[cell].isNull())
            DrawCellPicture(painter, cell, CellRect(pictureBox, column), column);
        else if (!expanded[cell].isEmpty())
            DrawCellText(painter, expanded[cell], CellRect(textBox, column), kCellFlags[column]);
    }
}

void CHeaderFooterPainter::DrawHeader(QPainter& painter, const PrintCells& expanded, const QRectF& page,
                                      double height, double dpiY)
{
    if (height <= 0)
        return;
    painter.save();
    painter.setFont(Font());
    painter.setPen(Qt::black);
    // The height includes the padding: for 1 inch at 300 dots per inch, the cells take the top 229
    // pixels and the rule falls at 241, within the padding.
    const QRectF box(page.left(), page.top(), page.width(), (height - kHeaderFooterPadding) * dpiY);
    DrawCells(painter, expanded, 0, box, box);
    const double rule = page.top() + (height - kHeaderRuleAboveEdge) * dpiY;
    painter.drawLine(QPointF(page.left(), rule), QPointF(page.right(), rule));
    painter.restore();
}

void CHeaderFooterPainter::DrawFooter(QPainter& painter, const PrintCells& expanded, const QRectF& page,
                                      double height, double textHeight, double dpiY)
{
    if (height <= 0)
        return;
    painter.save();
    painter.setFont(Font());
    painter.setPen(Qt::black);
    const double bottom = page.bottom();
    const double pictureTop = bottom - (height - kHeaderFooterPadding) * dpiY;
    // The text box is only as high as the tallest text, so texts sit at the bottom beside taller
    // pictures. With a height of 1 inch and a text height of 0.4 at 300 dots per inch, pictures
    // start 229 pixels above the bottom and texts 49. A text height of 0 leaves an empty box.
    const double textTop = std::max(pictureTop, bottom - (std::max(textHeight, kHeaderFooterPadding)
                                                          - kHeaderFooterPadding) * dpiY);
    DrawCells(painter, expanded, 3, QRectF(page.left(), textTop, page.width(), bottom - textTop),
              QRectF(page.left(), pictureTop, page.width(), bottom - pictureTop));
    // Unlike the header's, this rule lies outside the block's height: 312 pixels above the bottom
    // in the same example.
    const double rule = bottom - height * dpiY - kFooterRuleAbove * dpiY;
    painter.drawLine(QPointF(page.left(), rule), QPointF(page.right(), rule));
    painter.restore();
}
