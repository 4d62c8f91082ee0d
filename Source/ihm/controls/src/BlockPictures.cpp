// Drawing of the block pictures. Everything is drawn in the picture's own
// units (a 43 x 43 block) under a scale to the requested size, and texts are
// filled outlines fitted to their box, so a picture is as sharp at 200 % as
// at 100 % and keeps its look at 50 %.
#include "controls/BlockPictures.h"

#include "BlockPictureTable.h"
#include "FreeRoom.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QRegularExpression>

#include <cmath>
#include <span>
#include <vector>

#include "platform/gfx/QtPicture.h"

namespace block_pictures {

namespace {

constexpr double kPen = 2.0;
constexpr QColor kWhite{255, 255, 255};
const QColor kInk{0x1B, 0x1B, 0x1B};

QColor ColourOf(Tint tint)
{
    return QColor::fromRgb(static_cast<QRgb>(tint));
}

// The colours of one picture: the body's fill and the ink of its symbol
// and figures. An active picture (the block's output is on) is filled with
// its family colour.
struct Colours {
    QColor line;
    QColor fill;
    QColor ink;
};

Colours ColoursOf(const PictureRow& row, bool active)
{
    const QColor tint = ColourOf(row.tint);
    if (active)
        return {tint.darker(130), tint, kWhite};
    return {tint, kWhite, tint.darker(140)};
}

// Text as a filled outline, its lines centred under each other.
QPainterPath TextPath(const QString& text)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(100);
    const QStringList lines = text.split(u'\n');
    QPainterPath path;
    for (int i = 0; i < lines.size(); ++i) {
        QPainterPath line;
        line.addText(0, 0, font, lines[i]);
        const QRectF bounds = line.boundingRect();
        path.addPath(line.translated(-bounds.center().x(), i * 110.0));
    }
    return path;
}

// Text as a filled outline, as large as fits in `box`, centred in it.
void FitText(QPainter& painter, const QString& text, const QRectF& box, const QColor& colour)
{
    if (text.isEmpty() || box.isEmpty())
        return;
    const QPainterPath path = TextPath(text);
    const QRectF bounds = path.boundingRect();
    if (bounds.isEmpty())
        return;
    const double scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform place;
    place.translate(box.center().x(), box.center().y());
    place.scale(scale, scale);
    place.translate(-bounds.center().x(), -bounds.center().y());
    painter.fillPath(place.map(path), colour);
}

// A polyline given on a unit square, y downward, drawn in `box`.
void Trace(QPainter& painter, const QRectF& box, std::initializer_list<QPointF> points)
{
    QPolygonF line;
    for (const QPointF& p : points)
        line << QPointF(box.left() + p.x() * box.width(), box.top() + p.y() * box.height());
    painter.drawPolyline(line);
}

QPointF At(const QRectF& box, double x, double y)
{
    return {box.left() + x * box.width(), box.top() + y * box.height()};
}

// A square of side the box's smaller side, centred in it.
QRectF Square(const QRectF& box)
{
    const double side = std::min(box.width(), box.height());
    return {box.center().x() - side / 2, box.center().y() - side / 2, side, side};
}

void DrawSun(QPainter& painter, const QRectF& box)
{
    const QRectF s = Square(box);
    const QPointF c = s.center();
    const double r = s.width() * 0.22;
    painter.drawEllipse(c, r, r);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        painter.drawLine(c + QPointF(std::cos(a), std::sin(a)) * r * 1.45, c + QPointF(std::cos(a), std::sin(a)) * r * 2.2);
    }
}

void DrawClock(QPainter& painter, const QRectF& box)
{
    const QRectF s = Square(box).adjusted(1, 1, -1, -1);
    painter.drawEllipse(s);
    const QPointF c = s.center();
    painter.drawLine(c, c + QPointF(0, -s.height() * 0.36));
    painter.drawLine(c, c + QPointF(s.width() * 0.28, 0));
}

void DrawFigure(QPainter& painter, Figure figure, const QRectF& box)
{
    switch (figure) {
    case Figure::None:
        return;
    case Figure::OnDelay:
        Trace(painter, box, {{0, 1}, {0.45, 1}, {0.45, 0}, {1, 0}});
        painter.drawLine(At(box, 0.05, 0.45), At(box, 0.4, 0.45));
        return;
    case Figure::Flicker:
        Trace(painter, box, {{0, 1}, {0.12, 1}, {0.12, 0}, {0.32, 0}, {0.32, 1}, {0.52, 1}, {0.52, 0},
                             {0.72, 0}, {0.72, 1}, {0.92, 1}, {0.92, 0}, {1, 0}});
        return;
    case Figure::OneShot:
        Trace(painter, box, {{0, 1}, {0.15, 1}, {0.15, 0}, {0.75, 0}, {0.75, 1}, {1, 1}});
        return;
    case Figure::EdgePulse:
        Trace(painter, box, {{0, 1}, {0.2, 1}, {0.2, 0}, {0.3, 0}, {0.3, 1}, {0.65, 1}, {0.65, 0}, {0.75, 0},
                             {0.75, 1}, {1, 1}});
        return;
    case Figure::Toggle:
        Trace(painter, box, {{0, 1}, {0.3, 1}, {0.3, 0}, {0.7, 0}, {0.7, 1}, {1, 1}});
        painter.drawLine(At(box, 0.3, 0.5), At(box, 0.2, 0.65));
        painter.drawLine(At(box, 0.7, 0.5), At(box, 0.8, 0.35));
        return;
    case Figure::Hysteresis:
        Trace(painter, box, {{0, 1}, {0.65, 1}, {0.65, 0}, {1, 0}});
        Trace(painter, box, {{0.35, 1}, {0.35, 0}, {0.65, 0}});
        return;
    case Figure::Pwm:
        Trace(painter, box, {{0, 1}, {0.05, 1}, {0.05, 0}, {0.12, 0}, {0.12, 1}, {0.3, 1}, {0.3, 0}, {0.5, 0},
                             {0.5, 1}, {0.6, 1}, {0.6, 0}, {0.9, 0}, {0.9, 1}, {1, 1}});
        return;
    case Figure::Clock:
        DrawClock(painter, box);
        return;
    case Figure::Sun:
        DrawSun(painter, box);
        return;
    }
}

void DrawContact(QPainter& painter, const QRectF& b)
{
    painter.drawLine(At(b, 0, 0.75), At(b, 0.3, 0.75));
    painter.drawLine(At(b, 0.3, 0.75), At(b, 0.75, 0.4));
    painter.drawLine(At(b, 0.7, 0.75), At(b, 1, 0.75));
}

void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& ink)
{
    const QRectF s = Square(box);
    const QPointF c = s.center();
    const double r = s.width() / 2;
    switch (glyph) {
    case Glyph::None:
        return;
    case Glyph::Switch:
        DrawContact(painter, box);
        return;
    case Glyph::PushButton:
        painter.drawLine(At(box, 0, 0.8), At(box, 1, 0.8));
        painter.drawLine(At(box, 0.2, 0.55), At(box, 0.8, 0.55));
        painter.drawLine(At(box, 0.5, 0.55), At(box, 0.5, 0.1));
        painter.drawLine(At(box, 0.35, 0.1), At(box, 0.65, 0.1));
        return;
    case Glyph::LimitSwitch:
        DrawContact(painter, box);
        painter.drawEllipse(At(box, 0.8, 0.28), r * 0.16, r * 0.16);
        return;
    case Glyph::Proximity: {
        const QPolygonF diamond{QPointF(c.x(), s.top()), QPointF(s.right(), c.y()), QPointF(c.x(), s.bottom()),
                                QPointF(s.left(), c.y())};
        painter.drawPolygon(diamond);
        painter.drawRect(QRectF(c.x() - r * 0.3, c.y() - r * 0.3, r * 0.6, r * 0.6));
        return;
    }
    case Glyph::PhotoCell:
        painter.drawEllipse(c + QPointF(r * 0.3, 0), r * 0.45, r * 0.45);
        painter.drawLine(c + QPointF(-r, -r * 0.6), c + QPointF(-r * 0.2, -r * 0.1));
        painter.drawLine(c + QPointF(-r, r * 0.2), c + QPointF(-r * 0.2, r * 0.5));
        return;
    case Glyph::Thermostat:
        DrawContact(painter, box);
        painter.drawEllipse(At(box, 0.2, 0.25), r * 0.2, r * 0.2);
        return;
    case Glyph::Float:
        painter.drawPolyline(QPolygonF{At(box, 0.1, 0.1), At(box, 0.1, 0.95), At(box, 0.9, 0.95), At(box, 0.9, 0.1)});
        painter.drawLine(At(box, 0.1, 0.6), At(box, 0.9, 0.6));
        painter.drawEllipse(At(box, 0.5, 0.45), r * 0.2, r * 0.2);
        return;
    case Glyph::KeySwitch:
        painter.drawEllipse(c + QPointF(-r * 0.5, 0), r * 0.35, r * 0.35);
        painter.drawLine(c + QPointF(-r * 0.15, 0), c + QPointF(r, 0));
        painter.drawLine(c + QPointF(r * 0.6, 0), c + QPointF(r * 0.6, r * 0.35));
        painter.drawLine(c + QPointF(r * 0.9, 0), c + QPointF(r * 0.9, r * 0.35));
        return;
    case Glyph::Thermometer:
        painter.drawLine(c + QPointF(0, -r), c + QPointF(0, r * 0.4));
        painter.drawEllipse(c + QPointF(0, r * 0.65), r * 0.3, r * 0.3);
        return;
    case Glyph::Gauge:
        painter.drawArc(QRectF(s.left(), s.top() + r * 0.4, s.width(), s.height()), 0, 180 * 16);
        painter.drawLine(c + QPointF(0, r * 0.4), c + QPointF(r * 0.55, -r * 0.25));
        return;
    case Glyph::Tank:
        painter.drawRect(s.adjusted(r * 0.2, 0, -r * 0.2, 0));
        painter.fillRect(QRectF(s.left() + r * 0.2, c.y(), s.width() - r * 0.4, r), ink);
        return;
    case Glyph::Flow:
        painter.drawLine(At(box, 0, 0.5), At(box, 1, 0.5));
        painter.drawLine(At(box, 1, 0.5), At(box, 0.75, 0.25));
        painter.drawLine(At(box, 1, 0.5), At(box, 0.75, 0.75));
        painter.drawLine(At(box, 0.1, 0.2), At(box, 0.6, 0.2));
        painter.drawLine(At(box, 0.1, 0.8), At(box, 0.6, 0.8));
        return;
    case Glyph::Light:
        DrawSun(painter, box);
        return;
    case Glyph::Potentiometer:
        painter.drawRect(QRectF(s.left(), c.y() - r * 0.3, s.width(), r * 0.6));
        painter.drawLine(c + QPointF(-r * 0.6, r * 0.8), c + QPointF(r * 0.6, -r * 0.8));
        return;
    case Glyph::Drop: {
        QPainterPath drop;
        drop.moveTo(c + QPointF(0, -r));
        drop.cubicTo(c + QPointF(r * 0.9, r * 0.1), c + QPointF(r * 0.6, r), c);
        drop.cubicTo(c + QPointF(-r * 0.6, r), c + QPointF(-r * 0.9, r * 0.1), c + QPointF(0, -r));
        painter.drawPath(drop.translated(0, r * 0.2));
        return;
    }
    case Glyph::Speed:
        painter.drawArc(s, 30 * 16, 300 * 16);
        painter.drawLine(c + QPointF(r * 0.86, -r * 0.5), c + QPointF(r * 0.86, -r * 0.05));
        painter.drawLine(c, c + QPointF(r * 0.5, -r * 0.5));
        return;
    case Glyph::Coil:
        painter.drawRect(QRectF(s.left() + r * 0.2, c.y() - r * 0.45, s.width() - r * 0.4, r * 0.9));
        painter.drawLine(QPointF(c.x(), s.top()), QPointF(c.x(), c.y() - r * 0.45));
        painter.drawLine(QPointF(c.x(), c.y() + r * 0.45), QPointF(c.x(), s.bottom()));
        return;
    case Glyph::Lamp:
        painter.drawEllipse(c, r * 0.8, r * 0.8);
        painter.drawLine(c + QPointF(-r * 0.56, -r * 0.56), c + QPointF(r * 0.56, r * 0.56));
        painter.drawLine(c + QPointF(-r * 0.56, r * 0.56), c + QPointF(r * 0.56, -r * 0.56));
        return;
    case Glyph::Motor:
        painter.drawEllipse(c, r * 0.85, r * 0.85);
        FitText(painter, QStringLiteral("M"), QRectF(c.x() - r * 0.45, c.y() - r * 0.45, r * 0.9, r * 0.9), ink);
        return;
    case Glyph::Valve:
        painter.drawPolygon(QPolygonF{At(box, 0.05, 0.25), At(box, 0.95, 0.75), At(box, 0.95, 0.25), At(box, 0.05, 0.75)});
        return;
    case Glyph::Bell:
        painter.drawArc(QRectF(c.x() - r * 0.7, s.top(), r * 1.4, r * 1.6), 0, 180 * 16);
        painter.drawLine(c + QPointF(-r * 0.7, -r * 0.2), c + QPointF(-r * 0.7, r * 0.6));
        painter.drawLine(c + QPointF(r * 0.7, -r * 0.2), c + QPointF(r * 0.7, r * 0.6));
        painter.drawLine(c + QPointF(-r, r * 0.6), c + QPointF(r, r * 0.6));
        painter.drawEllipse(c + QPointF(0, r * 0.85), r * 0.15, r * 0.15);
        return;
    case Glyph::Heater:
        Trace(painter, box, {{0, 0.5}, {0.15, 0.5}, {0.25, 0.15}, {0.4, 0.85}, {0.55, 0.15}, {0.7, 0.85},
                             {0.8, 0.5}, {1, 0.5}});
        return;
    case Glyph::Fan:
        painter.drawEllipse(c, r * 0.9, r * 0.9);
        for (int i = 0; i < 3; ++i) {
            const double a = i * 2 * M_PI / 3;
            painter.drawLine(c, c + QPointF(std::cos(a), std::sin(a)) * r * 0.7);
        }
        return;
    case Glyph::Pump:
        painter.drawEllipse(c, r * 0.85, r * 0.85);
        painter.drawPolygon(QPolygonF{c + QPointF(-r * 0.4, -r * 0.55), c + QPointF(r * 0.65, 0),
                                      c + QPointF(-r * 0.4, r * 0.55)});
        return;
    case Glyph::Shutter:
        painter.drawRect(s.adjusted(r * 0.1, 0, -r * 0.1, 0));
        for (int i = 1; i < 4; ++i)
            painter.drawLine(QPointF(s.left() + r * 0.1, s.top() + i * r / 2),
                             QPointF(s.right() - r * 0.1, s.top() + i * r / 2));
        return;
    }
}

// The body's outline; returns the rectangle that is free for the symbol.
QRectF DrawBody(QPainter& painter, const PictureRow& row, const Colours& colours, double w, double h)
{
    const double m = kPen / 2 + 0.5;
    const QRectF frame(m, m, w - 2 * m, h - 2 * m);
    painter.setPen(QPen(colours.line, kPen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(colours.fill);
    switch (row.outline) {
    case Outline::Function:
        painter.drawRoundedRect(frame, 6, 6);
        return frame.adjusted(4, 4, -4, -4);
    case Outline::Gate:
        painter.drawRect(frame);
        return frame.adjusted(5, 5, -5, -5);
    case Outline::NegGate: {
        const QRectF body = frame.adjusted(0, 0, -7, 0);
        painter.drawRect(body);
        painter.drawEllipse(QPointF(body.right() + 3.5, body.center().y()), 3.2, 3.2);
        return body.adjusted(4, 5, -4, -5);
    }
    case Outline::Timer: {
        painter.drawRoundedRect(frame, 4, 4);
        const QRectF band(frame.left(), frame.top(), frame.width(), 7);
        painter.save();
        painter.setClipRect(band);
        painter.setBrush(colours.line);
        painter.drawRoundedRect(frame, 4, 4);
        painter.restore();
        return frame.adjusted(4, 9, -4, -3);
    }
    case Outline::Input: {
        const double tip = 9;
        painter.drawPolygon(QPolygonF{frame.topLeft(), QPointF(frame.right() - tip, frame.top()),
                                      QPointF(frame.right(), frame.center().y()),
                                      QPointF(frame.right() - tip, frame.bottom()), frame.bottomLeft()});
        return frame.adjusted(3, 4, -tip - 1, -4);
    }
    case Outline::Output: {
        const double notch = 8;
        painter.drawPolygon(QPolygonF{frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft(),
                                      QPointF(frame.left() + notch, frame.center().y())});
        return frame.adjusted(notch + 1, 4, -3, -4);
    }
    case Outline::Key: {
        painter.save();
        painter.setBrush(colours.line);
        painter.drawRoundedRect(frame.adjusted(2, 2, 0, 0), 5, 5);
        painter.restore();
        const QRectF face = frame.adjusted(0, 0, -3, -3);
        painter.drawRoundedRect(face, 5, 5);
        return face.adjusted(5, 5, -5, -5);
    }
    case Outline::Screen: {
        painter.drawRoundedRect(frame, 3, 3);
        const QRectF window = frame.adjusted(5, 6, -5, -6);
        painter.setBrush(colours.fill == kWhite ? QColor(0xD5, 0xE8, 0xC8) : colours.fill.lighter(130));
        painter.drawRect(window);
        return window.adjusted(2, 2, -2, -2);
    }
    case Outline::Exchange:
        painter.drawRect(frame);
        return frame.adjusted(4, 4, -4, -4);
    case Outline::Step:
    case Outline::InitStep:
    case Outline::ResetStep: {
        const QRectF box = frame.adjusted(3, 3, -3, -3);
        painter.drawRect(box);
        if (row.outline != Outline::Step)
            painter.drawRect(box.adjusted(3.5, 3.5, -3.5, -3.5));
        if (row.outline == Outline::ResetStep)
            FitText(painter, QStringLiteral("R"), QRectF(box.left() + 5, box.top() + 5, 9, 9), colours.ink);
        return {};
    }
    case Outline::OrBranch:
    case Outline::AndBranch: {
        // A step with its branch under it, or the branch alone.
        const bool withStep = h > 30;
        const double bar = withStep ? h - 8 : h / 2;
        if (withStep)
            painter.drawRect(QRectF(14, 2, 26, h - 18));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QPointF(4, bar), QPointF(w - 4, bar));
        if (row.outline == Outline::AndBranch)
            painter.drawLine(QPointF(4, bar - 4), QPointF(w - 4, bar - 4));
        for (const double x : {w / 3, 2 * w / 3}) {
            painter.drawLine(QPointF(x, bar), QPointF(x, h));
            if (!withStep)
                painter.drawLine(QPointF(x, 0), QPointF(x, bar - (row.outline == Outline::AndBranch ? 4 : 0)));
        }
        return {};
    }
    case Outline::Macro: {
        // Dark whatever the state, so that the white identifier reads; three
        // small blocks along the top tell a block made of blocks.
        painter.setBrush(colours.line == ColourOf(row.tint) ? colours.line : colours.fill);
        painter.drawRoundedRect(frame, 4, 4);
        painter.setPen(QPen(kWhite, 1.2));
        painter.setBrush(Qt::NoBrush);
        const double side = 7;
        const double y = frame.top() + 3;
        for (const double x : {frame.left() + 4, frame.center().x() - side / 2, frame.right() - 4 - side})
            painter.drawRect(QRectF(x, y, side, side - 1));
        painter.drawLine(QPointF(frame.left() + 4 + side, y + 3), QPointF(frame.center().x() - side / 2, y + 3));
        painter.drawLine(QPointF(frame.center().x() + side / 2, y + 3), QPointF(frame.right() - 4 - side, y + 3));
        return {};
    }
    }
    return frame;
}

void DrawExchangeArrows(QPainter& painter, const QRectF& box)
{
    painter.drawLine(At(box, 0.1, 0.3), At(box, 0.9, 0.3));
    painter.drawLine(At(box, 0.9, 0.3), At(box, 0.75, 0.1));
    painter.drawLine(At(box, 0.1, 0.7), At(box, 0.9, 0.7));
    painter.drawLine(At(box, 0.1, 0.7), At(box, 0.25, 0.9));
}

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// What the body shows inside: its symbol, caption, figure or glyph, laid out
// in the room the outline leaves free.
struct Content {
    Glyph glyph = Glyph::None;
    QString badge;  // the number of a variant the table gives no glyph
    QString symbol;
    QString caption;
    bool lower = false;  // a figure, a glyph or the exchange arrows under the symbol

    bool SymbolOnly() const { return !lower && caption.isEmpty() && badge.isEmpty() && !symbol.isEmpty(); }
};

Content ContentOf(const PictureRow& row, const PictureKey& key)
{
    Content content;
    const int variant = std::max(key.variant, 0);
    content.glyph = variant < static_cast<int>(row.variants.size()) ? row.variants[variant] : Glyph::None;
    // Variant k is the k-th choice of the block (a network block's k-th
    // address range); 0 is the plain picture and has no badge.
    if (variant > 0 && content.glyph == Glyph::None)
        content.badge = QString::number(variant);
    content.symbol = ToQString(row.symbol);
    content.caption = ToQString(row.caption);
    content.lower = row.figure != Figure::None || content.glyph != Glyph::None || row.outline == Outline::Exchange;
    return content;
}

constexpr double kContentPen = 1.8;
// In pixels: content lines stay this wide however small.
constexpr double kMinContentPen = 1.5;

void DrawContent(QPainter& painter, const PictureRow& row, const Content& content, const Colours& colours,
                 const QRectF& free, double pen = kContentPen)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colours.ink, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const auto& [glyph, badge, symbol, caption, lower] = content;

    QRectF top = free;
    QRectF bottom;
    if (lower && !symbol.isEmpty()) {
        top.setHeight(free.height() * 0.42);
        bottom = QRectF(free.left(), top.bottom() + free.height() * 0.08, free.width(), free.height() * 0.5);
    } else if (lower) {
        top = {};
        bottom = free;
    }
    if (!caption.isEmpty()) {
        const QRectF line(free.left(), free.bottom() - free.height() * 0.3, free.width(), free.height() * 0.3);
        (lower ? bottom : top).setBottom(line.top() - 1);
        FitText(painter, caption, line, colours.ink);
    }
    if (!badge.isEmpty()) {
        const QRectF corner(free.right() - 9, free.top(), 9, 9);
        top.setRight(corner.left() - 1);
        FitText(painter, badge, corner, colours.ink);
    }
    FitText(painter, symbol, top, colours.ink);
    if (row.outline == Outline::Exchange)
        DrawExchangeArrows(painter, bottom);
    if (glyph != Glyph::None)
        DrawGlyph(painter, glyph, bottom, colours.ink);
    else
        DrawFigure(painter, row.figure, bottom);
}

void DrawPicture(QPainter& painter, const PictureRow& row, const PictureKey& key, double w, double h)
{
    const Colours colours = ColoursOf(row, key.state == 1);
    const QRectF free = DrawBody(painter, row, colours, w, h);
    if (!free.isEmpty())
        DrawContent(painter, row, ContentOf(row, key), colours, free);
}

// The room the outline of the picture at its own size leaves for its
// content: the outline is drawn on a scratch image to learn it.
QRectF NaturalContentRoom(const PictureRow& row)
{
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    return DrawBody(painter, row, ColoursOf(row, false), row.width, row.height);
}

bool SquareFramed(Outline outline)
{
    switch (outline) {
    case Outline::Gate:
    case Outline::NegGate:
    case Outline::Exchange:
    case Outline::Step:
    case Outline::InitStep:
    case Outline::ResetStep:
    case Outline::OrBranch:
    case Outline::AndBranch:
        return true;
    default:
        return false;
    }
}

// The frame round a picture drawn under texts, in the picture's units at
// `unit` pixels each, for a picture of `size` pixels.
QRectF FrameUnder(const QSize& size, double unit)
{
    const double m = kPen / 2 + 0.5;
    return {m, m, size.width() / unit - 2 * m, size.height() / unit - 2 * m};
}

double UnitOf(const PictureRow& row, const QSize& size)
{
    return std::min(double(size.width()) / row.width, double(size.height()) / row.height);
}

// Where content of the shape `shape` goes in a picture of `size` pixels
// whose texts lie at `texts`: as large as the largest room they leave
// holds it, never larger than `largest` times its size, its ink a unit of
// air (at least a pixel) from each text. Lines reach half their pen beyond
// the shape (`lined`); a text's outline does not. In pixels; empty when
// there is no room.
QRectF ContentBox(const PictureRow& row, const QSizeF& shape, double largest, bool lined, const QSize& size,
                  std::span<const QRect> texts)
{
    const double unit = UnitOf(row, size);
    const double air = std::max(1.0, 1.0 / unit) + (lined ? std::max(kPen / 2, kMinContentPen / 2 / unit) : 0.0);
    std::vector<QRectF> taken;
    for (const QRect& text : texts) {
        const QRectF box(text.left() / unit, text.top() / unit, text.width() / unit, text.height() / unit);
        taken.push_back(box.adjusted(-air, -air, air, air));
    }
    const QRectF area = FrameUnder(size, unit).adjusted(kPen, kPen, -kPen, -kPen);
    const QRectF box = FitShape(LargestFreeRoom(area, taken, shape), shape, largest);
    return {box.left() * unit, box.top() * unit, box.width() * unit, box.height() * unit};
}

// The picture of a block whose pin labels are written over it: a frame of
// the family's colour round the whole block, light ground under the labels,
// and the symbol, smaller, in the largest room the labels leave. A picture
// whose outline is its symbol (the steps and branches) shows in that room
// whole. The room is found where the labels lie at the layout size and
// scaled to this size, so that the symbol keeps its place in the block; the
// labels at this size keep their boxes: nothing is drawn inside one, and a
// symbol that one would cut is left out whole, as a label is.
QImage DrawUnderTexts(const PictureRow& row, const PictureKey& key, int width, int height,
                      const k52::platform::PictureTexts& texts)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(kWhite);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRegion clear(image.rect());
    for (const QRect& text : texts.keepClear)
        clear -= text;
    painter.setClipRegion(clear);

    // The frame is drawn in the picture's own units, as the picture is.
    const QSize size(width, height);
    const double unit = UnitOf(row, size);
    painter.scale(unit, unit);
    const bool active = key.state == 1;
    const Colours colours = ColoursOf(row, active);
    const QRectF frame = FrameUnder(size, unit);
    painter.setPen(QPen(colours.line, kPen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (SquareFramed(row.outline))
        painter.drawRect(frame);
    else
        painter.drawRoundedRect(frame, 5, 5);
    if (row.outline == Outline::InitStep || row.outline == Outline::ResetStep) {
        painter.setPen(QPen(colours.line, 1));
        painter.drawRect(frame.adjusted(2.5, 2.5, -2.5, -2.5));
    }

    const QRectF natural = NaturalContentRoom(row);
    const Content content = ContentOf(row, key);
    const bool whole = natural.isEmpty();
    const QSizeF shape = whole ? QSizeF(row.width, row.height)
                               : content.SymbolOnly() ? TextPath(content.symbol).boundingRect().size()
                                                      : natural.size();
    // Never larger than on the picture itself.
    const double ownScale = whole ? 1.0 : std::min(natural.width() / shape.width(), natural.height() / shape.height());
    const bool laidOut = !texts.layoutSize.isEmpty();
    const QSize layoutSize = laidOut ? texts.layoutSize : size;
    const bool lined = !content.SymbolOnly();
    const QRectF laid =
        ContentBox(row, shape, ownScale, lined, layoutSize, laidOut ? texts.layoutBoxes : texts.keepClear);
    // The same place at this size: its centre follows the block's sides, its
    // size the block's scale.
    const double across = double(width) / layoutSize.width();
    const double down = double(height) / layoutSize.height();
    const QSizeF boxSize = laid.size() * std::min(across, down);
    const QRectF box(laid.center().x() * across - boxSize.width() / 2, laid.center().y() * down - boxSize.height() / 2,
                     boxSize.width(), boxSize.height());
    if (box.width() < 3 || box.height() < 3)
        return image;  // no room for a symbol that could be made out
    const double scale = box.width() / shape.width();
    const double pen = std::max(kContentPen, kMinContentPen / scale);
    const double overhang = !lined ? 0.0 : (whole ? kPen : pen) * scale / 2;
    const QRectF ink = box.adjusted(-overhang, -overhang, overhang, overhang);
    // A label at this size that reaches into it would cut it.
    for (const QRect& text : texts.keepClear)
        if (ink.intersects(QRectF(text)))
            return image;
    painter.resetTransform();
    painter.translate(box.topLeft());
    painter.scale(scale, scale);
    if (whole) {
        DrawPicture(painter, row, key, row.width, row.height);
        return image;
    }
    const QRectF room(QPointF(0, 0), shape);
    if (active) {
        // An active block's content lies on its family colour.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.fill);
        painter.drawRoundedRect(room.adjusted(-2, -2, 2, 2), 3, 3);
    }
    DrawContent(painter, row, content, colours, room, pen);
    return image;
}

}  // namespace

std::optional<PictureKey> ParsePictureFileName(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{5})_(?:(ico)|(\\d+)_([01]))\\.bmp$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const uint type = match.captured(1).toUInt();
    if (type > 0xFFFF)
        return std::nullopt;
    PictureKey key;
    key.type = static_cast<std::uint16_t>(type);
    if (match.capturedLength(2) > 0) {
        key.variant = kIconVariant;
        return key;
    }
    bool ok = false;
    key.variant = match.captured(3).toInt(&ok);
    if (!ok || key.variant > 255)
        return std::nullopt;
    key.state = match.captured(4).toInt();
    return key;
}

bool HasPicture(std::uint16_t type)
{
    return FindRow(type) != nullptr;
}

QSize NaturalSize(std::uint16_t type)
{
    const PictureRow* row = FindRow(type);
    return row ? QSize(row->width, row->height) : QSize();
}

namespace {

QImage DrawRow(const PictureRow& row, const PictureKey& key, int width, int height,
               const k52::platform::PictureTexts& texts)
{
    if (width <= 0 || height <= 0)
        return {};
    if (!texts.IsEmpty())
        return DrawUnderTexts(row, key, width, height, texts);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture keeps its proportions, centred in the size asked for.
    const double scale = std::min(double(width) / row.width, double(height) / row.height);
    painter.translate((width - row.width * scale) / 2, (height - row.height * scale) / 2);
    painter.scale(scale, scale);
    DrawPicture(painter, row, key, row.width, row.height);
    painter.end();
    return image;
}

k52::platform::PictureHandle MakeDrawn(const PictureRow& row, const PictureKey& key)
{
    // The rows are the table's own, which lasts as long as the program.
    return k52::platform::MakeDrawnPicture(row.width, row.height,
                                           [row = &row, key](int width, int height, const k52::platform::PictureTexts& texts) {
                                               return DrawRow(*row, key, width, height, texts);
                                           });
}

}  // namespace

QImage Draw(const PictureKey& key, int width, int height)
{
    const PictureRow* row = FindRow(key.type);
    return row ? DrawRow(*row, key, width, height, {}) : QImage();
}

k52::platform::PictureHandle MakePicture(const QString& fileName)
{
    if (const PictureRow* named = FindNamedRow(fileName.toStdString()))
        return MakeDrawn(*named, {});
    const std::optional<PictureKey> key = ParsePictureFileName(fileName);
    const PictureRow* row = key ? FindRow(key->type) : nullptr;
    return row ? MakeDrawn(*row, *key) : k52::platform::PictureHandle();
}

}  // namespace block_pictures
