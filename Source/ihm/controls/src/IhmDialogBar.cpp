/*
 * A dock widget that hosts one window and gives it a drawn caption, a sizing edge and a resize
 * line. CIhmDialogBarModel holds the dock side, the layout and the hit tests; the widgets here
 * pass it sizes and points in the bar's coordinates and act on its answers. Dock changes arrive as
 * Qt signals, which set the model's side and then bring the caption and margins into line. An edge
 * drag runs through BeginEdgeResize, MoveEdgeResize and EndEdgeResize, and the dock takes its new
 * size at the end.
 */
#include "controls/IhmDialogBar.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QMainWindow>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QRect ToQRect(const PictoRect& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

// The docked bar's caption: a gripper, a close box and a dock toggle box,
// laid out by the bar's rules in the bar's coordinates.
class CaptionArea : public QWidget {
public:
    explicit CaptionArea(CIhmDialogBar& bar) : QWidget(&bar), m_bar(bar) {}

    QSize sizeHint() const override
    {
        // The same extent both ways, because the caption lies across the bar or down its left side
        // according to the dock side.
        return QSize(CIhmDialogBarModel::kGripperWidth, CIhmDialogBarModel::kGripperWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        CIhmDialogBarModel& model = m_bar.Model();
        model.LayoutCaption(m_bar.size());
        QPainter painter(this);
        // The model's boxes are in the bar's coordinates, so the painter's origin is moved to the
        // bar's corner.
        painter.translate(mapFrom(&m_bar, QPoint(0, 0)));
        const QPalette& colours = palette();
        if (model.IsHorizontal()) {
            // One grip line, highlight then shadow.
            const QRect grip(10, 38, 3, m_bar.height() - 10 - 38);
            // The line runs from 38 pixels below the top to 10 above the bottom: 52 pixels in a
            // bar 100 high. The dark fill, inset by 1, leaves the light colour showing along the
            // top and left.
            painter.fillRect(grip, colours.color(QPalette::Light));
            painter.fillRect(grip.adjusted(1, 1, 0, 0), colours.color(QPalette::Dark));
        }
        style()->standardIcon(QStyle::SP_TitleBarCloseButton).paint(&painter, ToQRect(model.CloseBox()));
        style()->standardIcon(QStyle::SP_TitleBarMaxButton).paint(&painter, ToQRect(model.DockToggleBox()));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        switch (HitAt(event->position().toPoint())) {
        case CIhmDialogBarModel::Hit::Close:
            m_bar.hide();
            break;
        case CIhmDialogBarModel::Hit::DockToggle:
            m_bar.setFloating(!m_bar.isFloating());
            break;
        default:
            event->ignore();  // the platform bar drags from its caption
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // Limited to the bare caption, so a double click on the close or toggle box does not
        // switch the docking once more.
        if (HitAt(event->position().toPoint()) == CIhmDialogBarModel::Hit::Caption)
            m_bar.setFloating(!m_bar.isFloating());
        else
            event->ignore();
    }

private:
    CIhmDialogBarModel::Hit HitAt(QPoint point)
    {
        // Laid out anew before the test, so the boxes match the bar's present size even if it has
        // not been painted since it changed.
        m_bar.Model().LayoutCaption(m_bar.size());
        return m_bar.Model().HitTest(mapTo(&m_bar, point));
    }

    CIhmDialogBar& m_bar;
};

// Holds the hosted window; docked, its sizing edge lies in its margin.
class ClientHolder : public QWidget {
public:
    explicit ClientHolder(CIhmDialogBar& bar) : m_bar(bar)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        CIhmDialogBarModel& model = m_bar.Model();
        // Brings the sizing edge up to the bar's present size before the hit test below relies on
        // it.
        model.CalcNcSize(m_bar.size());
        if (event->button() == Qt::LeftButton && !model.IsResizing() && model.IsDocked()
            && model.HitTest(BarPoint(event)) == CIhmDialogBarModel::Hit::Size) {
            // With the mouse grabbed, moves and the release still arrive when the pointer leaves
            // this narrow edge. mouseReleaseEvent or hideEvent gives it back.
            grabMouse();
            m_bar.BeginEdgeResize();
            return;
        }
        QWidget::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_bar.Model().IsResizing())
            m_bar.MoveEdgeResize(BarPoint(event));
        else
            QWidget::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_bar.Model().IsResizing())
            return QWidget::mouseReleaseEvent(event);
        releaseMouse();
        m_bar.EndEdgeResize(true);
    }

public:
    // The bar's own part is gone: the holder, hidden as the bar's widgets
    // go, no longer asks it anything.
    void BarGoing() { m_barGoing = true; }

protected:
    // The mouse taken away mid-drag: the size stays.
    void hideEvent(QHideEvent* event) override
    {
        // m_barGoing is tested first, because the model is a member of the bar and no longer
        // exists once the bar's own part is destroyed.
        if (!m_barGoing && m_bar.Model().IsResizing()) {
            releaseMouse();
            m_bar.EndEdgeResize(false);
        }
        QWidget::hideEvent(event);
    }

private:
    QPoint BarPoint(QMouseEvent* event) const { return mapTo(&m_bar, event->position().toPoint()); }

    CIhmDialogBar& m_bar;
    bool m_barGoing = false;
};

// The resize line, a halftone band over the frame.
class HalftoneLine : public QWidget {
public:
    explicit HalftoneLine(QWidget* frame) : QWidget(frame)
    {
        // The line lies under the pointer during a drag and must not take mouse events.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The pattern leaves gaps between its dots, through which the frame stays visible.
        painter.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
    }
};

}  // namespace

CIhmDialogBar::CIhmDialogBar(QWidget* parent)
    : k52::ui::ControlBar(0, QString(), 0, parent), m_caption(new CaptionArea(*this))
{
    m_caption->hide();
    m_client = new ClientHolder(*this);
    connect(this, &QDockWidget::dockLocationChanged, this, &CIhmDialogBar::OnDockAreaChanged);
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        // Floating clears the dock side here. On docking the side comes from dockLocationChanged,
        // so it is not touched.
        if (floating)
            m_model.SetDockSide(0);
        ShowCaptionWhenDocked();
    });
}

CIhmDialogBar::~CIhmDialogBar()
{
    // Qt deletes child widgets after this destructor, when the model is already gone, and the
    // holder may get a hide event then. The cast holds because the constructor makes m_client a
    // ClientHolder.
    static_cast<ClientHolder*>(m_client)->BarGoing();
}

void CIhmDialogBar::ShowCaptionWhenDocked()
{
    // Done before the early return below, because the sizing edge may have to change sides while
    // the caption stays in place.
    UpdateEdgeMargins();
    const bool docked = m_model.IsDocked() && !isFloating();
    // Nothing to do when the drawn caption is already in use exactly when the bar is docked.
    if (docked == (titleBarWidget() == m_caption))
        return;
    if (docked) {
        // A bar docked at the top or bottom has its gripper on its left.
        setFeatures(m_model.IsHorizontal() ? features() | QDockWidget::DockWidgetVerticalTitleBar
                                           : features() & ~QDockWidget::DockWidgetVerticalTitleBar);
        setTitleBarWidget(m_caption);
        m_caption->show();
    } else {
        // A null title bar widget brings back Qt's own title bar. Qt does not delete the caption,
        // so it is hidden here and can be used again at the next docking.
        setTitleBarWidget(nullptr);
        m_caption->hide();
    }
}

void CIhmDialogBar::OnDockAreaChanged(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::TopDockWidgetArea: m_model.SetDockSide(CIhmDialogBarModel::kDockTop); break;
    case Qt::LeftDockWidgetArea: m_model.SetDockSide(CIhmDialogBarModel::kDockLeft); break;
    case Qt::RightDockWidgetArea: m_model.SetDockSide(CIhmDialogBarModel::kDockRight); break;
    case Qt::BottomDockWidgetArea: m_model.SetDockSide(CIhmDialogBarModel::kDockBottom); break;
    default: m_model.SetDockSide(0);
    }
    ShowCaptionWhenDocked();
}

// Shared by Create and CreateWithDialog. Without a frame or a window to host it fails before
// anything is changed. The hosted window becomes a child of the holder through the layout.
bool CIhmDialogBar::Host(QWidget* frame, const QString& title, QWidget* hosted, int barId, unsigned style)
{
    if (!frame || !hosted)
        return false;
    SetBarId(barId);
    AddStyle(style & kBarStyleBits);
    setWindowTitle(title);
    setParent(frame);
    // These bars float and are docked by no frame.
    SetDockable(false);
    m_hosted = hosted;
    // The size is read before the layout takes the window over and may resize it.
    m_model.SizeFromHosted(hosted->size());
    m_client->layout()->addWidget(hosted);
    setWidget(m_client);
    // A background set before hosting could not reach the hosted window, so it is applied again.
    if (m_background.isValid())
        SetBackground(m_background);
    return true;
}

bool CIhmDialogBar::Create(QWidget* frame, const QString& title, int childId, QWidget* hosted, int barId,
                           unsigned style)
{
    if (!Host(frame, title, hosted, barId, style))
        return false;
    hosted->setProperty("k52ChildId", childId);
    return true;
}

bool CIhmDialogBar::CreateWithDialog(QWidget* frame, const QString& title, unsigned dialogTemplate, QWidget* dialog,
                                     int barId, unsigned style)
{
    if (!Host(frame, title, dialog, barId, style))
        return false;
    dialog->setProperty("k52DialogTemplate", dialogTemplate);
    return true;
}

void CIhmDialogBar::SetBackground(const QColor& colour)
{
    m_background = colour;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    setAutoFillBackground(true);
    // Before Host there is no hosted window, so a null entry is skipped. The colour is kept in
    // m_background for that case.
    for (QWidget* client : {m_client, m_hosted}) {
        if (client) {
            client->setPalette(palette);
            client->setAutoFillBackground(true);
        }
    }
}

void CIhmDialogBar::hideEvent(QHideEvent* event)
{
    k52::ui::ControlBar::hideEvent(event);
    // A search result highlighted in the view goes with the bar.
    if (m_host && m_host->HasActiveView()) {
        m_host->ClearFoundMarker();
        m_host->ClearActiveViewFoundObject();
    }
}

void CIhmDialogBar::closeEvent(QCloseEvent* event)
{
    // A request to close is refused and the bar stays; the caption's close box calls hide()
    // instead.
    event->ignore();
}

// Leaves a free strip on the side facing the middle of the frame, for example on the right of a
// bar docked left. The hosted window does not cover it, so presses there reach the holder and can
// start a resize. A floating bar has no strip.
void CIhmDialogBar::UpdateEdgeMargins()
{
    const int edge = CIhmDialogBarModel::kEdgeWidth;
    const bool docked = m_model.IsDocked() && !isFloating();
    const int side = docked ? m_model.DockSide() : 0;
    m_client->layout()->setContentsMargins(side == CIhmDialogBarModel::kDockRight ? edge : 0,
                                           side == CIhmDialogBarModel::kDockBottom ? edge : 0,
                                           side == CIhmDialogBarModel::kDockLeft ? edge : 0,
                                           side == CIhmDialogBarModel::kDockTop ? edge : 0);
}

void CIhmDialogBar::BeginEdgeResize()
{
    m_model.CalcNcSize(size());
    m_model.BeginResize();
    ShowTracker();
}

void CIhmDialogBar::MoveEdgeResize(QPoint barPoint)
{
    m_model.MoveResize(barPoint);
    ShowTracker();
}

void CIhmDialogBar::EndEdgeResize(bool accepted)
{
    QWidget* frame = parentWidget();
    // The frame's extent along the direction of the resize: its height for a bar at the top or
    // bottom, its width for one at a side, 0 without a frame.
    const int extent = !frame ? 0 : m_model.IsHorizontal() ? frame->height() : frame->width();
    m_model.EndResize(accepted, extent);
    // The model is asked again after EndResize; once it no longer reports a resize, the line is
    // hidden.
    ShowTracker();
    if (!accepted)
        return;
    // resizeDocks takes one measure along one direction: the height for a horizontal bar, the
    // width for a vertical one. A frame that is not a QMainWindow has no docks to resize.
    if (auto* window = qobject_cast<QMainWindow*>(frame)) {
        const bool horizontal = m_model.IsHorizontal();
        window->resizeDocks({this},
                            {horizontal ? m_model.HorizontalSize().height() : m_model.VerticalSize().width()},
                            horizontal ? Qt::Vertical : Qt::Horizontal);
    }
}

// Brings the line into step with the model, and so is called after each stage of a drag. The line
// is made at the first drag as a child of the frame, so that it can lie outside the bar.
void CIhmDialogBar::ShowTracker()
{
    QWidget* frame = parentWidget();
    const PictoRect tracker = m_model.Tracker();
    if (!frame || !m_model.IsResizing()) {
        if (m_trackerLine)
            m_trackerLine->hide();
        return;
    }
    if (!m_trackerLine)
        m_trackerLine = new HalftoneLine(frame);
    // The tracker is in the bar's coordinates and the line in those of the frame. Taking 1 pixel
    // off each side turns a tracker 6 pixels wide into a line of 4.
    const QRect line(mapTo(frame, QPoint(tracker.left, tracker.top)), QSize(tracker.Width(), tracker.Height()));
    m_trackerLine->setGeometry(line.adjusted(1, 1, -1, -1));
    m_trackerLine->show();
    // Raised so that the frame's other children, the bar among them, do not cover it.
    m_trackerLine->raise();
}
