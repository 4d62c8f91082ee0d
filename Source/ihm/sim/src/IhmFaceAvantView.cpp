/*
 * Draws a controller's front face and turns clicks and typed keys into key records for it. A
 * screen image enters through SetDisplayContents, which decodes its cells; BuildDisplay then
 * compares text and icons with those shown and asks for repaints, and the paint handler draws the
 * picture, the text and the icons in that order. Mouse and keyboard hold separate key bits, which
 * SendKeys joins into one record for the document's session monitor. While m_updating is set,
 * paints show the face alone. The refresh timer, switched through SetRefreshTimer, has the
 * document renew the panel.
 */
#include "sim/IhmFaceAvantView.h"

#include <algorithm>
#include <cstring>

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "display/DisplayCodes.h"
#include "doc/DocTargetHosts.h"
#include "doc/IhmProjetDoc.h"
#include "gfx/GfxBitmap.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxPictures.h"
#include "gfx/GfxShapes.h"
#include "gfx/IhmZoomMapping.h"
#include "dnd/IhmTransfer.h"
#include "platform/gfx/QtDrawSurface.h"

namespace {

// Byte offsets in the screen image: 4 rows of 18 two-byte cells take bytes 0 to 143, so the status
// part starts at 144.
constexpr int kStatusOffset = 145;
constexpr int kIconMaskOffset = 148;
constexpr int kStatusFirst = 144;
// A first cell at or above this value marks an image that holds no screen; SetDisplayContents
// refuses it.
constexpr std::uint16_t kNoScreen = 0xFF00;
constexpr std::uint16_t kIndexMask = 0x3FF;
constexpr int kKeyTop = 183;
constexpr int kKeyWidth = 45;
constexpr int kKeyHeight = 26;

// One key's bit in the key record and the left edge of its square; top, width and height are
// common to all the keys.
struct KeyPlace {
    std::uint8_t bit;
    int left;
};
// Left to right as the panel's picture shows them.
constexpr KeyPlace kKeys[] = {
    {CIhmFaceAvantView::kKeyA, 19},     {CIhmFaceAvantView::kKeyB, 72},   {CIhmFaceAvantView::kKeyMinus, 125},
    {CIhmFaceAvantView::kKeyPlus, 179}, {CIhmFaceAvantView::kKeyEsc, 232}, {CIhmFaceAvantView::kKeyOk, 286},
};

// The face as its icon bar sees it: one pixel a unit, nothing scrolled;
// an icon that changes repaints its own rectangle.
class FaceIconView : public IGfxDiagramView {
public:
    // The face owns this object through m_iconView, so the plain reference lasts as long as it is
    // needed.
    explicit FaceIconView(CIhmFaceAvantView& face) : m_face(face) {}
    std::uint32_t GetViewKind() const override { return kFrontFaceViewKind; }
    const CIhmZoomMapping& GetZoomMapping() const override { return m_face.GetZoomMapping(); }
    void InvalidateDocRect(const BaseRect& rect, bool) override
    {
        const BaseRect client = m_face.DocToClientRect(rect, 1);
        // A BaseRect's right and bottom lie outside it, while QRect's two-point form includes its
        // second corner: left 10 and right 20 must become 10 to 19.
        m_face.Viewport()->update(QRect(QPoint(client.left, client.top), QPoint(client.right - 1, client.bottom - 1)));
    }
    bool HasLiveWindow() const override { return true; }
    bool HasCompletedInitialUpdate() const override { return true; }
    bool IsDrawEnabled() const override { return true; }
    CIhmGrille* GetGrille() override { return nullptr; }
    CIhmProjetDoc* GetProjetDoc() override { return nullptr; }
    k52::platform::SurfaceFont GetTextFont() const override { return {u"Arial", 80, k52::platform::kFontWeightNormal}; }

private:
    CIhmFaceAvantView& m_face;
};

std::uint16_t Cell(const std::uint8_t* image, int index)
{
    // Cells are stored low byte first: bytes 0x41, 0x01 give 0x0141. The index counts cells, not
    // bytes.
    return static_cast<std::uint16_t>(image[2 * index] | image[2 * index + 1] << 8);
}

// The display's dot-matrix font keeps its size in pixels whatever the
// screen's resolution: 24960 / dpi tenths of a point, so that a character's
// advance is the 13 pixels of a display cell. When its file is missing, the
// stand-in, a wider font, is drawn as small as the display holds 4 rows of 18.
void SetDisplayFont(CGfxNote& display, int dpi)
{
    const QString family = QString::fromUtf16(display::kDisplayFontFamily);
    // At 96 dpi the size is 260 tenths of a point, at 120 dpi 208; both come to about 34.7 pixels.
    // A dpi of zero or less takes the other branch, where the max keeps the division valid.
    if (QFontDatabase::hasFamily(family) && dpi > 0)
        display.SetFont(family, 24960 / dpi);
    else
        display.SetFont(QStringLiteral("Liberation Mono"), 150 * 96 / std::max(dpi, 1));
}

}  // namespace

CIhmFaceAvantView::CIhmFaceAvantView(QWidget* parent) : CIhmZoomView(parent), m_windowId(AllocateTransferWindowId())
{
    setObjectName(QStringLiteral("FFV"));
    // The view itself takes the clicks, its keys' squares in view pixels.
    Viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without tracking, moves come only while a button is down, and the pointing hand would not
    // appear on hovering over a key.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &CIhmFaceAvantView::OnRefreshTick);
    m_chars.fill(u' ');
    m_iconView = std::make_unique<FaceIconView>(*this);
    m_iconBar.Create(kFrontFaceIconButtons.data(), static_cast<int>(kFrontFaceIconButtons.size()),
                     kFrontFaceIconBackground, true);
    m_iconBar.MoveTo(kFrontFaceIconBarOrigin);
    BuildFace();
    // Must follow BuildFace: the size is that of the loaded picture. Page and scroll extents are
    // equal, so there is nothing to scroll.
    setFixedSize(GetFaceSize());
    SetScrollSizes(GetFaceSize(), GetFaceSize());
}

// The panel's picture, the display's text object over its window and the
// keys' invisible squares over the keys it shows.
void CIhmFaceAvantView::BuildFace()
{
    // Drawn whole at its own size (the plain case's without it): its dark
    // parts are no transparent holes.
    QSize size = gfxpicture::GetResourceBitmapSize(kFacePicture);
    if (size.isEmpty())
        size = {kFaceWidth, kFaceHeight};
    m_background.reset(CreateGfxBitmapRes({0, 0}, {size.width(), size.height()}, kFacePicture, false, 1));
    const QRect area = DisplayRect();
    m_display.reset(CreateGfxNote({area.left(), area.top()}, {area.width(), area.height()}, QString(), false, true));
    m_display->SetAutoSize(0);
    m_display->SetTextColour(0x000000);
    // A square's index is also its key's index in kKeys; KeyAt relies on this to turn a hit square
    // back into a bit.
    for (std::size_t place = 0; place < m_keySquares.size(); ++place) {
        const QRect key = KeyRect(kKeys[place].bit);
        m_keySquares[place].reset(
            CreateGfxCarre({key.left(), key.top()}, {key.width(), key.height()}, true, false, 1, 0x000000, 0xFFFFFF, 0));
    }
}

CIhmFaceAvantView::~CIhmFaceAvantView() = default;

QSize CIhmFaceAvantView::GetFaceSize() const
{
    // Starts from the constants so that a size comes out even before the picture object exists.
    BaseRect rect{0, 0, kFaceWidth, kFaceHeight};
    if (m_background)
        m_background->GetRect(rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

void CIhmFaceAvantView::SetIconMask(std::uint32_t mask)
{
    // The old mask is kept because the icon bar works out from old and new which buttons to
    // repaint, through FaceIconView::InvalidateDocRect.
    const std::uint32_t previous = m_iconMask;
    m_iconMask = mask;
    m_iconBar.SetButtonStates(mask);
    m_iconBar.InvalidateChangedButtons(m_iconView.get(), previous, mask);
}

QRect CIhmFaceAvantView::KeyRect(std::uint8_t key)
{
    // Key A gives x 19 to 63 and y 183 to 208; key B starts at 72, so 8 pixels between them belong
    // to no key. An unknown bit gives an empty rectangle.
    for (const KeyPlace& place : kKeys)
        if (place.bit == key)
            return {place.left, kKeyTop, kKeyWidth, kKeyHeight};
    return {};
}

void CIhmFaceAvantView::SetDisplayContents(const std::uint8_t* image, std::size_t size)
{
    // Set before the checks: after a refused image the old contents stay in the buffers, but
    // paints leave out display and icons until a valid image or ClearDisplay resets the flag.
    m_updating = true;
    if (!image || size < kScreenBytes || Cell(image, 0) >= kNoScreen)
        return;
    std::memcpy(m_buffer.data(), image, kScreenBytes);
    for (int i = 0; i < kCells; ++i) {
        // Only the low ten bits select the character: 0x0441 is looked up as 0x041. A code without
        // a character becomes a blank, so that the columns after it keep their places.
        const char16_t character = display::DisplayCodeToChar(Cell(image, i) & kIndexMask, false);
        m_chars[static_cast<std::size_t>(i)] = character == display::kNoDisplayChar ? u' ' : character;
    }
    // Reset before BuildDisplay, so that the repaints it asks for include the display again.
    m_updating = false;
    BuildDisplay();
}

void CIhmFaceAvantView::BuildDisplay()
{
    QString text;
    for (int row = 0; row < kRows; ++row) {
        if (row > 0)
            text += QStringLiteral(" \n");
        text += QString::fromUtf16(m_chars.data() + row * kColumns, kColumns);
    }
    // A paint while an image was being taken left the display and icons out.
    const bool wholeDisplay = m_drawnWithoutDisplay;
    // The flag is cleared here, but its old value is still needed twice below, for the text and
    // for the icon bar.
    m_drawnWithoutDisplay = false;
    if (text != m_text || wholeDisplay) {
        m_text = text;
        Viewport()->update(DisplayRect());
    }
    std::uint32_t mask = 0;
    // Copied rather than read through a cast pointer, since the buffer's bytes carry no alignment
    // promise for a 32-bit value.
    std::memcpy(&mask, m_buffer.data() + kIconMaskOffset, sizeof mask);
    // The status byte also lights icons 1 to 3 and 4 to 6; only the icons
    // that change are drawn again, all of them after a clearing.
    SetIconMask(static_cast<std::uint32_t>(m_buffer[kStatusOffset]) * 18u | mask);
    if (m_repaintNeeded || wholeDisplay) {
        const BaseRect bar = m_iconBar.Rect();
        Viewport()->update(QRect(QPoint(bar.left, bar.top), QPoint(bar.right - 1, bar.bottom - 1)));
        m_repaintNeeded = false;
    }
}

void CIhmFaceAvantView::ClearDisplay()
{
    // The repaint at the end happens at once, inside this call, so the flag must already be down
    // for the blank display to be drawn.
    m_updating = false;
    m_chars.fill(u' ');
    std::memset(m_buffer.data() + kStatusFirst, 0, kScreenBytes - kStatusFirst);
    // An empty text differs from whatever BuildDisplay composes, which has at least its blanks and
    // line feeds, so the next image repaints the display even if it equals the one before.
    m_text.clear();
    SetIconMask(0);
    m_repaintNeeded = true;
    Viewport()->repaint();
}

bool CIhmFaceAvantView::SetRefreshTimer(bool on)
{
    // Starting a running timer would begin its interval anew, so repeated calls with the same
    // value leave it alone.
    if (on && !m_timer.isActive())
        m_timer.start();
    else if (!on && m_timer.isActive())
        m_timer.stop();
    m_refreshing = on;
    return true;
}

void CIhmFaceAvantView::OnRefreshTick()
{
    CIhmProjetDoc* document = m_document ? m_document() : nullptr;
    IDocSessionMonitor* monitor = document ? GetSessionMonitor(*document) : nullptr;
    // Nothing is asked for until the session has received its first data.
    if (!monitor || !monitor->GetStatus().firstData)
        return;
    // A front-panel document must first confirm its link; when that fails this tick is dropped and
    // the next one tries again.
    if (document->IsFrontPanelDocument() && !document->UpdateLinkStatus(true))
        return;
    document->RefreshFrontPanel(true);
}

// --- keys --------------------------------------------------------------------------

std::uint8_t CIhmFaceAvantView::KeyAt(const QPoint& point) const
{
    for (std::size_t place = 0; place < m_keySquares.size(); ++place) {
        BaseRect square;
        m_keySquares[place]->GetRect(square);
        // Right and bottom edges are outside the square, in keeping with the BaseRect convention
        // used for repaints.
        if (point.x() >= square.left && point.x() < square.right && point.y() >= square.top && point.y() < square.bottom)
            return kKeys[place].bit;
    }
    return 0;
}

// No keys without a document, nor while the simulated controller has no
// power.
bool CIhmFaceAvantView::KeysAllowed(bool) const
{
    const CIhmProjetDoc* document = m_document ? m_document() : nullptr;
    if (!document)
        return false;
    // The paused state blocks keys in simulation mode alone; in other modes it is not looked at.
    return !(document->GetMode() == kDocModeSimulation && document->GetSimuState() == kDocSimuPaused);
}

void CIhmFaceAvantView::SendKeys()
{
    CIhmProjetDoc* document = m_document ? m_document() : nullptr;
    IDocSessionMonitor* monitor = document ? GetSessionMonitor(*document) : nullptr;
    if (!monitor || !monitor->GetStatus().firstData || monitor->KeyTransferFailed())
        return;
    const int mode = document->GetMode();
    if (mode != kDocModeDebug && mode != kDocModeSimulation && !document->IsFrontPanelDocument())
        return;
    // The record carries the keys now down, not a change: byte 0 joins both sources and the other
    // seven are zero. With Enter held, letting go of a clicked key sends OK alone.
    const std::uint8_t record[8] = {static_cast<std::uint8_t>(m_mouseKeys | m_keyboardKeys)};
    monitor->QueueButton(record);
}

void CIhmFaceAvantView::mousePressEvent(QMouseEvent* event)
{
    const std::uint8_t key = KeyAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        if (!KeysAllowed(false) || key == 0)
            return;
        // The grab brings the release here even when the pointer has left the view; otherwise the
        // key would stay down.
        grabMouse();
        m_mouseKeys = key;
        SendKeys();
    } else if (event->button() == Qt::RightButton) {
        if (!m_document || !m_document() || (key != kKeyEsc && key != kKeyOk))
            return;
        grabMouse();
        // The right button on either Esc or OK presses both together, a combination one left click
        // cannot make.
        m_mouseKeys = kKeyEsc | kKeyOk;
        SendKeys();
    }
    UpdateCursor(event->position().toPoint(), event->buttons());
}

void CIhmFaceAvantView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        releaseMouse();
        // A left click that pressed no key queues no record on release.
        if (m_mouseKeys != 0) {
            m_mouseKeys = 0;
            SendKeys();
        }
    } else if (event->button() == Qt::RightButton) {
        m_mouseKeys = 0;
        releaseMouse();
        SendKeys();
    }
    UpdateCursor(event->position().toPoint(), event->buttons());
}

void CIhmFaceAvantView::mouseMoveEvent(QMouseEvent* event)
{
    UpdateCursor(event->position().toPoint(), event->buttons());
}

void CIhmFaceAvantView::UpdateCursor(const QPoint& point, Qt::MouseButtons buttons)
{
    const CIhmProjetDoc* document = m_document ? m_document() : nullptr;
    // In edition mode, except for a front-panel document, the cursor is left as it is.
    if (!document
        || (document->GetMode() == kDocModeEdition && !document->IsFrontPanelDocument()))
        return;
    const std::uint8_t key = KeyAt(point);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (key != 0) {
        // The closed hand follows the press rules: left button on any key, right button on Esc or
        // OK only.
        const bool pressing = (buttons & Qt::LeftButton) || ((buttons & Qt::RightButton) && (key & (kKeyEsc | kKeyOk)));
        shape = pressing ? Qt::ClosedHandCursor : Qt::PointingHandCursor;
    }
    // Moves come in quickly; the cursor is set just when its shape changes.
    if (cursor().shape() != shape)
        setCursor(shape);
}

void CIhmFaceAvantView::HandleKey(int key, bool press, bool autoRepeat)
{
    // A held key repeats as release and press pairs: the key stays down,
    // so neither queues anything (else the queue fills faster than the
    // target takes keys).
    if (autoRepeat)
        return;
    // The bar's visibility is its frame's to check.
    if (isHidden() || !KeysAllowed(true))
        return;
    // Stays 0 for a key without a counterpart, which leaves m_keyboardKeys unchanged below;
    // SendKeys still runs with the same keys.
    std::uint8_t bit = 0;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        bit = kKeyOk;
        break;
    case Qt::Key_Escape:
    case Qt::Key_Shift:
        bit = kKeyEsc;
        break;
    case Qt::Key_Up:
        bit = kKeyPlus;
        break;
    case Qt::Key_Down:
        bit = kKeyMinus;
        break;
    case Qt::Key_A:
        bit = kKeyA;
        break;
    case Qt::Key_B:
        bit = kKeyB;
        break;
    default:
        break;
    }
    if (press)
        m_keyboardKeys |= bit;
    else
        m_keyboardKeys &= static_cast<std::uint8_t>(~bit);
    SendKeys();
}

void CIhmFaceAvantView::keyPressEvent(QKeyEvent* event)
{
    // Reached when the view has the focus; otherwise CIhmFaceAvantFrame passes keys to HandleKey,
    // and it holds back when the view has the focus, so one press is not handled twice.
    HandleKey(event->key(), true, event->isAutoRepeat());
}

void CIhmFaceAvantView::keyReleaseEvent(QKeyEvent* event)
{
    HandleKey(event->key(), false, event->isAutoRepeat());
}

// --- drawing -------------------------------------------------------------------------

IFctDocument* CIhmFaceAvantView::GetActiveDocument()
{
    // Once a document source is set its answer stands, even null; the drag-and-drop default serves
    // only without one.
    if (m_document)
        return m_document();
    return CIhmDragAndDrop::GetActiveDocument();
}

void CIhmFaceAvantView::OnPaintViewport(QPaintEvent&)
{
    QPainter painter(Viewport());
    DrawFace(painter);
    if (!m_updating) {
        DrawDisplay(painter);
        DrawIcons(painter);
    } else {
        // Tells the next BuildDisplay to repaint text and icon bar even if neither has changed.
        m_drawnWithoutDisplay = true;
    }
}

// The panel's picture, over the case's colour where it is missing; the
// keys' squares draw nothing.
void CIhmFaceAvantView::DrawFace(QPainter& painter)
{
    painter.fillRect(rect(), QColor(0xD8, 0xD8, 0xD0));
    k52::platform::QtDrawSurface surface(painter);
    m_background->Draw(surface, m_iconView.get());
    for (const auto& key : m_keySquares)
        key->Draw(surface, m_iconView.get());
}

void CIhmFaceAvantView::DrawDisplay(QPainter& painter) const
{
    // Text and font are set at each paint, so the drawing follows the latest m_text and the
    // screen's current resolution.
    m_display->SetText(m_text);
    SetDisplayFont(*m_display, logicalDpiX());
    k52::platform::QtDrawSurface surface(painter);
    m_display->Draw(surface, m_iconView.get());
}

// The status icons over the bar's white ground.
void CIhmFaceAvantView::DrawIcons(QPainter& painter)
{
    k52::platform::QtDrawSurface surface(painter);
    // Draws the button states SetIconMask last stored; the mask is not worked out again here.
    m_iconBar.Draw(surface, m_iconView.get());
}
