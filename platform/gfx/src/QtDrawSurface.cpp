/*
 * Carries out the surface's drawing calls on the caller's QPainter, translating colours, pens,
 * brushes and rectangles into Qt's terms. The selected pen and brush are kept as members, and the
 * shape calls put them on the painter again before drawing, so a later change of background or
 * colour is taken into account. Lines and plain text use whatever pen the painter holds, while
 * text in a rectangle uses the remembered text colour. The viewport origin is remembered as well,
 * because the visibility queries need it to turn the paint region into logical coordinates.
 */
#include "platform/gfx/QtDrawSurface.h"

#include "platform/gfx/QtPicture.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygon>
#include <QRect>

#include <algorithm>

namespace k52::platform {

namespace {

QString ToQString(std::u16string_view text)
{
    // The length is passed along because a view need not end in NUL. QString copies the
    // characters, so the result does not depend on the view's lifetime.
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// A stroked Qt rectangle is one pen width larger than its size: this one's
// outline ends on right - 1 and bottom - 1, as the platform's does.
QRect ToQRect(const SurfaceRect& rect)
{
    // With left 10 and a width of 10, the QRect is 9 wide, and a one-pixel pen then covers columns
    // 10 to 19.
    return QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
}

QPolygon ToPolygon(const SurfacePoint* points, int count)
{
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPoint(points[i].x, points[i].y);
    return polygon;
}

Qt::PenStyle ToQtStyle(SurfacePen::Style style)
{
    switch (style) {
    case SurfacePen::kDash:
        return Qt::DashLine;
    case SurfacePen::kDot:
        return Qt::DotLine;
    case SurfacePen::kNull:
        return Qt::NoPen;
    case SurfacePen::kSolid:
        break;
    }
    // Reached for kSolid and also for a value outside the enumeration, so an unknown style still
    // draws a line.
    return Qt::SolidLine;
}

}  // namespace

QtDrawSurface::QtDrawSurface(QPainter& painter, bool printing) : m_painter(painter), m_printing(printing) {}

QColor QtDrawSurface::ToQColor(SurfaceColour colour)
{
    // Red is in the lowest byte, the reverse of the usual RRGGBB order: 0xFF8000 gives red 0,
    // green 128 and blue 255.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QString QtDrawSurface::DrawnFamily(const QString& family)
{
    if (family.compare(QLatin1StringView("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    if (family.compare(QLatin1StringView("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    return family;
}

void QtDrawSurface::SetFont(std::u16string_view family, int pointSize, int weight)
{
    QFont font(DrawnFamily(ToQString(family)));
    // Qt refuses a point size of zero or less, so such a request gets 8 points.
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    font.setWeight(weight >= kFontWeightBold ? QFont::Bold : QFont::Normal);
    m_painter.setFont(font);
}

void QtDrawSurface::SetColour(SurfaceColour colour)
{
    m_textColour = colour;
    m_pen.colour = colour;
    // The painter's pen is changed in place, which keeps its width and style. The colour is also
    // stored in m_pen, or the next ApplyPen would bring the old one back.
    QPen pen = m_painter.pen();
    pen.setColor(ToQColor(colour));
    m_painter.setPen(pen);
}

SurfaceSize QtDrawSurface::MeasureText(std::u16string_view text)
{
    // Measuring for the painter's device makes the result follow its resolution, which differs
    // between a screen and a printer.
    const QFontMetrics metrics(m_painter.font(), m_painter.device());
    const QRect rect = metrics.boundingRect(QRect(), Qt::TextExpandTabs | Qt::TextSingleLine, ToQString(text));
    // Empty text still gets the height of one line of the font.
    return {rect.width(), std::max(rect.height(), metrics.height())};
}

void QtDrawSurface::DrawText(int x, int y, std::u16string_view text)
{
    const SurfaceSize size = MeasureText(text);
    // The flags match those of MeasureText, so tabs take the room that was measured. Qt clips text
    // to its rectangle here, hence the spare pixel of width.
    m_painter.drawText(QRect(x, y, size.cx + 1, size.cy), Qt::TextExpandTabs | Qt::TextSingleLine, ToQString(text));
}

void QtDrawSurface::DrawLine(int x1, int y1, int x2, int y2)
{
    m_painter.drawLine(x1, y1, x2, y2);
}

void QtDrawSurface::DrawPicture(int x, int y, const PictureHandle& picture)
{
    if (const QImage* image = GetQtImage(picture))
        m_painter.drawImage(x, y, *image);
}

}  // namespace k52::platform

namespace k52::platform {

void QtDrawSurface::SetPaintRegion(const QRegion& region)
{
    m_paintRegion = region;
    // A separate flag is needed because an empty region is a valid one: it makes every rectangle
    // invisible, whereas no region at all means the whole device.
    m_hasPaintRegion = true;
}

QRegion QtDrawSurface::LogicalPaintRegion() const
{
    QRegion region;
    if (m_hasPaintRegion) {
        region = m_paintRegion;
        // Logical coordinates are device pixels less the origin: with an origin of 10, device
        // column 30 is logical column 20.
        region.translate(-m_origin.x, -m_origin.y);
    } else if (m_painter.device()) {
        // The whole device, taken back through the painter's transform (the
        // origin's move is part of it): a painter moved to draw one part of
        // a larger page sees that part.
        region = QRegion(0, 0, m_painter.device()->width(), m_painter.device()->height());
        // A transform that cannot be inverted, such as a scale of zero, leaves the plain device
        // rectangle as the answer.
        bool invertible = false;
        const QTransform toLogical = m_painter.worldTransform().inverted(&invertible);
        if (invertible)
            region = toLogical.map(region);
    }
    // Qt gives the clip region in logical coordinates already, so it is intersected only after the
    // conversion above.
    if (m_painter.hasClipping())
        region &= m_painter.clipRegion();
    return region;
}

bool QtDrawSurface::IsRectVisible(const SurfaceRect& rect)
{
    // The corners may come in either order, and the larger edge is exclusive: left 30 and right 10
    // cover columns 10 to 29. Equal edges give an invalid QRect, which counts as not visible.
    const QRect area(QPoint(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom)),
                     QPoint(std::max(rect.left, rect.right) - 1, std::max(rect.top, rect.bottom) - 1));
    return area.isValid() && LogicalPaintRegion().intersects(area);
}

SurfaceRect QtDrawSurface::GetClipBox()
{
    const QRect box = LogicalPaintRegion().boundingRect();
    if (box.isEmpty())
        return {};
    // QRect's right and bottom name the last pixel inside, so one is added for exclusive edges: a
    // box 100 wide from 0 ends at 100, not 99.
    return {box.left(), box.top(), box.right() + 1, box.bottom() + 1};
}

void QtDrawSurface::ApplyPen()
{
    QPen pen(ToQColor(m_pen.colour));
    pen.setStyle(ToQtStyle(m_pen.style));
    // In Qt a width of 0 means a cosmetic pen, one pixel wide at any scale. A minimum of 1 lets
    // the line scale with the painter.
    pen.setWidth(std::max(1, m_pen.width));
    // Qt's default bevel join would cut the corners of rectangles.
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(pen);
}

void QtDrawSurface::ApplyBrush()
{
    switch (m_brush.style) {
    case SurfaceBrush::kNull:
        m_painter.setBrush(Qt::NoBrush);
        return;
    case SurfaceBrush::kSolid:
        m_painter.setBrush(ToQColor(m_brush.colour));
        return;
    case SurfaceBrush::kPattern:
        break;
    }
    QImage tile(8, 8, QImage::Format_ARGB32);
    const QRgb ink = ToQColor(m_brush.colour).rgb();
    // The unset bits of a pattern show the background colour in opaque mode and let the drawing
    // below show through otherwise.
    const QRgb gap = m_opaque ? ToQColor(m_backColour).rgb() : qRgba(0, 0, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, (m_brush.pattern[y] >> (7 - x)) & 1 ? ink : gap);
    m_painter.setBrush(QBrush(tile));
}

SurfacePen QtDrawSurface::SelectPen(const SurfacePen& pen)
{
    // The old pen is handed back so that the caller can select it again when done.
    const SurfacePen previous = m_pen;
    m_pen = pen;
    ApplyPen();
    return previous;
}

SurfaceBrush QtDrawSurface::SelectBrush(const SurfaceBrush& brush)
{
    const SurfaceBrush previous = m_brush;
    m_brush = brush;
    ApplyBrush();
    return previous;
}

void QtDrawSurface::DrawRectangle(const SurfaceRect& rect)
{
    ApplyPen();
    ApplyBrush();
    m_painter.drawRect(ToQRect(rect));
}

void QtDrawSurface::DrawEllipse(const SurfaceRect& rect)
{
    ApplyPen();
    ApplyBrush();
    m_painter.drawEllipse(ToQRect(rect));
}

void QtDrawSurface::DrawRoundRect(const SurfaceRect& rect, int cornerWidth, int cornerHeight)
{
    ApplyPen();
    ApplyBrush();
    // The corner sizes are full widths and heights while Qt wants radii. Dividing by 2.0 keeps the
    // half: 5 becomes 2.5.
    m_painter.drawRoundedRect(ToQRect(rect), cornerWidth / 2.0, cornerHeight / 2.0);
}

void QtDrawSurface::FillRect(const SurfaceRect& rect, SurfaceColour colour)
{
    // No outline is stroked here, so the full width and height are used, unlike in ToQRect.
    m_painter.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), ToQColor(colour));
}

void QtDrawSurface::DrawPolyline(const SurfacePoint* points, int count)
{
    if (!points || count < 2)
        return;
    ApplyPen();
    m_painter.drawPolyline(ToPolygon(points, count));
}

void QtDrawSurface::FillWidenedPolyline(const SurfacePoint* points, int count, int width)
{
    if (!points || count < 2)
        return;
    QPainterPath path;
    path.addPolygon(QPolygonF(ToPolygon(points, count)));
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(1, width));
    QPainterPath outline = stroker.createStroke(path);
    // With the odd-even rule, an area that the widened outline covers twice, as where the line
    // crosses itself, is left unfilled.
    outline.setFillRule(Qt::OddEvenFill);
    ApplyBrush();
    m_painter.fillPath(outline.simplified(), m_painter.brush());
}

int QtDrawSurface::DrawTextInRect(std::u16string_view text, SurfaceRect& rect, unsigned format)
{
    QString content = ToQString(text);
    int flags = 0;
    // Centre wins over right if both bits are set, and left is used when neither is. The vertical
    // bits below work the same way.
    flags |= format & kTextCentre ? Qt::AlignHCenter : (format & kTextRight ? Qt::AlignRight : Qt::AlignLeft);
    flags |= format & kTextVCentre ? Qt::AlignVCenter : (format & kTextBottom ? Qt::AlignBottom : Qt::AlignTop);
    if (format & kTextSingleLine)
        flags |= Qt::TextSingleLine;
    if (format & kTextWordBreak)
        flags |= Qt::TextWordWrap;
    if (format & kTextExpandTabs)
        flags |= Qt::TextExpandTabs;
    // The sense is inverted: unless the caller opts out, "&File" is shown as File with its F
    // underlined.
    if (!(format & kTextNoPrefix))
        flags |= Qt::TextShowMnemonic;
    const QFontMetrics metrics(m_painter.font(), m_painter.device());
    // Shortening comes before the measuring branch, so kTextCalcRect reports the size of the
    // shortened text.
    if (format & kTextEndEllipsis)
        content = metrics.elidedText(content, Qt::ElideRight, rect.Width(), flags);
    const QRect area(rect.left, rect.top, rect.Width(), rect.Height());
    if (format & kTextCalcRect) {
        // Measuring draws nothing and rewrites the caller's right and bottom edges. Wrapped text
        // keeps the given width as its limit; otherwise the width is 0 and the text sets it.
        const QRect needed = metrics.boundingRect(QRect(rect.left, rect.top, format & kTextWordBreak ? rect.Width() : 0, 0),
                                                  flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom),
                                                  content);
        rect.right = rect.left + needed.width();
        rect.bottom = rect.top + std::max(needed.height(), metrics.height());
        return rect.Height();
    }
    // Saving the painter keeps the text colour from replacing the pen that DrawLine and DrawText
    // rely on.
    m_painter.save();
    m_painter.setPen(ToQColor(m_textColour));
    m_painter.setBackgroundMode(m_opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter.setBackground(ToQColor(m_backColour));
    QRect drawn;
    m_painter.drawText(area, flags, content, &drawn);
    m_painter.restore();
    return drawn.height();
}

void QtDrawSurface::SetFontTenths(const SurfaceFont& font)
{
    QFont qfont(DrawnFamily(ToQString(font.family)));
    // The floating-point setter keeps fractions: 85 tenths give 8.5 points.
    qfont.setPointSizeF(font.tenthsOfPoint > 0 ? font.tenthsOfPoint / 10.0 : 8.0);
    qfont.setWeight(font.weight >= kFontWeightBold ? QFont::Bold : QFont::Normal);
    m_painter.setFont(qfont);
}

void QtDrawSurface::SetBackgroundMode(bool opaque)
{
    // The mode is also stored for ApplyBrush, which picks the pattern's gap colour from it, and
    // for DrawTextInRect.
    m_opaque = opaque;
    m_painter.setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
}

void QtDrawSurface::SetBackColour(SurfaceColour colour)
{
    m_backColour = colour;
    m_painter.setBackground(ToQColor(colour));
}

void QtDrawSurface::DrawPictureStretched(const SurfaceRect& dest, const PictureHandle& picture)
{
    if (const QImage* image = GetQtImage(picture))
        m_painter.drawImage(QRect(dest.left, dest.top, dest.Width(), dest.Height()), *image);
}

void QtDrawSurface::DrawPictureAlpha(const SurfaceRect& dest, const PictureHandle& picture, int alpha)
{
    const QImage* image = GetQtImage(picture);
    if (!image || alpha <= 0)
        return;
    const qreal previous = m_painter.opacity();
    // The alpha scales the opacity already in force: 0.5 with an alpha of 51 gives 0.1. Values
    // over 255 count as 255.
    m_painter.setOpacity(previous * std::min(alpha, 255) / 255.0);
    m_painter.drawImage(QRect(dest.left, dest.top, dest.Width(), dest.Height()), *image);
    m_painter.setOpacity(previous);
}

SurfacePoint QtDrawSurface::SetBrushOrigin(SurfacePoint origin)
{
    const QPointF previous = m_painter.brushOrigin();
    m_painter.setBrushOrigin(QPointF(origin.x, origin.y));
    return {static_cast<int>(previous.x()), static_cast<int>(previous.y())};
}

SurfacePoint QtDrawSurface::SetViewportOrigin(SurfacePoint origin)
{
    const SurfacePoint previous = m_origin;
    // QPainter::translate adds to the present transform, so only the difference is applied, which
    // preserves a move the caller made beforehand. Going from (10, 5) to (12, 0) moves by (2, -5).
    m_painter.translate(origin.x - previous.x, origin.y - previous.y);
    m_origin = origin;
    return previous;
}

}  // namespace k52::platform
