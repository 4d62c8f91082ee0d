/*
 * Shows a date and time in fixed-width glyphs, with a state icon and the headings of the fields,
 * all composed on the image m_surface and then copied to the widget. Two paths draw the date:
 * paintEvent rebuilds the whole surface, while DrawDate redraws only the characters that differ
 * from m_drawn. m_drawn must therefore match the text on the surface, or be empty to force a full
 * drawing. SetDate and SetState only store their value and ask for a repaint.
 */
#include "sim/IhmMagnetoDisplayWnd.h"

#include <algorithm>

#include <QPainter>

#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "base/BaseUserInteraction.h"

namespace {

constexpr int kDisplayWidth = 348;
constexpr int kDisplayHeight = 60;
// The ground: 0xA65700 with red in the low byte.
const QColor kGround(0x00, 0x57, 0xA6);
// Ten digits, 26 letters and the four signs of GlyphCharacter: 10 + 26 + 4.
constexpr int kGlyphCount = 40;
constexpr int kIconSize = 12;
constexpr int kIconCount = 6;
// The dot-matrix glyphs and the run-state icons, pictures of one row each.
constexpr std::uint32_t kGlyphSheet = 4064;
constexpr std::uint32_t kIconStrip = 4065;
constexpr QPoint kIconAt{4, 6};
constexpr int kLabelTop = 6;
constexpr int kLabelLeft = 16;
constexpr std::uint32_t kTextYear = 41203;
constexpr std::uint32_t kTextMonth = 41204;
constexpr std::uint32_t kTextDay = 41205;
// The hours' heading: 41206 names a time of day in English.
constexpr std::uint32_t kTextHour = 61162;
constexpr std::uint32_t kTextMinute = 41207;
constexpr std::uint32_t kTextSecond = 41208;

// The inverse of GlyphIndex, valid for 0 to kGlyphCount - 1. Index 12 gives 'C' (12 - 10 = 2 after
// 'A') and 39 gives '/'. Both must keep the same order, which is also the order of the pieces cut
// from the sheet.
QChar GlyphCharacter(int index)
{
    if (index < 10)
        return QChar(u'0' + index);
    if (index < 36)
        return QChar(u'A' + index - 10);
    static const char16_t kOthers[] = u":. /";
    return QChar(kOthers[index - 36]);
}

// The pieces of a picture strip laid side by side, all of one size; none
// when the picture is missing or smaller than the strip.
std::vector<QImage> CutStrip(std::uint32_t picture, QSize piece, int count)
{
    const CBaseRessources* ressources = GetBaseRessources();
    const QImage strip = ressources ? CRessourcePictures(*ressources).LoadBitmapById(picture) : QImage();
    std::vector<QImage> pieces;
    // A null image has width and height 0, so this test also catches missing resources and a
    // picture that did not load.
    if (strip.width() < piece.width() * count || strip.height() < piece.height())
        return pieces;
    for (int i = 0; i < count; ++i)
        pieces.push_back(strip.copy(QRect(QPoint(piece.width() * i, 0), piece)));
    return pieces;
}

// Without the glyph sheet the characters are written plainly on the ground.
std::vector<QImage> WrittenGlyphs()
{
    std::vector<QImage> glyphs;
    for (int i = 0; i < kGlyphCount; ++i) {
        QImage glyph(CIhmMagnetoDisplayWnd::kGlyphWidth, CIhmMagnetoDisplayWnd::kGlyphHeight,
                     QImage::Format_ARGB32_Premultiplied);
        glyph.fill(kGround);
        QPainter painter(&glyph);
        painter.setPen(Qt::white);
        painter.drawText(glyph.rect(), Qt::AlignCenter, QString(GlyphCharacter(i)));
        glyphs.push_back(glyph);
    }
    return glyphs;
}

std::vector<QImage> MakeGlyphs()
{
    // The sheet is used whole or not at all, so m_glyphs has kGlyphCount entries either way and an
    // index from GlyphIndex stays in range.
    std::vector<QImage> glyphs = CutStrip(
        kGlyphSheet, {CIhmMagnetoDisplayWnd::kGlyphWidth, CIhmMagnetoDisplayWnd::kGlyphHeight}, kGlyphCount);
    return glyphs.empty() ? WrittenGlyphs() : glyphs;
}

// Stop, run, pause, fast forward, backwards, power cut; none drawn without
// their picture.
std::vector<QImage> MakeIcons()
{
    std::vector<QImage> icons = CutStrip(kIconStrip, {kIconSize, kIconSize}, kIconCount);
    // Fills an empty result with null images, which draw nothing. paintEvent can then index
    // m_icons without asking whether the strip was found.
    icons.resize(kIconCount);
    return icons;
}

}  // namespace

// Format 1 is month first, 2 is year first, anything else day first. 5 March 2024 at 14:07:09
// gives "05/03/2024 14:07:09" in format 0 and "2024/03/05 14:07:09" in format 2. %02d is a minimum
// width, so a four-digit year is written in full.
QString FormatDateText(int format, const QDateTime& date)
{
    const QDate day = date.date();
    const QTime time = date.time();
    QString text;
    switch (format) {
    case 1:
        text = QString::asprintf("%02d/%02d/%02d ", day.month(), day.day(), day.year());
        break;
    case 2:
        text = QString::asprintf("%04d/%02d/%02d ", day.year(), day.month(), day.day());
        break;
    default:
        text = QString::asprintf("%02d/%02d/%02d ", day.day(), day.month(), day.year());
        break;
    }
    return text + QString::asprintf("%02d:%02d:%02d", time.hour(), time.minute(), time.second());
}

CIhmMagnetoDisplayWnd::CIhmMagnetoDisplayWnd(QWidget* parent)
    : QWidget(parent), m_glyphs(MakeGlyphs()), m_icons(MakeIcons())
{
    setFixedSize(kDisplayWidth, kDisplayHeight);
    m_surface = QImage(kDisplayWidth, kDisplayHeight, QImage::Format_ARGB32_Premultiplied);
    m_surface.fill(kGround);
}

// Gives -1 for a character without a glyph, lower-case letters included; DrawCharacters then picks
// a substitute.
int CIhmMagnetoDisplayWnd::GlyphIndex(QChar character)
{
    const char16_t c = character.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'Z')
        return 10 + c - u'A';
    switch (c) {
    case u':': return 36;
    case u'.': return 37;
    case u' ': return 38;
    case u'/': return 39;
    default: return -1;
    }
}

void CIhmMagnetoDisplayWnd::SetDate(const QDateTime& date)
{
    m_date = date;
    update();
}

void CIhmMagnetoDisplayWnd::SetState(int state)
{
    m_state = state;
    update();
}

void CIhmMagnetoDisplayWnd::SetDateFormat(int format)
{
    if (format < 0 || format > 2)
        return;
    m_format = format;
    // The fields change places, so the old text is no basis for comparison; once it is empty, the
    // next DrawDate draws all characters.
    m_drawn.clear();
    update();
}

QStringList CIhmMagnetoDisplayWnd::Labels() const
{
    const QString day = LoadResString(kTextDay), month = LoadResString(kTextMonth), year = LoadResString(kTextYear);
    QStringList labels;
    switch (m_format) {
    case 1: labels << month << day << year; break;
    case 2: labels << year << month << day; break;
    default: labels << day << month << year; break;
    }
    return labels << LoadResString(kTextHour) << LoadResString(kTextMinute) << LoadResString(kTextSecond);
}

// Works from right to left and skips positions where before holds the same character; an empty
// before draws everything. Going from "14:07:09" to "14:07:10" draws two glyphs, the '0' and then
// the '1'. Returns the number of glyphs drawn.
int CIhmMagnetoDisplayWnd::DrawCharacters(QPainter& painter, const QString& text, const QString& before)
{
    int drawn = 0;
    int previous = GlyphIndex(QChar(u' '));
    for (qsizetype n = text.size() - 1; n >= 0; --n) {
        int glyph = GlyphIndex(text.at(n));
        // Outside the set: the glyph of the character drawn before it.
        if (glyph < 0)
            glyph = previous;
        // Set before the skip below, so that a substitute depends on the text alone and not on
        // which characters were redrawn.
        previous = glyph;
        if (!before.isEmpty() && n < before.size() && before.at(n) == text.at(n))
            continue;
        // n + 1 leaves one glyph's width free at the left edge.
        painter.drawImage(QPoint(kGlyphWidth * static_cast<int>(n + 1), kGlyphTop),
                          m_glyphs[static_cast<std::size_t>(glyph)]);
        ++drawn;
    }
    return drawn;
}

int CIhmMagnetoDisplayWnd::DrawDate()
{
    const QString text = FormatDateText(m_format, m_date);
    if (text == m_drawn)
        return 0;
    QPainter painter(&m_surface);
    const int drawn = DrawCharacters(painter, text, m_drawn);
    painter.end();
    m_drawn = text;
    update();
    return drawn;
}

void CIhmMagnetoDisplayWnd::paintEvent(QPaintEvent*)
{
    // The double border, the ground, the date, the state's icon, the labels.
    QPainter surface(&m_surface);
    surface.fillRect(m_surface.rect(), kGround);
    surface.setPen(kGround.lighter(150));
    surface.drawRect(0, 0, kDisplayWidth - 1, kDisplayHeight - 1);
    surface.setPen(kGround.darker(150));
    surface.drawRect(1, 1, kDisplayWidth - 3, kDisplayHeight - 3);
    // Recorded here because the surface has just been wiped and gets the full text; the next
    // DrawDate compares with it.
    m_drawn = FormatDateText(m_format, m_date);
    DrawCharacters(surface, m_drawn, QString());
    // The clamp keeps the index inside m_icons: a state below 0 shows the first icon, one above 5
    // the last.
    surface.drawImage(kIconAt, m_icons[static_cast<std::size_t>(std::clamp(m_state, 0, kIconCount - 1))]);
    surface.setPen(Qt::white);
    // The widths follow the order of Labels. The year has four digits and a separator against two
    // and a separator, hence 80 to 48, or 5 to 3. In format 0 the headings start at x = 16, 64,
    // 112, 192, 240 and 288.
    const int widths[] = {m_format == 2 ? 80 : 48, 48, m_format == 2 ? 48 : 80, 48, 48, 48};
    int x = kLabelLeft;
    const QStringList labels = Labels();
    for (int i = 0; i < labels.size(); ++i) {
        surface.drawText(QPoint(x, kLabelTop + surface.fontMetrics().ascent()), labels.at(i));
        x += widths[i];
    }
    surface.end();
    QPainter painter(this);
    painter.drawImage(0, 0, m_surface);
}
