/*
 * Builds the MDI child frames of a project document with the views inside them, and picks out the
 * document's program edit views. A new view is given its document first, then wrapped in a frame
 * that joins the main window's MDI area hidden. Closing one frame is turned into closing the whole
 * project.
 */
#include "project/ProjectViews.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QVBoxLayout>

#include "frame/IhmMainFrame.h"
#include "project/IhmFrameProjetDoc.h"
#include "views/IhmEditView.h"

CProjectView::CProjectView(std::uint32_t kind, QWidget* parent)
    : k52::ui::View(parent), m_kind(kind), m_text(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    m_text->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_text);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void CProjectView::OnInitialUpdate()
{
    // With a document of another type the label stays empty.
    if (const auto* project = dynamic_cast<const CIhmFrameProjetDoc*>(GetDocument()))
        m_text->setText(project->FormatTitle());
}

CProjectFrame::CProjectFrame(k52::ui::View* view)
{
    setWidget(view);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The menus follow the active child frame.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [](Qt::WindowStates before, Qt::WindowStates now) {
        // Only the step from inactive to active rebuilds the menus; maximising a frame that is
        // already active does not.
        if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
            if (CIhmMainFrame* frame = GetMainFrame())
                frame->BuildMenus();
    });
}

void CProjectFrame::closeEvent(QCloseEvent* event)
{
    // The project closes as a whole; its template destroys the frames.
    event->ignore();
    // The document is reached through the frame's widget; without a project document behind it,
    // the close is simply ignored.
    auto* view = qobject_cast<k52::ui::View*>(widget());
    if (auto* project = view ? dynamic_cast<CIhmFrameProjetDoc*>(view->GetDocument()) : nullptr)
        project->OnFileClose();
}

QWidget* MakeProjectFrame(k52::ui::Document& document, std::uint32_t viewKind)
{
    // Tested before anything is created, so a null return leaves no view or frame behind.
    CIhmMainFrame* main = GetMainFrame();
    if (!main)
        return nullptr;
    k52::ui::View* view = viewKind == kViewEdit ? static_cast<k52::ui::View*>(new CIhmEditView)
                                                : new CProjectView(viewKind);
    view->SetDocument(&document);
    auto* frame = new CProjectFrame(view);
    main->MdiArea()->addSubWindow(frame);
    frame->hide();
    return frame;
}

std::vector<CIhmEditView*> ProgramEditViews(k52::ui::Document& document)
{
    std::vector<CIhmEditView*> views;
    for (k52::ui::View* view : document.GetViews())
        if (CIhmEditView* edit = AsEditView(view); edit && edit->GetViewKind() == CIhmEditView::kKind)
            views.push_back(edit);
    return views;
}

void UpdateProgramPlots(k52::ui::Document& document, bool reset)
{
    for (CIhmEditView* view : ProgramEditViews(document))
        view->UpdatePlotsES(reset);
}
