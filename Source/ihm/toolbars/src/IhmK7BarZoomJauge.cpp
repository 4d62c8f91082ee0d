/*
 * Paints a strip with two zoom pictures around a percentage and a gauge with its own percentage,
 * and holds two link buttons that share one place. RecalcLayout works out the rectangles that
 * paintEvent draws into and Click tests, so a change of what is shown goes through it, while a new
 * value repaints just its own area. Create must have run before a layout is made. LoadZoomBitmaps
 * does not lay out again, so the pictures should be loaded before the layout that places them.
 */
#include "toolbars/IhmK7BarZoomJauge.h"

#include "controls/BarSupport.h"
#include "controls/IhmK7Button.h"
#include "platform/gfx/QtPicture.h"
#include "platform/ui/Commands.h"
#include "toolbars/ToolbarPictures.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGradientBottomColourAlt = 3;
constexpr std::uint32_t kTextColour = 0xDFDFDE;
constexpr std::uint32_t kZoomInPicture = 42162;
constexpr std::uint32_t kZoomOutPicture = 42163;
constexpr std::uint32_t kEthernetPicture = 42218;
constexpr std::uint32_t kUsbPicture = 42219;
constexpr int kStartX = 100;
constexpr int kRowHeight = 33;
constexpr int kGaugeRoom = 280;
constexpr int kGaugeFromRight = 281;
constexpr int kGaugeBarHeight = 10;
constexpr int kSessionOpen = 2;

// A picture without a path comes back as a null image, which the painting and the clicks skip.
QImage LoadPicture(std::uint32_t text)
{
    const QString path = ToolbarPicturePath(text);
    return path.isEmpty() ? QImage() : k52::platform::ReadPictureFile(path);
}

}  // namespace

CIhmK7BarZoomJauge::CIhmK7BarZoomJauge() : m_background(SchemeColour(kGradientBottomColourAlt)) {}

CIhmK7BarZoomJauge::~CIhmK7BarZoomJauge() = default;

bool CIhmK7BarZoomJauge::LoadZoomBitmaps()
{
    m_zoomIn = LoadPicture(kZoomInPicture);
    m_zoomOut = LoadPicture(kZoomOutPicture);
    // Placed at the origin for now; RecalcLayout moves it to where the picture is drawn.
    m_zoomInClick = QRect(QPoint(0, 0), m_zoomIn.size());
    m_zoomOutClick = QRect(QPoint(0, 0), m_zoomOut.size());
    return true;
}

bool CIhmK7BarZoomJauge::Create(QWidget* parent, int, unsigned)
{
    // Resize events may arrive while the buttons are still being made; with the flag down
    // RecalcLayout returns at once.
    m_built = false;
    if (!PlaceInBar(*this, parent))
        return false;
    setFixedHeight(kHeight);
    setMinimumWidth(1);
    // Makes a link button from its picture file, or an empty 33 by 33 text button when there is no
    // path or the file cannot be used.
    const auto makeButton = [this](std::uint32_t command, std::uint32_t picture) {
        auto button = std::make_unique<CIhmK7Button>();
        const QString path = ToolbarPicturePath(picture);
        if (path.isEmpty() || !button->CreateWithFile(this, {0, 0, 0, 0}, static_cast<int>(command), path, QString(),
                                                      0x40006))
            button->CreateWithText(this, {0, 0, 33, 33}, static_cast<int>(command), QString(), QString(), 0x40006);
        button->resize(button->FullSize());
        // Both buttons lie at the same corner, since UpdateConnectionState shows one and hides the
        // other.
        button->move(0, 0);
        connect(button.get(), &QAbstractButton::clicked, this, [this] { OnLinkButton(); });
        // The window's command update of the button reads the session again
        // at every pass: nothing tells the strip when a link opens or drops.
        auto* action = new QAction(button.get());
        k52::ui::SetActionCommand(action, command);
        k52::ui::SetActionToldEachUpdate(action);
        button->addAction(action);
        connect(action, &QAction::changed, this, [this] { UpdateConnectionState(); });
        return button;
    };
    m_ethernet = makeButton(kCmdEthernet, kEthernetPicture);
    m_usb = makeButton(kCmdUsb, kUsbPicture);
    // Must come before the two calls below: without it the first leaves both buttons as they are
    // and the second does nothing.
    m_built = true;
    show();
    UpdateConnectionState();
    RecalcLayout();
    return true;
}

void CIhmK7BarZoomJauge::RecalcLayout()
{
    if (!m_built)
        return;
    int x = kStartX;
    // Zones that are not shown stay empty, which SetZoom checks before it asks for a repaint.
    m_zoomOutDrawn = m_zoomTextDrawn = m_zoomInDrawn = QRect();
    if (m_zoomActive) {
        m_zoomOutDrawn = QRect(x, 0, m_zoomOut.width(), kRowHeight);
        if (!m_zoomOut.isNull())
            m_zoomOutClick = QRect(QPoint(x, (kHeight - m_zoomOut.height()) / 2), m_zoomOut.size());
        x += m_zoomOut.height();
        m_zoomTextDrawn = QRect(x, 0, kTextWidth, kRowHeight);
        x += kTextWidth;
        m_zoomInDrawn = QRect(x, 0, m_zoomIn.width(), kRowHeight);
        if (!m_zoomIn.isNull())
            m_zoomInClick = QRect(QPoint(x, (kHeight - m_zoomIn.height()) / 2), m_zoomIn.size());
        x += m_zoomIn.height();
        x += kStartX;
    }
    m_gaugeDrawn = m_gaugeTextDrawn = QRect();
    if (m_gaugeShown) {
        // The gauge goes to the right edge when there is room, otherwise it follows what precedes
        // it. With the zoom hidden x is 100: a strip 800 wide gives 380 < 800 and x = 519, while
        // one 380 wide keeps x at 100.
        if (x + kGaugeRoom < width())
            x = width() - kGaugeFromRight;
        m_gaugeDrawn = QRect(x, 0, kGaugeWidth, kRowHeight);
        m_gaugeTextDrawn = QRect(x + kGaugeWidth, 0, kTextWidth, kRowHeight);
    }
    // Counts a request and not a paint event, as Qt may merge several updates into one.
    ++m_paints;
    update();
}

QString CIhmK7BarZoomJauge::ZoomText() const
{
    return QStringLiteral("%1%").arg(m_zoom);
}

QString CIhmK7BarZoomJauge::GaugeText() const
{
    // A maximum of 0 or less means nothing to measure.
    if (m_maximum <= 0)
        return QStringLiteral("0%");
    // Widened before the multiplication, since a position of 30,000,000 times 100 does not fit an
    // int. The division drops the fraction, so 2 of 3 reads 66%. The text is not limited: 150 of
    // 100 reads 150% although the bar stops at full.
    return QStringLiteral("%1%").arg(static_cast<long long>(m_position) * 100 / m_maximum);
}

int CIhmK7BarZoomJauge::GaugeFill(int insideWidth) const
{
    if (m_maximum <= 0 || insideWidth <= 0)
        return 0;
    const double ratio = static_cast<double>(m_position) / m_maximum;
    // Rounded down and kept within the frame: 2 of 3 over 50 pixels fills 33, and a negative
    // position fills none.
    return std::clamp(static_cast<int>(std::floor(ratio * insideWidth)), 0, insideWidth);
}

void CIhmK7BarZoomJauge::SetZoom(unsigned percent)
{
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    if (m_zoomActive && !m_zoomTextDrawn.isEmpty()) {
        ++m_paints;
        update(m_zoomTextDrawn);
    }
}

bool CIhmK7BarZoomJauge::SetGauge(int maximum, int position)
{
    m_maximum = maximum;
    m_position = position;
    if (m_built && m_gaugeShown) {
        ++m_paints;
        // The rectangles do not depend on the values, so no new layout is needed.
        update(m_gaugeDrawn.united(m_gaugeTextDrawn));
    }
    return true;
}

void CIhmK7BarZoomJauge::SetZoomButtonsActive(bool active)
{
    m_zoomActive = active;
    RecalcLayout();
}

void CIhmK7BarZoomJauge::SetGaugeVisible(bool visible)
{
    m_gaugeShown = visible;
    if (visible)
        RecalcLayout();
    else
        update();
}

// Reads the session into the members, then matches the buttons to it. With no session the USB
// button is the one shown, unchecked and without a tooltip.
void CIhmK7BarZoomJauge::UpdateConnectionState()
{
    const bool exists = m_session && m_session->Exists();
    m_sessionEthernet = exists && m_session->IsEthernet();
    m_sessionOpen = exists && m_session->GetState() == kSessionOpen;
    m_sessionText = exists ? m_session->GetText() : QString();
    if (!m_built)
        return;
    CIhmK7Button* shown = m_sessionEthernet ? m_ethernet.get() : m_usb.get();
    CIhmK7Button* hidden = m_sessionEthernet ? m_usb.get() : m_ethernet.get();
    hidden->hide();
    // Each pass of the command update comes here: draw only what changed.
    const int checked = m_sessionOpen ? 1 : 0;
    if (shown->GetCheck() != checked)
        shown->SetCheck(checked);
    if (shown->toolTip() != m_sessionText)
        shown->SetTooltipText(m_sessionText);
    shown->show();
}

void CIhmK7BarZoomJauge::SetLinkSession(IIhmLinkSession* session)
{
    // Null is accepted and means no link; the uses of the session test for it.
    m_session = session;
    UpdateConnectionState();
}

void CIhmK7BarZoomJauge::OnLinkButton()
{
    if (m_session && m_session->Exists())
        m_session->Close();
    // Shows the result of the closing at once instead of at the next command update.
    UpdateConnectionState();
}

void CIhmK7BarZoomJauge::Click(QPoint point)
{
    if (!m_zoomActive || !m_sink)
        return;
    // The click rectangles keep their last place when the zoom is hidden, hence the test of
    // m_zoomActive above.
    if (m_zoomOutClick.contains(point) && !m_zoomOut.isNull())
        m_sink(kCmdZoomOut);
    else if (m_zoomInClick.contains(point) && !m_zoomIn.isNull())
        m_sink(kCmdZoomIn);
}

void CIhmK7BarZoomJauge::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Click(event->position().toPoint());
}

// Qt sends this in place of the second press of a double click, so two quick clicks zoom two
// steps.
void CIhmK7BarZoomJauge::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Click(event->position().toPoint());
}

void CIhmK7BarZoomJauge::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() > 0 && height() > 0)
        RecalcLayout();
}

void CIhmK7BarZoomJauge::DrawGauge(QPainter& painter, const QRect& rect) const
{
    const QColor text = ColourOf(kTextColour);
    const int h = std::min(rect.height(), kGaugeBarHeight);
    // Centres the bar: in a row 33 high it is 10 high and starts 11 below the top.
    const int top = rect.top() + (rect.height() - h) / 2;
    painter.fillRect(rect, m_background);
    const QRect frame(rect.left(), top, rect.width(), h);
    painter.setPen(text);
    painter.setBrush(Qt::NoBrush);
    // A one pixel pen draws one pixel beyond the width and height given, so both are reduced by
    // one to stay in the frame.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    // Leaves the outline and a one pixel gap around the filling: a frame 10 high has 6 inside.
    const QRect inside = frame.adjusted(2, 2, -2, -2);
    const int fill = GaugeFill(inside.width());
    if (fill > 0)
        painter.fillRect(QRect(inside.left(), inside.top(), fill, inside.height()), text);
}

void CIhmK7BarZoomJauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    const QColor text = ColourOf(kTextColour);
    const auto drawText = [&](const QRect& where, const QString& value) {
        painter.setPen(text);
        painter.drawText(where, Qt::AlignCenter | Qt::TextSingleLine, value);
    };
    if (m_zoomActive) {
        if (!m_zoomOut.isNull())
            painter.drawImage(m_zoomOutClick.topLeft(), m_zoomOut);
        drawText(m_zoomTextDrawn, ZoomText());
        if (!m_zoomIn.isNull())
            painter.drawImage(m_zoomInClick.topLeft(), m_zoomIn);
    }
    if (m_gaugeShown) {
        DrawGauge(painter, m_gaugeDrawn);
        drawText(m_gaugeTextDrawn, GaugeText());
    }
}
