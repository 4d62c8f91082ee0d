/*
 * Runs a front-panel session on a project document opened for that purpose. Starting closes the
 * open documents, makes the new one the frame's current document, marks it as the front-panel
 * document, shows the front face and starts the session monitor on the identified controller. A
 * start that fails after the document exists goes through the stop, so the set-up is undone in one
 * place. Both operations find the document as the frame's active one and do nothing useful without
 * it.
 */
#include "project/RemoteFrontPanel.h"

#include "base/BaseUserInteraction.h"
#include "doc/DocTargetHosts.h"
#include "fct/FctServices.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/ControlBar.h"
#include "project/AppFileCommands.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/ProjectDocTemplate.h"

namespace {
constexpr std::uint32_t kTextNoTimer = 37156;
constexpr int kMonitorPeriod = 1;
}  // namespace

CRemoteFrontPanel::CRemoteFrontPanel(CIhmMainFrame& frame, CAppFileCommands& files, CProjectDocTemplate& templates,
                                     Identify identify)
    : m_frame(frame), m_files(files), m_templates(templates), m_identify(std::move(identify))
{
}

CIhmFrameProjetDoc* CRemoteFrontPanel::ActiveProject() const
{
    return dynamic_cast<CIhmFrameProjetDoc*>(m_frame.GetActiveDocument());
}

int CRemoteFrontPanel::StartRemoteFrontPanel()
{
    // Every document closes first, a modified one after the save question:
    // closing it unasked would lose its changes. A cancel keeps it open and
    // starts nothing.
    if (!m_files.CloseDocumentsForOpen())
        return 0;
    CFctWaitCursor wait;
    CIhmFrameProjetDoc* document = ActiveProject();
    if (!document) {
        // The template owns the document: closing it is its only deletion.
        document = m_templates.NewProject();
        if (!document)
            return 0;
        m_frame.SetCurrentDoc(document);
        document->SetFrontPanelDocument(true);
    }
    // An unset identify callback counts as no controller found: the block below is skipped and the
    // session is undone.
    const CDevVexa* controller = m_identify ? m_identify() : nullptr;
    IDocSessionMonitor* monitor = GetSessionMonitor(*document);
    if (controller && monitor) {
        if (k52::ui::ControlBar* face = m_frame.Bar(BarKind::FrontFace))
            face->show();
        if (IDocTargetOrders* orders = GetDocTargetServices().orders) {
            orders->SetMonitoringErrorDisplay(false);
            orders->SetErrorDisplay(false);
        }
        monitor->SetDestination(kDocDestMonitor);
        // A zero answer means the face could not be shown: the message is given and control falls
        // through to the stop below.
        if (m_frame.ShowFaceAvantBar(true) == 0) {
            MessageBoxId(kTextNoTimer, kBaseMbOk);
        } else {
            m_frame.BuildMenus(0, 0);
            if (monitor->Start(kDocDestController, kMonitorPeriod, controller, false))
                return 1;
        }
    }
    StopRemoteFrontPanel();
    return 0;
}

int CRemoteFrontPanel::StopRemoteFrontPanel()
{
    CIhmFrameProjetDoc* document = ActiveProject();
    if (!document)
        return 0;
    // Closing the documents below comes back here through 32955.
    if (!document->IsFrontPanelDocument() || m_stopping)
        return 1;
    // Set before the documents close, so the nested call returns at once instead of closing them a
    // second time.
    m_stopping = true;
    if (document->GetMode() != kDocModeEdition)
        document->SetMode(kDocModeEdition);
    document->StopTimers();
    // Everything asked of the document comes before the close below, after which the pointer may
    // be dangling.
    document->SetFrontPanelDocument(false);
    m_frame.SetTargetRunState(CIhmMainFrame::kIndicatorNone);
    // The template deletes the front-panel document as it closes it: once.
    m_files.CloseDocumentsForOpen();
    m_frame.ShowFaceAvantBar(false);
    m_frame.SetCurrentDoc(nullptr);
    m_stopping = false;
    return 1;
}

void CRemoteFrontPanel::Install()
{
    m_frame.OnCommand(kCmdRemotePanelStart, [this] { StartRemoteFrontPanel(); });
    m_frame.OnCommand(kCmdRemotePanelStop, [this] { StopRemoteFrontPanel(); });
}
