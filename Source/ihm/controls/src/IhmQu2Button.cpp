/*
 * Implements a button shaped by its picture, with one image each for the normal, pressed, hover
 * and disabled states. The images come from numbered resources or are put together from two caps,
 * a repeated middle piece and a caption. ApplyShape then derives the mask, the hit region and the
 * size from the normal image, so it must run after the images change. The mouse handlers keep the
 * pressed, grab and hover states, and the hover drives the prompt of the owning bar.
 */
#include "controls/IhmQu2Button.h"

#include <QBitmap>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>

#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "controls/IhmQu2ToolBar.h"
#include "frame/IhmMainFrame.h"
#include "platform/gfx/QtPicture.h"

// Returns a null handle for number 0 or when there are no resources. Handles taken here go back
// through GiveBackNumberedPicture, which ignores null ones.
k52::platform::PictureHandle TakeNumberedPicture(std::uint32_t number)
{
    const CBaseRessources* ressources = GetBaseRessources();
    return ressources && number != 0 ? CRessourcePictures(*ressources).LoadBitmapHandleById(number)
                                     : k52::platform::PictureHandle();
}

void GiveBackNumberedPicture(const k52::platform::PictureHandle& picture)
{
    if (const CBaseRessources* ressources = GetBaseRessources(); ressources && picture)
        ressources->DeleteBitmap(picture);
}

namespace {

QImage ImageOf(const k52::platform::PictureHandle& picture)
{
    const QImage* image = k52::platform::GetQtImage(picture);
    return image ? *image : QImage();
}

}  // namespace

CIhmQu2Button::CIhmQu2Button(QWidget* parent) : QAbstractButton(parent)
{
    // Without tracking, moves arrive only while a mouse button is down, and the hover would not
    // follow the pointer.
    setMouseTracking(true);
}

CIhmQu2Button::~CIhmQu2Button()
{
    Release();
    GiveBackPictures();
    GiveBackNumberedPicture(m_alt);
}

// Only m_lookup holds handles to give back. Images shared between states, or built from text, have
// no entry of their own there.
void CIhmQu2Button::GiveBackPictures()
{
    for (auto& picture : m_lookup) {
        GiveBackNumberedPicture(picture);
        picture = {};
    }
    m_images = {};
}

void CIhmQu2Button::Release()
{
    if (m_captured)
        releaseMouse();
    m_captured = false;
}

bool CIhmQu2Button::Attach(QWidget* parent, int x, int y, int childId)
{
    if (!parent)
        return false;
    setParent(parent);
    m_childId = childId;
    // The size stays zero until ApplyShape knows the picture.
    setGeometry(x, y, 0, 0);
    // Changing the parent hides a widget in Qt, so it has to be shown again.
    show();
    return true;
}

void CIhmQu2Button::ApplyShape()
{
    QRect rect;
    m_region = BuildRegion(&rect);
    // Qt treats an empty region as no mask at all, so a single pixel stands in. m_region itself
    // stays empty, and HitTest then accepts no point.
    setMask(m_region.isEmpty() ? QRegion(0, 0, 1, 1) : m_region);
    resize(rect.size());
}

int CIhmQu2Button::CreateWithBitmaps(QWidget* parent, int x, int y, COLORREF transparent, int childId,
                                     std::uint32_t normal, std::uint32_t pressed, std::uint32_t hover,
                                     std::uint32_t disabled)
{
    if (normal == 0 || !parent)
        return 0;
    GiveBackPictures();
    m_transparent = transparent;
    // The order must match the Picture values, because ShownPicture's result indexes the same
    // arrays. The normal picture comes first since the other states fall back on it.
    const std::array<std::uint32_t, 4> numbers{normal, pressed, hover, disabled};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0 && numbers[i] == 0) {
            m_images[i] = m_images[kNormal];  // shared, given back once
            continue;
        }
        m_lookup[i] = TakeNumberedPicture(numbers[i]);
        m_images[i] = ImageOf(m_lookup[i]);
    }
    if (m_altNumber != 0)
        m_alt = TakeNumberedPicture(m_altNumber);
    // Checked before Attach, so a failed load leaves the button with its old parent and place.
    if (m_images[kNormal].isNull()) {
        GiveBackPictures();
        return 0;
    }
    Attach(parent, x, y, childId);
    ApplyShape();
    // The frame gives the command's tooltip.
    setProperty(CIhmMainFrame::kToolIdProperty, childId);
    return 1;
}

int CIhmQu2Button::CreateWithText(QWidget* parent, int x, int y, COLORREF transparent, int childId,
                                  const QString& caption, COLORREF textColour)
{
    if (!Attach(parent, x, y, childId))
        return 0;
    m_caption = caption;
    m_textColours.fill(textColour);
    m_transparent = transparent;
    GiveBackPictures();
    // Every state looks the same: one picture, shared.
    m_images.fill(BuildTextBitmap(caption, textColour, transparent, kLeftCap, kMiddle, kRightCap, nullptr));
    ApplyShape();
    return 1;
}

// The set holds three picture numbers per state, left, middle and right: state 2 uses entries 6, 7
// and 8. The call does nothing without a parent, or when set and caption are unchanged.
void CIhmQu2Button::SetTextAndColors(const PictureSet& set, const QString& caption)
{
    if ((m_hasSet && set == m_set && caption == m_caption) || !parentWidget())
        return;
    m_set = set;
    m_hasSet = true;
    m_caption = caption;
    GiveBackPictures();
    const auto sameLook = [&](std::size_t a, std::size_t b) {
        return m_textColours[a] == m_textColours[b] && set[3 * a] == set[3 * b] && set[3 * a + 1] == set[3 * b + 1] &&
               set[3 * a + 2] == set[3 * b + 2];
    };
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        // A state that looks like an earlier one shares its picture.
        std::size_t earlier = 0;
        // Stops at the first equal state, or at i itself when there is none and a new picture must
        // be built.
        while (earlier < i && !sameLook(earlier, i))
            ++earlier;
        m_images[i] = earlier < i ? m_images[earlier]
                                  : BuildTextBitmap(caption, m_textColours[i], m_transparent, set[3 * i],
                                                    set[3 * i + 1], set[3 * i + 2], nullptr);
    }
    ApplyShape();
    // The caption may have changed the button's width, so its neighbours have to move.
    if (m_bar)
        m_bar->RecalcLayout();
}

// Lays the caption over the middle piece between the two caps. With caps 10 wide and text 40 wide,
// W is 40 + 5 + 5 + 10 + 10 = 70: the middle is drawn at columns 10 to 59 and the right cap at 60.
// An empty caption gives width 0 and so a null image.
QImage CIhmQu2Button::BuildTextBitmap(const QString& caption, COLORREF textColour, COLORREF background,
                                      std::uint32_t left, std::uint32_t middle, std::uint32_t right,
                                      const QFont* font) const
{
    const std::array<k52::platform::PictureHandle, 3> pieces{TakeNumberedPicture(left), TakeNumberedPicture(middle),
                                                             TakeNumberedPicture(right)};
    const auto giveBack = [&pieces] {
        for (const auto& piece : pieces)
            GiveBackNumberedPicture(piece);
    };
    // All three pieces are needed; those that did load are given back before leaving.
    if (pieces[0].IsNull() || pieces[1].IsNull() || pieces[2].IsNull()) {
        giveBack();
        return {};
    }
    const QImage leftCap = ImageOf(pieces[0]), middlePiece = ImageOf(pieces[1]), rightCap = ImageOf(pieces[2]);
    const bool empty = caption.isEmpty();
    const int wL = empty ? 0 : leftCap.width();
    const int wM = empty ? 0 : middlePiece.width();
    const int wR = empty ? 0 : rightCap.width();
    const int margin = empty ? 0 : 5;
    const QFont face = font ? *font : CIhmQu2ToolBar::SharedFontOrDefault();
    const QSize text = empty ? QSize(0, 0) : QFontMetrics(face).size(Qt::TextSingleLine, caption);
    const int tw = text.width();
    const int H = std::max({text.height(), leftCap.height(), rightCap.height(), middlePiece.height()});
    const int W = empty ? tw : tw + margin + margin + wL + wR;

    QImage image;
    if (W > 0 && H > 0 && W <= static_cast<int>(kMaxDibSide)) {
        image = QImage(W, H, QImage::Format_RGB32);
        // The callers pass the transparent colour, so pixels that no piece covers fall outside the
        // region BuildRegion makes.
        image.fill(ToQRgb(background));
        QPainter painter(&image);
        painter.drawImage(0, 0, leftCap);
        if (wM > 0)
            for (int x = wL; x <= wL + tw + 9; ++x)
                painter.drawImage(x, 0, middlePiece);
        painter.drawImage(wL + tw + 10, 0, rightCap);
        painter.setFont(face);
        painter.setPen(QColor(ToQRgb(textColour)));
        painter.drawText(QRect(QPoint(wL + 7, 0), QPoint(wL + 5 + tw - 1, H + 2 - 1)),
                         Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, caption);
    }
    giveBack();
    return image;
}

// The normal picture alone shapes the button, whatever state is shown. A null picture gives an
// empty region and a zero-sized rectangle.
QRegion CIhmQu2Button::BuildRegion(QRect* rect) const
{
    const QImage& normal = m_images[kNormal];
    if (rect)
        *rect = QRect(0, 0, normal.width(), normal.height());
    if (normal.isNull())
        return {};
    // The bitmap's set pixels make the region: all but the transparent colour.
    const QImage mask = normal.createMaskFromColor(ToQRgb(m_transparent), Qt::MaskInColor);
    return QRegion(QBitmap::fromImage(mask));
}

// The bounding box is tested first; the exact shape counts only when m_shapeHitTest is set.
int CIhmQu2Button::HitTest(int x, int y) const
{
    if (!m_region.boundingRect().contains(x, y))
        return 0;
    return !m_shapeHitTest || m_region.contains(QPoint(x, y)) ? 1 : 0;
}

// QAbstractButton asks this to decide whether a press or release counts, so clicks follow the same
// shape as the hover.
bool CIhmQu2Button::hitButton(const QPoint& pos) const
{
    return HitTest(pos.x(), pos.y()) != 0;
}

void CIhmQu2Button::SetCheck(int checked)
{
    // Only the lowest bit counts: 1 and 3 check the button, 0 and 2 do not.
    m_checked = (checked & 1) != 0;
    repaint();
}

// Disabled wins over everything, and pressed or checked wins over hover.
CIhmQu2Button::Picture CIhmQu2Button::ShownPicture() const
{
    if (!isEnabled())
        return kDisabled;
    if (isDown() || m_checked)
        return kPressed;
    return m_hover ? kHover : kNormal;
}

void CIhmQu2Button::paintEvent(QPaintEvent*)
{
    const QImage& shown = m_images[ShownPicture()];
    const QImage& image = shown.isNull() ? m_images[kNormal] : shown;
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setClipRegion(m_region);
    painter.drawImage(QPoint(0, 0), image, QRect(QPoint(0, 0), size()));
}

void CIhmQu2Button::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = true;
        if (!m_captured) {
            // The grab brings the release here even when the pointer has left the button;
            // m_captured prevents a second grab.
            grabMouse();
            m_captured = true;
        }
    }
    QAbstractButton::mousePressEvent(event);
}

void CIhmQu2Button::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void CIhmQu2Button::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_leftPressed) {
        if (!HitTest(point.x(), point.y())) {
            // Out of the shape: the released look, without a click to come.
            setDown(false);
            m_captured = false;
            return;
        }
        // Back inside the shape, the base class can press the button again.
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    UpdateHover(point);
    QAbstractButton::mouseMoveEvent(event);
}

void CIhmQu2Button::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    m_leftPressed = false;
    // The grab ends before the click runs its command: a window that the
    // command opens (a modal dialog) must get the pointer, not this button.
    releaseMouse();
    m_captured = false;
    // The click may destroy the button, so no member is touched afterwards unless this pointer
    // still holds.
    QPointer<CIhmQu2Button> alive(this);
    const QPoint pointerBefore = QCursor::pos();
    QAbstractButton::mouseReleaseEvent(event);
    if (!alive)
        return;
    // The command may have run a dialog, and the pointer have left while the
    // person answered it: the hover follows the pointer then.
    const QPoint pointerAfter = QCursor::pos();
    UpdateHover(pointerAfter == pointerBefore ? event->position().toPoint() : mapFromGlobal(pointerAfter));
}

// The hover follows the pointer's moves over the button and its leaving,
// without holding the mouse: a pointer that jumps from the button to another
// control (a pen, a touch screen, a remote desktop) gives its next press to
// that control.
void CIhmQu2Button::UpdateHover(const QPoint& point)
{
    if (HitTest(point.x(), point.y())) {
        // Repaints only when the hover begins, but asks for the prompt at every move inside.
        if (!m_hover) {
            m_hover = true;
            repaint();
        }
        if (m_bar)
            m_bar->ShowPrompt(m_childId);
        return;
    }
    EndHover();
}

void CIhmQu2Button::EndHover()
{
    m_hover = false;
    repaint();
    if (m_bar)
        m_bar->RestartStatusTimer();
}

void CIhmQu2Button::leaveEvent(QEvent* event)
{
    // During a press the hover is left alone; the release works it out again from the pointer's
    // place.
    if (m_hover && !m_leftPressed)
        EndHover();
    QAbstractButton::leaveEvent(event);
}

void CIhmQu2Button::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // A disabled widget gets no mouse events, so the release that would end the grab may never
        // arrive.
        Release();
        m_hover = false;
    }
    QAbstractButton::changeEvent(event);
}
