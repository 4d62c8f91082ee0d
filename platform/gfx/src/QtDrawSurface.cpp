#include "platform/gfx/QtDrawSurface.h"

#include "platform/gfx/QtPicture.h"

#include <QFontMetrics>
#include <QRect>

namespace k52::platform {

namespace {

QString ToQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

}  // namespace

QtDrawSurface::QtDrawSurface(QPainter& painter) : m_painter(painter) {}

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
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    font.setWeight(weight >= kFontWeightBold ? QFont::Bold : QFont::Normal);
    m_painter.setFont(font);
}

void QtDrawSurface::SetColour(SurfaceColour colour)
{
    const QColor qcolour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    QPen pen = m_painter.pen();
    pen.setColor(qcolour);
    m_painter.setPen(pen);
}

SurfaceSize QtDrawSurface::MeasureText(std::u16string_view text)
{
    const QFontMetrics metrics(m_painter.font(), m_painter.device());
    const QRect rect = metrics.boundingRect(QRect(), Qt::TextExpandTabs | Qt::TextSingleLine, ToQString(text));
    return {rect.width(), std::max(rect.height(), metrics.height())};
}

void QtDrawSurface::DrawText(int x, int y, std::u16string_view text)
{
    const SurfaceSize size = MeasureText(text);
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
