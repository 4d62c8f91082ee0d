/*
 * Runs the controller diagnostic sheet and supplies the orders it gives to the loader. The orders
 * object keeps no loader: it looks up the main frame's current one at each call and falls back to
 * a neutral answer when there is none. The long program read goes to a worker, while the calling
 * thread waits behind a progress window or an event loop until the worker has signalled.
 */
#include "project/ControllerDiagnostic.h"

#include <chrono>

#include <QEventLoop>
#include <QTimer>

#include "connexion/IdentiteCible.h"
#include "dev/DevVexa.h"
#include "dialogs/IhmDiagnostiqueSheet.h"
#include "dll/DllK52DC46.h"
#include "dll/DllLoaderWorkers.h"
#include "frame/IhmMainFrame.h"
#include "platform/Sync.h"
#include "project/ControllerPassword.h"
#include "project/ProjectWaits.h"
#include "project/WindowWaits.h"

namespace {
// Also returned by ReadProgram when there is no loader, so a caller sees one code for both cases.
constexpr std::int32_t kWorkerNotStarted = 17;
// A read that ends within these 100 ms brings up no progress window.
constexpr int kWaitBeforeDialogMs = 100;

CDllK52DC46* CurrentLoader()
{
    CIhmMainFrame* frame = GetMainFrame();
    return frame ? frame->GetCurrentDllChargeur() : nullptr;
}
}  // namespace

// Returns the worker's code, kWorkerNotStarted if it could not be launched, or an empty optional
// if the person cancelled. The buffer belongs to the caller and must stay valid until this
// function returns.
std::optional<std::int32_t> ReadProgramBehindWait(CDllK52DC46& loader, std::uint32_t destination,
                                                  std::uint8_t* buffer, const CDevVexa& controller,
                                                  const QString& waitText, const ProgramReadWait& wait)
{
    // Written by the worker until it signals.
    std::int32_t result = kWorkerNotStarted;
    // The event is waited on several times, so it must stay set once signalled. With automatic
    // reset, the poll below would consume the signal and the final Wait would never end.
    k52::platform::Event done(k52::platform::Event::ResetMode::Manual);
    if (!loader.Workers().StartReadProgrammeAsync(destination, buffer, &controller.Record(), nullptr, nullptr,
                                                  &result, &done))
        return kWorkerNotStarted;
    bool cancelled = false;
    if (!WaitWhileWindowAnswers(&done, kWaitBeforeDialogMs)) {
        if (wait) {
            cancelled = !wait(waitText, done);
        } else {
            // The worker may need the user-interface thread: keep it alive.
            QEventLoop loop;
            QTimer poll;
            // A zero timeout only tests the event, so the interface thread is free between two
            // ticks of 10 ms.
            QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &done] {
                if (done.Wait(std::chrono::milliseconds(0)))
                    loop.quit();
            });
            poll.start(10);
            loop.exec();
        }
        // Needed even after a cancel: the worker still holds pointers to result, done and the
        // buffer, and the first two are locals that end with this function.
        done.Wait();
    }
    // A read the person gave up is given up whole: a worker that still
    // ended well has read what nobody waits for any more.
    if (cancelled)
        return std::nullopt;
    return result;
}

int CLoaderDiagnosticOrders::Identify(CIdentiteCible& identity)
{
    return identity.Read();
}

int CLoaderDiagnosticOrders::GetErrorDisplay() const
{
    const CDllK52DC46* loader = CurrentLoader();
    return loader ? loader->GetErrorDisplay() : 0;
}

void CLoaderDiagnosticOrders::SetErrorDisplay(int display)
{
    if (CDllK52DC46* loader = CurrentLoader())
        loader->SetErrorDisplay(display);
}

// The loader's return value is not used; the code tells the outcome and stays kLoaderNoEntry when
// there is no loader to fill it.
std::int32_t CLoaderDiagnosticOrders::ReadConfProg(std::uint8_t* image)
{
    std::int32_t code = kLoaderNoEntry;
    if (CDllK52DC46* loader = CurrentLoader())
        loader->ReadConfProg(kLoaderController, image, &code);
    return code;
}

QString CLoaderDiagnosticOrders::ReportError(std::int32_t code)
{
    QString text;
    if (CDllK52DC46* loader = CurrentLoader())
        loader->ReportError(code, &text);
    return text;
}

bool CLoaderDiagnosticOrders::HasMainFrame() const
{
    return GetMainFrame() != nullptr;
}

// Only the answer 1 lets the read go on; any other value counts as refused.
bool CLoaderDiagnosticOrders::CheckTargetPassword()
{
    return ::CheckTargetPassword(CurrentLoader(), kPasswordForRead, AskPasswordWithDialog) == 1;
}

std::optional<std::int32_t> CLoaderDiagnosticOrders::ReadProgram(std::uint8_t* image, const CDevVexa& controller,
                                                                 const QString& waitText, QWidget*)
{
    CDllK52DC46* loader = CurrentLoader();
    if (!loader)
        return kWorkerNotStarted;
    return ReadProgramBehindWait(*loader, kLoaderController, image, controller, waitText,
                                 [](const QString& text, k52::platform::Event& done) {
                                     return CProjectWaits().WaitWithProgress(done, text);
                                 });
}

// False stands for a missing loader as well as a failed order; the detailed code is dropped.
bool CLoaderDiagnosticOrders::ListMetier(DocSlotList& list, const CDevVexa& controller)
{
    CDllK52DC46* loader = CurrentLoader();
    std::int32_t code = kLoaderNoEntry;
    return loader && loader->ListMetier(kLoaderControllerOwn, list.data(), &code, &controller.Record()) != 0;
}

int RunControllerDiagnostic()
{
    // Declared before the sheet that refers to it, so it is destroyed after the sheet.
    CLoaderDiagnosticOrders orders;
    CIhmDiagnostiqueSheet sheet(orders, GetMainFrame());
    return sheet.DoModal();
}
