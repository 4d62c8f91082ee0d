/*
 * Adapts the workshop's frame, documents and loader library to the interfaces that the batch
 * compilation and the controller tasks work through. The host part hides or destroys the main
 * window and brackets silent mode; the projects part opens one document at a time and lends out an
 * adapter for it. The controller part forwards each request to the loader, fetched anew every
 * time, and answers with a fixed failure value when there is none.
 */
#include "project/WorkshopBatch.h"

#include <chrono>

#include <QEventLoop>
#include <QTimer>

#include "app/OstraneApp.h"
#include "dev/DevBase.h"
#include "dev/DevVexa.h"
#include "dll/DllK52DC46.h"
#include "dll/DllLoaderWorkers.h"
#include "frame/IhmMainFrame.h"
#include "frame/MainFrameHost.h"
#include "project/AppFileCommands.h"
#include "project/ControllerDiagnostic.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/ProjectDocTemplate.h"

namespace {

constexpr std::uint32_t kOwnController = kLoaderControllerOwn;
constexpr std::int32_t kWorkerNotStarted = 17;

// A project document as the batch compilation and the program task use it.
class CDocBatchProject : public IBatchProject {
public:
    explicit CDocBatchProject(CIhmProjetDoc& document) : m_document(document) {}

    bool Compile(int& result) override
    {
        // The request of the write to a controller.
        CIhmProjetDoc::CompileRequest request{0, nullptr, true, 0, true, 13, true};
        // Two answers come back: the return value says whether the compilation ran, and the
        // result, which starts at 0, is what the request holds afterwards.
        const bool ran = m_document.CompileProgram(request);
        result = request.result;
        return ran;
    }
    bool LoadRemovedBlocks() const override { return m_document.LoadRemovedBlocks(); }
    bool Save(const QString& path) override { return m_document.DoSave(path, true); }
    bool WriteToController() override { return m_document.WriteToController(false); }

private:
    // Not owned: the adapter must be dropped before its document is closed.
    CIhmProjetDoc& m_document;
};

}  // namespace

bool CWorkshopBatchHost::HasMainWindow()
{
    return m_frame.Exists();
}

void CWorkshopBatchHost::HideMainWindow()
{
    if (CIhmMainFrame* frame = m_frame.Frame())
        frame->hide();
}

void CWorkshopBatchHost::PushSilentMode()
{
    AppPushSilentMode(1);
}

void CWorkshopBatchHost::PopSilentMode()
{
    AppPopSilentMode();
}

void CWorkshopBatchHost::DestroyMainFrame()
{
    m_frame.Destroy();
}

CWorkshopBatchProjects::~CWorkshopBatchProjects() = default;

IBatchProject* CWorkshopBatchProjects::Open(const QString& path)
{
    // The previous adapter goes first, so a pointer returned by an earlier Open() is no longer
    // valid, even if this one fails.
    m_project.reset();
    auto* document = dynamic_cast<CIhmProjetDoc*>(m_files.OpenDocumentFile(path));
    // A null return covers both a failed opening and a document that is not a project.
    if (!document)
        return nullptr;
    // Ownership stays here; the caller only borrows the pointer, until the next Open() or
    // CloseAll().
    m_project = std::make_unique<CDocBatchProject>(*document);
    return m_project.get();
}

void CWorkshopBatchProjects::CloseAll()
{
    // Dropped before the documents close, as it holds a reference to one of them.
    m_project.reset();
    if (CIhmDocManager* manager = m_templates.GetDocManager())
        manager->CloseAllDocuments();
}

CDllK52DC46* CLoaderControllerInfo::Loader()
{
    // Asked through the function at each call and not kept, so a loader that appears or goes away
    // later is noticed.
    return m_loader ? m_loader() : nullptr;
}

int CLoaderControllerInfo::TestDestination(std::int32_t& result)
{
    CDllK52DC46* loader = Loader();
    // Set before the call so that without a loader the caller gets 0 together with kLoaderNoEntry,
    // not an old result. The three reads below follow the same rule.
    result = kLoaderNoEntry;
    return loader ? loader->TestDestination(kOwnController, &result, true) : 0;
}

int CLoaderControllerInfo::ReadStatus(std::uint32_t& status, std::int32_t& result)
{
    CDllK52DC46* loader = Loader();
    result = kLoaderNoEntry;
    return loader ? loader->ReadStatus(kOwnController, &status, &result) : 0;
}

int CLoaderControllerInfo::ReadIdentiteCible(std::uint8_t* identity, std::int32_t& result)
{
    CDllK52DC46* loader = Loader();
    result = kLoaderNoEntry;
    return loader ? loader->ReadIdentiteCible(kOwnController, identity, &result) : 0;
}

int CLoaderControllerInfo::ReadEtat(std::uint8_t* state, std::int32_t& result)
{
    CDllK52DC46* loader = Loader();
    result = kLoaderNoEntry;
    // The caller's state buffer must hold at least the 32 bytes announced here.
    return loader ? loader->ReadEtat(kOwnController, state, 32, &result) : 0;
}

QString CLoaderControllerInfo::ErrorText(std::int32_t code)
{
    QString text;
    if (CDllK52DC46* loader = Loader()) {
        // The text only: the report is the task's log, not a box.
        const int display = loader->GetErrorDisplay();
        loader->SetErrorDisplay(0);
        loader->ReportError(code, &text);
        // The previous setting is put back, so a display turned off earlier by
        // CheckTargetPassword() stays off.
        loader->SetErrorDisplay(display);
    }
    return text;
}

std::unique_ptr<CDevBase> CLoaderControllerInfo::CreateDevFromIdentite(const std::uint8_t* identity)
{
    return m_services.createDevFromIdentite ? m_services.createDevFromIdentite(identity) : nullptr;
}

bool CLoaderControllerInfo::CanReadProgram()
{
    // Needs both the main frame and a password service; CheckTargetPassword() tests the service
    // again and gives false without it.
    return GetMainFrame() != nullptr && m_services.checkTargetPassword;
}

bool CLoaderControllerInfo::CheckTargetPassword()
{
    // The password sequence and the read report to the log, never in a box.
    if (CDllK52DC46* loader = Loader())
        loader->SetErrorDisplay(0);
    return m_services.checkTargetPassword && m_services.checkTargetPassword();
}

std::optional<std::int32_t> CLoaderControllerInfo::ReadProgram(const CDevVexa& controller, std::uint8_t* buffer,
                                                               const QString& waitText)
{
    CDllK52DC46* loader = Loader();
    if (!loader)
        return kWorkerNotStarted;
    return ReadProgramBehindWait(*loader, kOwnController, buffer, controller, waitText, m_services.waitDialog);
}
