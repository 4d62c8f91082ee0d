#include "project/ProjectDocTemplate.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QEvent>
#include <QMdiArea>

#include "base/BaseFile.h"
#include "base/BaseUserInteraction.h"
#include "controls/IhmDialogBar.h"
#include "doc/DocTargetHosts.h"
#include "frame/MenuBuilder.h"
#include "project/FrameEditCommands.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/ProjectCommandHost.h"
#include "project/SimulationWindows.h"
#include "frame/IhmMainFrame.h"
#include "views/IhmEditFrame.h"
#include "views/IhmMacroFrame.h"

namespace {
// A file that cannot be opened counts as a function-block program: opening
// it then says why it cannot be read. The open also reads the header again
// and says what is wrong with it: read here, its faults are kept quiet, else
// the person would be told each of them twice.
ProjectFileHeader ReadHeader(const QString& path)
{
    if (!CBaseFile(false).Open(path))
        return {true, static_cast<int>(kDocProgramFbd)};
    const CBaseQuietMessages quiet;
    const std::uint32_t type = CIhmProjetDoc::ReadProjectFileHeader(path);
    return {type != 0, static_cast<int>(type)};
}

// A frame made for the document in the main window's client area, hidden
// until the document shows it; null without a main frame or when it cannot
// be made.
template <class Frame>
QWidget* PlaceFrame(std::unique_ptr<Frame> frame, k52::ui::Document& document)
{
    CIhmMainFrame* main = GetMainFrame();
    if (!main || !frame->Create(document))
        return nullptr;
    Frame* placed = frame.release();
    main->MdiArea()->addSubWindow(placed);
    // A window first shown maximised keeps this size to go back to when it
    // is restored: three quarters of the client area, not its least size.
    const QSize area = main->MdiArea()->viewport()->size();
    placed->resize(QSize(area.width() * 3 / 4, area.height() * 3 / 4).expandedTo(placed->minimumSizeHint()));
    placed->hide();
    return placed;
}

// The close box of a floating bar's frame hides the bar, as the workshop's
// frame decides (the bar itself ignores being closed): the box is the title
// bar's button where the bar draws its own frame, and the desktop's close
// request where the desktop draws it.
class HideOnFrameClose : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Events still come while the bar's destructor runs, when it is no
        // longer a dock widget: asked, not assumed.
        auto* bar = qobject_cast<QDockWidget*>(watched);
        if (event->type() != QEvent::Close || !bar || !bar->isFloating())
            return false;
        bar->hide();
        return true;
    }
};

void CloseByOwnButton(k52::ui::ControlBar& bar)
{
    if (auto* close = bar.findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton")))
        QObject::connect(close, &QAbstractButton::clicked, &bar, &QWidget::hide);
    bar.installEventFilter(new HideOnFrameClose(&bar));
}

QWidget* MakeEditFrame(k52::ui::Document& document)
{
    CEditFrameEntries entries = CEditFrameEntries::Defaults();
    entries.simulatedTimeWindow = MakeWorkshopClockPlace;
    // The run action the document posts goes to the workshop's simulated
    // clock, which the frames share.
    entries.simulatedTimeAction = [](QWidget*, int action) {
        if (CIhmWndMagneto* clock = GetWorkshopClock())
            clock->DoAction(action);
    };
    QWidget* frame = PlaceFrame(std::make_unique<CIhmEditFrame>(std::move(entries)), document);
    if (auto* edit = qobject_cast<CIhmEditFrame*>(frame))
        for (k52::ui::ControlBar* bar : {edit->GetMagnetoBar(), edit->GetFunctionDialogBar()})
            if (auto* dialogBar = dynamic_cast<CIhmDialogBar*>(bar)) {
                dialogBar->SetFrameHost(&FrameDialogBarHost());
                CloseByOwnButton(*dialogBar);
            }
    return frame;
}

QWidget* MakeMacroFrame(k52::ui::Document& document)
{
    CMacroFrameEntries entries = CMacroFrameEntries::StandIns();
    if (auto* project = dynamic_cast<CIhmFrameProjetDoc*>(&document))
        entries.showMacro = [project](CFctBase* macro) {
            if (macro)
                ShowMacroInDocument(*project, *macro);
        };
    return PlaceFrame(std::make_unique<CIhmMacroFrame>(std::move(entries)), document);
}
}  // namespace

CProjectDocTemplate::~CProjectDocTemplate()
{
    Delete();
}

void CProjectDocTemplate::Create()
{
    AddDocTemplate(std::make_unique<CIhmDocTemplate>(
        [] { return std::make_unique<CIhmFrameProjetDoc>(); },
        MakeMacroFrame, MakeEditFrame, ReadHeader));
}

void CProjectDocTemplate::AddDocTemplate(std::unique_ptr<CIhmDocTemplate> docTemplate)
{
    if (!m_manager) {
        m_manager = std::make_unique<CIhmDocManager>();
        k52::ui::SetDocManager(m_manager.get());
    }
    if (!m_template)
        m_template = docTemplate.get();
    m_manager->AddDocTemplate(std::move(docTemplate));
}

CIhmFrameProjetDoc* CProjectDocTemplate::NewProject()
{
    k52::ui::Document* document = m_template ? m_template->OpenDocumentFile(QString(), true) : nullptr;
    return dynamic_cast<CIhmFrameProjetDoc*>(document);
}

IShellDocument* CProjectDocTemplate::CreateNewDocument()
{
    return NewProject();
}

// Without the questions and the refresh of leaving a session by the mode
// buttons: the program is ending and its window has closed.
void CProjectDocTemplate::LeaveSessions()
{
    if (!m_manager)
        return;
    for (k52::ui::Document* document : m_manager->GetDocuments()) {
        auto* project = dynamic_cast<CIhmProjetDoc*>(document);
        if (!project || project->GetMode() == kDocModeEdition)
            continue;
        project->StopTimers();
        if (IDocTargetOrders* orders = GetDocTargetServices().orders) {
            const int destination = project->GetMode() == kDocModeSimulation ? kDocDestSimulator : kDocDestController;
            int result = 0;
            orders->StopMonitoring(destination, project->GetController(), result);
        }
    }
}

void CProjectDocTemplate::CloseOpenDocuments()
{
    if (m_manager)
        m_manager->CloseAllDocuments();
}

void CProjectDocTemplate::Delete()
{
    if (!m_manager)
        return;
    m_manager->CloseAllDocuments();
    if (k52::ui::GetDocManager() == m_manager.get())
        k52::ui::SetDocManager(nullptr);
    m_template = nullptr;
    m_manager.reset();
}

void SetDocDefaultTitle(k52::ui::Document& document)
{
    if (k52::ui::DocTemplate* docTemplate = document.GetDocTemplate())
        docTemplate->SetDefaultTitle(document);
}
