// The diagram views on paper: what part of the diagram a printout takes,
// its drawing without the screen's selection marks, and the section titles.
// The print and preview commands of a view print its whole document: the
// program's edit view and every open macro view.
#include "views/IhmBaseView.h"
#include "views/IhmMacroView.h"

#include "base/BaseUserInteraction.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxRect.h"
#include "platform/gfx/QtDrawSurface.h"
#include "platform/ui/Documents.h"
#include "print/ProjectPrinting.h"

#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>

namespace {

constexpr std::uint32_t kTextProgramTitle = 41273;  // "Schéma du programme"
constexpr std::uint32_t kTextMacroTitle = 41281;    // "Schéma de la macro \"%s\""
constexpr int kWholeDepth = 0xFFFF;

QRectF ToQRect(const BaseRect& rect)
{
    return QRectF(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// The diagram views of the document, in its view order.
std::vector<CIhmBaseView*> DocumentDiagramViews(CIhmProjetDoc& document)
{
    std::vector<CIhmBaseView*> views;
    auto* windowed = dynamic_cast<k52::ui::Document*>(&document);
    if (!windowed)
        return views;
    for (k52::ui::View* view : windowed->GetViews())
        if (auto* diagram = dynamic_cast<CIhmBaseView*>(view))
            views.push_back(diagram);
    return views;
}

// The preview from a view: its bars come back and the views are redrawn
// when the preview has closed.
void PreviewViewDocument(CIhmBaseView& view)
{
    if (CIhmProjetDoc* document = view.GetProjetDoc()) {
        QPrinter printer;
        PreviewDocument(*document, ViewPrintSources(view), printer, view.MainFrame());
        document->RedrawViews(true, false);
    }
    view.OnEndPrintPreview();
}

PrintPreviewEntry& PreviewEntry()
{
    static PrintPreviewEntry entry = PreviewViewDocument;
    return entry;
}

}  // namespace

PrintoutSources ViewPrintSources(CIhmBaseView& view)
{
    CIhmProjetDoc* document = view.GetProjetDoc();
    if (!document)
        return {};
    PrintoutSources sources = DocumentPrintSources(*document);
    for (CIhmBaseView* diagram : DocumentDiagramViews(*document)) {
        if (auto* macro = dynamic_cast<CIhmMacroView*>(diagram)) {
            if (macro->GetShownMacro() && macro->IsOpen())
                sources.macros.push_back(macro);
        } else if (!sources.program && dynamic_cast<CIhmEditView*>(diagram)) {
            sources.program = diagram;
        }
    }
    if (view.Viewport())
        sources.screenDpi = view.Viewport()->logicalDpiY();
    return sources;
}

bool PrintViewDocument(CIhmBaseView& view, QPrinter& printer, bool direct)
{
    CIhmProjetDoc* document = view.GetProjetDoc();
    const bool printed =
        document && PrintDocument(*document, ViewPrintSources(view), printer, direct, view.MainFrame());
    if (document)
        document->RedrawViews(true, false);
    return printed;
}

void SetPrintPreviewEntry(PrintPreviewEntry entry)
{
    PreviewEntry() = entry ? std::move(entry) : PrintPreviewEntry(PreviewViewDocument);
}

void CIhmBaseView::OnFilePrint()
{
    QPrinter printer;
    PrintViewDocument(*this, printer, false);
}

void CIhmBaseView::OnPrintPreview()
{
    CIhmMainFrame* frame = MainFrame();
    if (!frame)
        return;
    if (QWidget* parent = GetParentFrame())
        parent->showMaximized();
    HideBarsForPreview();
    frame->SetPrintPreview(true);
    if (PreviewEntry())
        PreviewEntry()(*this);
    else
        OnEndPrintPreview();
}

// Zone 1: the sheet and whatever lies past it; 2: the selection; any other
// the visible portion. In unscrolled client pixels, the units the diagram
// draws in. The sheet is the document's, never the scroll extent, which a
// window larger than the sheet stretches: the pages of a printout depend on
// the document and its print choices, not on the windows' sizes.
QRectF CIhmBaseView::GetPrintArea(int zone)
{
    const CIhmZoomMapping& mapping = GetZoomMapping();
    if (zone == 1) {
        BaseRect objects{};
        Objects().GetBoundingRect(objects, kWholeDepth);
        const BasePoint size = DocToClientSize(GetSheetSize());
        const QRectF sheet(0, 0, size.x, size.y);
        return gfx::IsRectEmpty(objects) ? sheet : sheet.united(ToQRect(mapping.DocToClientRectNoScroll(objects)));
    }
    if (zone == 2) {
        const BaseRect selection = SelectionArea();
        return gfx::IsRectEmpty(selection) ? QRectF() : ToQRect(mapping.DocToClientRectNoScroll(selection));
    }
    const QPoint scroll = GetScrollPosition();
    return QRectF(scroll.x(), scroll.y(), Viewport()->width(), Viewport()->height());
}

// The sheet's background and objects; the grid only with the background.
// Selection frames and search marks belong to the screen.
void CIhmBaseView::DrawForPrint(QPainter& painter, bool background)
{
    const bool gridShown = m_grille.IsGridVisible();
    if (!background)
        m_grille.SetGridVisible(false);
    const QRectF clip = painter.clipBoundingRect().isEmpty() ? GetPrintArea(1) : painter.clipBoundingRect();
    const BaseRect docClip = GetZoomMapping().ClientToDocRectNoScroll(
        {static_cast<int>(clip.left()), static_cast<int>(clip.top()), static_cast<int>(clip.right()) + 1,
         static_cast<int>(clip.bottom()) + 1});
    k52::platform::QtDrawSurface surface(painter);
    m_grille.Draw(surface, docClip, this);
    Objects().DrawAll(surface, this);
    m_grille.SetGridVisible(gridShown);
}

QString CIhmBaseView::GetPrintTitle() const
{
    return LoadResString(kTextProgramTitle);
}

// The definition's identifier, then its description when it has one.
QString CIhmMacroView::GetPrintTitle() const
{
    QString name = m_definition ? m_definition->GetIdentifier() : QString();
    if (m_definition && !m_definition->GetMacroName().isEmpty())
        name += QStringLiteral(" - ") + m_definition->GetMacroName();
    return FormatText(LoadResString(kTextMacroTitle), {name});
}

namespace {
// Hidden by a call (a frame turned from the view, a frame that hid
// itself), not merely because its window is not on screen yet.
bool HiddenOnPurpose(const QWidget& widget)
{
    return widget.isHidden() && widget.testAttribute(Qt::WA_WState_ExplicitShowHide);
}
}  // namespace

bool CIhmMacroView::IsOpen() const
{
    const QWidget* widget = this;
    while (widget && !qobject_cast<const QMdiSubWindow*>(widget))
        widget = widget->parentWidget();
    const auto* window = static_cast<const QMdiSubWindow*>(widget);
    if (!window || HiddenOnPurpose(*window))
        return false;
    // A minimised window hides its contents and is still open.
    for (widget = this; widget != window; widget = widget->parentWidget())
        if (widget != window->widget() && HiddenOnPurpose(*widget))
            return false;
    return true;
}

void CIhmMacroView::DrawForPrint(QPainter& painter, bool background)
{
    if (m_macro)
        m_macro->SyncInnerParams();
    CIhmBaseView::DrawForPrint(painter, background);
}
