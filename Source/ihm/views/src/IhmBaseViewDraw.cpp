// Drawing of the diagram view: the sheet and its objects straight into the
// window's own buffer, which is shown at once (nothing flickers), then the
// drag and rubber-band outlines over it. The sheet's drawing first fills all
// of the painted area; an image of our own, filled and copied on each paint,
// held the window's loop tens of milliseconds on a wide window.
#include "views/IhmBaseView.h"

#include "base/BaseException.h"
#include "base/BaseUserInteraction.h"
#include "frame/ActiveChildFrame.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxObjet.h"
#include "gfx/GfxRect.h"
#include "platform/gfx/QtDrawSurface.h"
#include "shell/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>

#include <exception>

namespace {

QColor ColourOf(k52::platform::SurfaceColour colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Failures of this run: the first one is shown, each is logged.
int g_drawFailures = 0;

}  // namespace

bool CIhmBaseView::IsSelectionShown() const
{
    CIhmMainFrame* frame = MainFrame();
    if (!frame)
        return false;
    if (GetKind() == kViewMacro)
        return true;
    // The main window's active child, also while another window is active:
    // a selection does not vanish from the screen while it stays selected.
    QMdiSubWindow* active = frame->MdiArea() ? ActiveChildFrame(*frame, *frame->MdiArea()) : nullptr;
    return active && active == GetParentFrame();
}

void CIhmBaseView::FillOutsideSheet(QPainter& painter, const QRect& clip)
{
    // Around the sheet, its one-unit edge included.
    const BaseRect sheet = GetZoomMapping().DocToClientRectNoScroll(m_grille.GetRect());
    const QColor outside = ColourOf(m_outsideColour);
    const QRect inner(QPoint(sheet.left + 1, sheet.top + 1), QPoint(sheet.right - 2, sheet.bottom - 2));
    const QRegion bands = QRegion(clip).subtracted(QRegion(inner));
    for (const QRect& band : bands)
        painter.fillRect(band, outside);
    painter.fillRect(inner.intersected(clip), ColourOf(m_grille.GetBackColour()));
}

void CIhmBaseView::DrawSheet(QPainter& painter, const QRect& clip)
{
    // `clip` is in unscrolled client pixels: the graphics draw there.
    FillOutsideSheet(painter, clip);
    k52::platform::QtDrawSurface surface(painter);
    m_grille.Draw(surface, GetZoomMapping().ClientToDocRectNoScroll({clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1}),
                  this);
    Objects().DrawAll(surface, this);
    if (IsSelectionShown())
        Selection().DrawAll(surface, this);
    if (CIhmMainFrame* frame = MainFrame())
        if (auto* marker = dynamic_cast<CGfxObjet*>(frame->GetFoundMarker());
            marker && marker->IsVisible() && frame->GetFoundMarkerViewKind() == GetKind())
            marker->Draw(surface, this);
}

void CIhmBaseView::OnPaintViewport(QPaintEvent& event)
{
    if (!m_drawEnabled)
        return;
    const QRect area = event.rect();
    if (area.isEmpty())
        return;
    const QPoint scroll = GetScrollPosition();
    try {
        QPainter painter(Viewport());
        painter.translate(-scroll);
        const QRect clip = area.translated(scroll);
        painter.setClipRect(clip);
        DrawSheet(painter, clip);
    } catch (const CBaseError& error) {
        QString text;
        error.GetErrorMessage(text);
        ReportDrawFailure(text);
    } catch (const std::exception& error) {
        ReportDrawFailure(QString::fromLocal8Bit(error.what()));
    }
    QPainter window(Viewport());
    m_overlay.Paint(window);
}

void CIhmBaseView::ReportDrawFailure(const QString& text)
{
    const int number = g_drawFailures++;
    if (number == 0)
        MessageBoxId(viewtext::kDrawFailure, kBaseMbOk | kBaseMbIconWarning);
    // The log goes to the user's own data folder, readable by the user only.
    const QString folder = GetUserDataFolder() + QStringLiteral("logs");
    if (!QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile log(QDir(folder).filePath(QStringLiteral("Res_%1.txt").arg(number)));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    log.write(text.left(255).toUtf8());
}
