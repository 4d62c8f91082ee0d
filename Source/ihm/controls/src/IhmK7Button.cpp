/*
 * A push button that shows ready-made pictures for its states and reports mouse activity to its
 * surroundings as button messages. The Make methods do not draw all the states: they store a
 * recipe, and StatePicture runs it the first time a state is needed, then keeps the result.
 * Creation runs through Attach, then the Make step, then FinishCreation, which sizes and masks the
 * widget. The derived colour button reuses this path and swaps in a recipe that tints the picture.
 */
#include "controls/IhmK7Button.h"

#include <algorithm>

#include <QDragMoveEvent>
#include <QMouseEvent>
#include <QPainter>

#include "controls/ButtonMessages.h"
#include "platform/gfx/QtPicture.h"

namespace {

// The four passes: (enabled, style) of normal, pressed, hover and disabled.
constexpr std::array<std::pair<int, int>, 4> kPasses{{{1, 1}, {1, 0}, {1, 1}, {0, 1}}};

}  // namespace

CIhmK7Button::CIhmK7Button(QWidget* parent) : QAbstractButton(parent)
{
    // Tracking brings moves while no button is held, which the hover messages depend on.
    setMouseTracking(true);
    // Focus comes by the Tab key alone; a click does not take it from another widget.
    setFocusPolicy(Qt::TabFocus);
}

CIhmK7Button::~CIhmK7Button()
{
    ReleasePictures();
    if (m_extra)
        m_maker.DeleteBitmap(m_extra);
}

// Forgets the recipe as well as the pictures, so StatePicture returns empty handles until a new
// recipe is set.
void CIhmK7Button::ReleasePictures()
{
    for (auto& picture : m_pictures) {
        if (picture)
            m_maker.DeleteBitmap(picture);
        picture = {};
    }
    m_made = {};
    m_make = nullptr;
}

// Makes the normal picture at once so that a failing source shows in the result; the other states
// still wait for their first use.
bool CIhmK7Button::BuildStatePictures(PictureMaker make)
{
    BuildStatePicturesWhenShown(std::move(make));
    return !StatePicture(kNormal).IsNull();
}

// The old pictures go before the new recipe is stored. A hidden button stops there and makes its
// normal picture in showEvent or at first use.
void CIhmK7Button::BuildStatePicturesWhenShown(PictureMaker make)
{
    ReleasePictures();
    m_make = std::move(make);
    // A button on the screen shows its new pictures.
    update();
    if (isVisible())
        StatePicture(kNormal);
}

// Const for its callers, yet it fills the picture cache.
const k52::platform::PictureHandle& CIhmK7Button::StatePicture(Picture which) const
{
    const auto i = static_cast<std::size_t>(which);
    if (m_made[i] || !m_make)
        return m_pictures[i];
    // Marked before the attempt, so a picture that could not be made is not tried again at each
    // paint.
    m_made[i] = true;
    // A state drawn as an earlier one shares its pixels.
    const auto same = std::find(kPasses.begin(), kPasses.begin() + i, kPasses[i]);
    if (same != kPasses.begin() + i) {
        m_pictures[i] = m_maker.SharePicture(StatePicture(static_cast<Picture>(same - kPasses.begin())));
        return m_pictures[i];
    }
    m_maker.SetEnabled(kPasses[i].first);
    m_maker.SetStyle(kPasses[i].second);
    m_pictures[i] = m_make();
    // The one maker serves all the states, so it goes back to its normal setting before the next
    // use.
    m_maker.SetEnabled(1);
    m_maker.SetStyle(1);
    return m_pictures[i];
}

// Draws m_caption, not the argument, so callers set the member first. Since nothing may be drawn
// yet, true does not mean that a picture exists.
bool CIhmK7Button::MakeTextBitmaps(PictoRect rect, const QString&, std::uint32_t flags)
{
    // A caption's picture is all drawn (a gradient, a font's first use):
    // the buttons of bars hidden at start never pay for it.
    BuildStatePicturesWhenShown(
        [this, caption = m_caption, rect, flags] { return m_maker.MakeTextBitmap(caption, rect, 1, flags); });
    return true;
}

bool CIhmK7Button::MakeFileBitmaps(PictoRect rect, const QString& path, std::uint32_t flags)
{
    return BuildStatePictures(
        [this, path, rect, flags] { return m_maker.MakeBitmapFromFile(path, rect, 1, flags, kAlignCentre); });
}

bool CIhmK7Button::MakeResourceBitmaps(PictoRect rect, std::uint32_t resource, std::uint32_t)
{
    return BuildStatePictures(
        [this, resource, rect] { return m_maker.MakeBitmapFromResource(resource, rect, 0, kResourceFlags, kAlignCentre); });
}

// The recipe keeps its own copy of the handle, which it uses again for states first shown much
// later.
bool CIhmK7Button::MakeHandleBitmaps(PictoRect rect, const k52::platform::PictureHandle& picture,
                                     std::uint32_t flags)
{
    return BuildStatePictures(
        [this, picture, rect, flags] { return m_maker.MakeBitmapFromHandle(picture, rect, 1, flags, kAlignCentre); });
}

// Setting a parent hides a widget in Qt, so it has to be shown afterwards. It is zero-sized until
// FinishCreation knows the real size.
bool CIhmK7Button::Attach(QWidget* parent, int childId)
{
    if (!parent)
        return false;
    setParent(parent);
    m_childId = childId;
    resize(0, 0);
    show();
    return true;
}

// With sizeFromRect the size comes from the rectangle and no picture is needed, which keeps a text
// button's drawing deferred. Otherwise the normal picture is made, if it was not already, and
// measured.
void CIhmK7Button::FinishCreation(PictoRect rect, bool sizeFromRect, const QString& tooltip)
{
    QSize size(rect.Width(), rect.Height());
    if (!sizeFromRect) {
        PictoRect own{};
        m_maker.GetBitmapRect(StatePicture(kNormal), &own);
        size = QSize(own.Width(), own.Height());
    }
    const PictoRect region{0, 0, size.width(), size.height()};
    UpdateRegion(&region);
    m_fullSize = size;
    resize(size);
    if (!tooltip.isEmpty())
        setToolTip(tooltip);
}

bool CIhmK7Button::CreateWithText(QWidget* parent, PictoRect rect, int childId, const QString& caption,
                                  const QString& tooltip, std::uint32_t flags)
{
    if (!Attach(parent, childId))
        return false;
    // Set before MakeTextBitmaps, which copies it into the recipe.
    m_caption = caption;
    // The caption is drawn, not held as text: it is the button's name for
    // whoever reads the screen by its widgets.
    setAccessibleName(caption);
    MakeTextBitmaps(rect, caption, flags);
    FinishCreation(rect, true, tooltip);
    return true;
}

// When the picture cannot be made, the button remains a zero-sized child of the parent and false
// is returned.
bool CIhmK7Button::CreateWithFile(QWidget* parent, PictoRect rect, int childId, const QString& path,
                                  const QString& tooltip, std::uint32_t flags)
{
    if (!Attach(parent, childId) || !MakeFileBitmaps(rect, path, flags))
        return false;
    FinishCreation(rect, false, tooltip);
    return true;
}

bool CIhmK7Button::CreateWithResource(QWidget* parent, PictoRect rect, int childId, std::uint32_t resource,
                                      const QString& tooltip, std::uint32_t flags)
{
    if (!Attach(parent, childId) || !MakeResourceBitmaps(rect, resource, flags))
        return false;
    FinishCreation(rect, false, tooltip);
    return true;
}

bool CIhmK7Button::CreateWithBitmap(QWidget* parent, PictoRect rect, int childId,
                                    const k52::platform::PictureHandle& picture, const QString& tooltip,
                                    std::uint32_t flags)
{
    if (!Attach(parent, childId) || !MakeHandleBitmaps(rect, picture, flags))
        return false;
    FinishCreation(rect, false, tooltip);
    return true;
}

// Without a usable rectangle the mask takes the normal picture's size, or 5 by 5 if there is no
// picture. The rectangle's own size is what m_visibleSize records, even when it was not usable for
// the mask.
void CIhmK7Button::UpdateRegion(const PictoRect* rect)
{
    QSize size = rect ? QSize(rect->Width(), rect->Height()) : QSize();
    if (size.width() <= 0 || size.height() <= 0) {
        const auto& normal = StatePicture(kNormal);
        size = normal ? QSize(normal.Width(), normal.Height()) : QSize(5, 5);
    }
    m_visibleSize = rect ? QSize(rect->Width(), rect->Height()) : QSize();
    setMask(QRegion(0, 0, size.width(), size.height()));
    update();
}

void CIhmK7Button::SetCaptionAndTooltip(PictoRect rect, int, const QString& caption, const QString& tooltip,
                                        std::uint32_t flags)
{
    m_caption = caption;
    setAccessibleName(caption);
    MakeTextBitmaps(rect, caption, flags);
    UpdateRegion(&rect);
    m_fullSize = QSize(rect.Width(), rect.Height());
    resize(m_fullSize);
    if (!tooltip.isEmpty())
        setToolTip(tooltip);
}

// Changes the mask alone; the widget and m_fullSize keep their size. A zero in either direction is
// ignored.
void CIhmK7Button::SetVisibleSize(int width, int height)
{
    if (width == 0 || height == 0)
        return;
    m_visibleSize = QSize(std::min(width, m_fullSize.width()), std::max(height, m_fullSize.height()));
    setMask(QRegion(0, 0, m_visibleSize.width(), m_visibleSize.height()));
    update();
}

void CIhmK7Button::SetTooltipText(const QString& text)
{
    setToolTip(text);
}

// Zero keeps the present image. A replaced one is deleted first, because its handle is
// overwritten.
void CIhmK7Button::SetExtraImage(std::uint32_t resource)
{
    if (resource == 0)
        return;
    if (m_extra)
        m_maker.DeleteBitmap(m_extra);
    m_extra = m_maker.MakeBitmapFromResource(resource, {}, 0, kResourceFlags, kAlignCentre);
}

void CIhmK7Button::SetCheck(int checked)
{
    // Only the lowest bit counts: 1 and 3 check the button, 0 and 2 clear it.
    m_checked = (checked & 1) != 0;
    repaint();
}

// Disabled comes before pressed, so a checked button that is disabled shows as disabled. Hover is
// never chosen here; it is reported by message.
CIhmK7Button::Picture CIhmK7Button::ShownPicture() const
{
    if (!isEnabled())
        return kDisabled;
    if (isDown() || m_checked)
        return kPressed;
    return kNormal;
}

void CIhmK7Button::showEvent(QShowEvent* event)
{
    // Made as the button comes into sight, before its first painting.
    StatePicture(kNormal);
    QAbstractButton::showEvent(event);
}

void CIhmK7Button::paintEvent(QPaintEvent*)
{
    const QImage* image = k52::platform::GetQtImage(StatePicture(ShownPicture()));
    if (!image)
        return;
    QPainter painter(this);
    // Drawn at its own scale from the top left corner; whatever exceeds the widget is cut off, not
    // shrunk.
    painter.drawImage(QPoint(0, 0), *image, QRect(QPoint(0, 0), size()));
}

void CIhmK7Button::TrackHover(const QPoint& point)
{
    m_tracking = true;
    SendButtonMessage(this, kMsgButtonHover, m_childId, PackPoint(point));
}

void CIhmK7Button::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    switch (event->button()) {
    case Qt::LeftButton:
        if (m_dragMode) {
            // A drag starts: the button stays up.
            m_dragPress = true;
            SendButtonMessage(this, kMsgButtonDragStart, m_childId, 1);
            // Returning before the base handler keeps isDown() false, so the normal picture stays
            // and no click follows on release.
            return;
        }
        QAbstractButton::mousePressEvent(event);
        PostButtonMessage(this, kMsgButtonLeftDown, m_childId, PackPoint(point));
        break;
    case Qt::RightButton:
        QAbstractButton::mousePressEvent(event);
        PostButtonMessage(this, kMsgButtonRightDown, m_childId, PackPoint(point));
        break;
    default:
        QAbstractButton::mousePressEvent(event);
    }
}

void CIhmK7Button::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    QAbstractButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        // Ends the drag press, so that moves are passed on again. The hover message goes out
        // before the button-up message.
        m_dragPress = false;
        TrackHover(point);
        PostButtonMessage(this, kMsgButtonLeftUp, m_childId, PackPoint(point));
    } else if (event->button() == Qt::RightButton) {
        PostButtonMessage(this, kMsgButtonRightUp, m_childId, PackPoint(point));
    }
}

// A left double click therefore gives the messages of a press, then the double one; a listener has
// to expect both.
void CIhmK7Button::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // A second press, as the first one.
        mousePressEvent(event);
        PostButtonMessage(this, kMsgButtonLeftDouble, m_childId, PackPoint(point));
    } else if (event->button() == Qt::RightButton) {
        PostButtonMessage(this, kMsgButtonRightDouble, m_childId, PackPoint(point));
    }
}

// Hover is reported only while the left button is up. With it held, the base class follows the
// move, except in a drag press, which it never saw begin.
void CIhmK7Button::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        TrackHover(event->position().toPoint());
        QAbstractButton::mouseMoveEvent(event);
    } else if (!m_dragPress) {
        QAbstractButton::mouseMoveEvent(event);
    }
}

void CIhmK7Button::leaveEvent(QEvent* event)
{
    m_tracking = false;
    // A zero position tells the listener that the pointer has left.
    SendButtonMessage(this, kMsgButtonHover, m_childId, 0);
    QAbstractButton::leaveEvent(event);
}

void CIhmK7Button::dragEnterEvent(QDragEnterEvent* event)
{
    // Taken so that the moves come, but nothing is ever dropped here.
    m_dragPress = true;
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void CIhmK7Button::dragMoveEvent(QDragMoveEvent* event)
{
    // The flag set on entering lets one hover message through; later moves of the same drag find
    // it cleared and stay silent.
    if (m_dragPress) {
        m_dragPress = false;
        TrackHover(event->position().toPoint());
    }
    event->ignore();
}

void CIhmK7Button::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dragPress = false;
}

void CIhmK7Button::dropEvent(QDropEvent* event)
{
    event->ignore();
}

// The base call sizes the button from the untinted picture. The rectangle, flags and path are then
// kept, because each later colour change needs them to build the pictures again.
bool CIhmK7ColorButton::CreateWithFile(QWidget* parent, PictoRect rect, int childId, const QString& path,
                                       const QString& tooltip, std::uint32_t flags)
{
    const bool created = CIhmK7Button::CreateWithFile(parent, rect, childId, path, tooltip, flags);
    m_swatchRect = rect;
    m_swatchFlags = flags;
    m_path = path;
    MakeColorBitmaps();
    return created;
}

// The recipe copies the colour and the rest by value, so a state made later still matches the
// others; a new colour takes effect only through a new recipe.
bool CIhmK7ColorButton::MakeColorBitmaps()
{
    const bool built = BuildStatePictures(
        [this, colour = m_colour, path = m_path, rect = m_swatchRect, flags = m_swatchFlags] {
            return Maker().MakeTintedBitmapFromFile(colour, path, rect, 1, flags, kAlignCentre);
        });
    repaint();
    return built;
}

void CIhmK7ColorButton::SetColor(COLORREF colour)
{
    // Pure black is replaced by (1, 1, 1), so a colour of 0 never reaches the tinting from here.
    m_colour = colour == 0 ? k52::platform::SurfaceRgb(1, 1, 1) : colour;
    MakeColorBitmaps();
}
