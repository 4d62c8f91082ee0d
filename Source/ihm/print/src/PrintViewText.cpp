/*
 * Text helpers for pages laid out in screen units: they choose fonts, measure strings, widen tabs
 * and draw a ruled title. Measuring uses plain font metrics without a paint device, so the sizes
 * follow the font's pixel size, which PrintViewFont derives from points and the screen's
 * resolution.
 */
#include "print/PrintViewText.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

#include "dialogs/DialogHelpers.h"

namespace {

constexpr int kTitleHeight = 16;
constexpr int kTabSpaces = 8;

}  // namespace

QFont PrintViewFont(double points, double screenDpi, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    // A point is 1/72 inch, so 9 points at 96 dpi give 12 pixels. The floor of 1 is there because
    // Qt refuses a pixel size of zero or less.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * screenDpi / 72))));
    font.setBold(bold);
    return font;
}

QFont PrintViewTitleFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kTitleHeight);
    font.setBold(true);
    return font;
}

QSize MeasurePrintText(const QFont& font, const QString& text, int width, int flags)
{
    if (text.isEmpty())
        return {0, 0};
    const QFontMetrics metrics(font);
    // Without a width nothing may wrap: the wrap flag is dropped and only line breaks in the text
    // itself start new lines.
    if (width <= 0)
        return metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), flags & ~Qt::TextWordWrap, text).size();
    return metrics.boundingRect(QRect(0, 0, width, 1 << 20), flags, text).size();
}

int PrintTextLineHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

QString ExpandPrintTabs(const QString& text)
{
    QString expanded = text;
    return expanded.replace(QLatin1Char('\t'), QString(kTabSpaces, QLatin1Char(' ')));
}

int DrawPrintViewTitle(QPainter& painter, const QString& title, int y, int width)
{
    painter.save();
    painter.setFont(PrintViewTitleFont());
    painter.setPen(Qt::black);
    const QSize size = MeasurePrintText(painter.font(), title, 0, Qt::AlignLeft);
    // An empty title measures 0 by 0, so the font's line height keeps the rule one line below y.
    const int height = std::max(size.height(), PrintTextLineHeight(painter.font()));
    DrawTextDC(painter, title, QRect(0, y, static_cast<int>(size.width() * 1.1) + 1, height),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine);
    painter.drawLine(0, y + height, width, y + height);
    painter.restore();
    return height;
}
