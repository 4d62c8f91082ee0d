#include "project/ReadFromController.h"

#include <chrono>
#include <thread>

#include "base/BaseUserInteraction.h"
#include "base/FctLabelTable.h"
#include "base/ProgCarteFille.h"
#include "connexion/IdentiteCible.h"
#include "connexion/SessionComm.h"
#include "dev/DevVexa.h"
#include "dll/DllGestDll.h"
#include "dll/DllGestMetier.h"
#include "dll/DllK52DC46.h"
#include "dll/DllLoaderWorkers.h"
#include "dll/DllMetier.h"
#include "doc/DocLoaderImages.h"
#include "doc/DocTargetHosts.h"
#include "frame/IhmMainFrame.h"
#include "project/AppFileCommands.h"
#include "project/ControllerCommands.h"
#include "project/ControllerMetierList.h"
#include "project/ControllerPassword.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/ProjectWaits.h"
#include "project/WindowWaits.h"
#include "project/UserCommandTrace.h"

namespace {
constexpr std::uint32_t kTextReading = 41232;
// The project path is kept in the first bytes of the program configuration.
constexpr std::size_t kStoredPathBytes = 128;
constexpr std::uint32_t kTextUnknownModel = 37105;
constexpr std::uint32_t kTextOlderSoftware = 37196;
constexpr std::uint32_t kTextNewerSoftware = 37197;
constexpr std::uint32_t kTextReadNotDone = 37069;
constexpr std::uint32_t kTextIncompatibleLibrary = 37652;
constexpr std::uint32_t kTextLibrariesIntro = 41752;
constexpr std::uint32_t kTextLibrariesOlder = 41754;
constexpr std::uint32_t kTextLibrariesNewer = 41753;
constexpr int kWaitBeforeDialogMs = 100;
constexpr std::size_t kSoftwareMajor = 9;
constexpr std::size_t kSoftwareMinor = 10;
// The controller's library list: the count, then 8-byte entries from byte 4.
constexpr std::size_t kMetierEntriesStart = 4;
constexpr std::size_t kMetierEntryBytes = 8;
// An entry's bytes 4 and 5: the version and index of the library it holds.
constexpr std::size_t kMetierVersionMajor = 4;
constexpr std::size_t kMetierVersionMinor = 5;

// The catalogue's description of the connected controller, as the
// document's operations take it.
std::unique_ptr<CDevVexa> DescribeFromCatalogue(const std::uint8_t* identity)
{
    const DocTargetServices& target = GetDocTargetServices();
    if (!target.describeTarget)
        return nullptr;
    DocIdentity record{};
    std::copy(identity, identity + record.size(), record.begin());
    return target.describeTarget(record);
}

// The library of the workshop with that block type, or null.
const CDllMetier* WorkshopLibrary(std::uint16_t type)
{
    CDllGestDll* libraries = GetGestDll();
    CDllGestMetier* installed = libraries ? libraries->GetInstalledMetiers() : nullptr;
    return installed ? installed->FindMetier(type) : nullptr;
}
}  // namespace

bool CReadFromController::CheckVersions(const CDevVexa& description, const std::uint8_t* versions)
{
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    description.GetModeFirmwareVersion(major, minor);
    const std::uint8_t controllerMajor = versions[kSoftwareMajor];
    const std::uint8_t controllerMinor = versions[kSoftwareMinor];
    if (controllerMajor < major) {
        MessageBoxId(kTextOlderSoftware, kBaseMbOk);
        return false;
    }
    if (controllerMajor > major || (controllerMajor == major && controllerMinor > minor)) {
        MessageBoxId(kTextNewerSoftware, kBaseMbOk);
        return false;
    }
    return true;
}

bool CReadFromController::CheckLibraries(const std::uint8_t* list)
{
    const std::size_t room = (kControllerMetierListBytes - kMetierEntriesStart) / kMetierEntryBytes;
    const std::size_t count = std::min<std::size_t>(list[0], room);
    QString older, newer, incompatible;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = list + kMetierEntriesStart + i * kMetierEntryBytes;
        const auto type = static_cast<std::uint16_t>(entry[0] | entry[1] << 8);
        const CDllMetier* library = WorkshopLibrary(type);
        if (!library)
            continue;
        // The library's version and index, which the write compares with the
        // same two bytes of the slot and leaves there when they agree.
        std::uint8_t major = 0, minor = 0;
        library->GetVersion(major, minor);
        const std::uint8_t controllerMajor = entry[kMetierVersionMajor];
        const std::uint8_t controllerMinor = entry[kMetierVersionMinor];
        if (major == controllerMajor && minor == controllerMinor)
            continue;
        const QString name = library->GetModeleName();
        const QString number = QString::number(type);
        if (major != controllerMajor)
            incompatible += name + QStringLiteral(" (") + number + QStringLiteral("): ") +
                            LoadResString(kTextIncompatibleLibrary) + u'\n';
        else if (minor < controllerMinor)
            older += name + u',' + number + u'\n';
        else
            newer += name + u',' + number + u'\n';
    }
    if (BaseIsSilentMode())
        return true;
    if (!incompatible.isEmpty()) {
        MessageBoxText(LoadResString(kTextReadNotDone) + u'\n' + incompatible, kBaseMbOk | kBaseMbIconWarning);
        return false;
    }
    if (!older.isEmpty())
        MessageBoxText(LoadResString(kTextLibrariesIntro) + older + LoadResString(kTextLibrariesOlder),
                       kBaseMbOk | kBaseMbIconWarning);
    if (!newer.isEmpty())
        MessageBoxText(LoadResString(kTextLibrariesIntro) + newer + LoadResString(kTextLibrariesNewer),
                       kBaseMbOk | kBaseMbIconWarning);
    return true;
}

void CReadFromController::ReadFromControllerCommand()
{
    CUserCommandTrace trace(kUserCmdReadProgram);
    trace.Command();
    CDllK52DC46* loader = m_frame.GetCurrentDllChargeur();
    if (!loader)
        return;
    std::array<std::uint8_t, kIdentiteBytes> identity{};
    std::int32_t result = kLoaderNoEntry;
    if (!loader->ReadIdentiteCible(kLoaderController, identity.data(), &result))
        return;
    std::array<std::uint8_t, 24> versions{};
    CDllK52DC46::BuildVersionBytes(versions.data(), identity.data(), 0);
    const std::unique_ptr<CDevVexa> description = m_services.describeController
                                                      ? m_services.describeController(identity.data())
                                                      : DescribeFromCatalogue(identity.data());
    if (!description) {
        if (!BaseIsSilentMode())
            MessageBoxId(kTextUnknownModel, kBaseMbOk);
        return;
    }
    if (!CheckTargetPassword(loader, kPasswordForRead, AskPasswordWithDialog) || !CheckVersions(*description, versions.data()))
        return;
    std::vector<std::uint8_t> libraries(kControllerMetierListBytes, 0);
    if (!loader->ListMetier(kLoaderController, libraries.data(), &result, &description->Record()) ||
        !CheckLibraries(libraries.data()))
        return;

    ControllerRead read;
    read.description = description.get();
    std::unique_ptr<CProgCarteFille> board;
    std::unique_ptr<CDocCarteFilleImage> boardImage;
    std::unique_ptr<CFctLabelTable> labels;
    std::unique_ptr<CDocLabelTableImage> labelImage;
    if (description->IsCommunicating()) {
        board = std::make_unique<CProgCarteFille>();
        boardImage = std::make_unique<CDocCarteFilleImage>(*board);
        labels = std::make_unique<CFctLabelTable>();
        labelImage = std::make_unique<CDocLabelTableImage>(*labels);
        read.image = boardImage.get();
        read.labels = labelImage.get();
    }
    // The clock first, then the program, each on a worker, one after the
    // other under one progress window with its Cancel. Started side by side,
    // the clock's read waited for the bridge until the program's had ended,
    // and when the controller went during the program's read its failure
    // was told twice: by the program's read, then by the clock's after it.
    // A clock not read ends the read there, its failure told once.
    k52::platform::Event clockDone(k52::platform::Event::ResetMode::Manual);
    // Each written by its worker until it signals.
    std::int32_t clockResult = kLoaderNoEntry;
    std::int32_t readResult = kLoaderNoEntry;
    if (!loader->Workers().StartReadHeureAsync(kLoaderController, read.clock.data(), &clockResult, &clockDone))
        return;
    k52::platform::Event done(k52::platform::Event::ResetMode::Manual);
    std::thread programAfterClock([&] {
        clockDone.Wait();
        if (clockResult != kLoaderOk
            || !loader->Workers().StartReadProgrammeAsync(kLoaderController, read.program.data(),
                                                          &description->Record(),
                                                          static_cast<ICarteFilleConfig*>(read.image),
                                                          static_cast<ILabelTable*>(read.labels), &readResult, &done))
            done.Set();
    });
    bool cancelled = false;
    if (!WaitWhileWindowAnswers(&done, kWaitBeforeDialogMs)) {
        const QString text = LoadResString(kTextReading);
        cancelled = m_services.waitDialog ? !m_services.waitDialog(text, done)
                                          : !CProjectWaits().WaitWithProgress(done, text);
    }
    // The buffers stay until the workers are done with them.
    done.Wait();
    programAfterClock.join();
    // The clock's answer is reported into the read's result: a read whose
    // clock was not had builds nothing.
    const std::int32_t outcome = clockResult != kLoaderOk ? clockResult : readResult;
    if (cancelled || outcome != kLoaderOk)
        return;

    if (!m_files.CloseDocumentsForOpen())
        return;
    bool built = false;
    const QString path = StoredProjectPath(read.program.data(), kStoredPathBytes);
    if (!OpenReadProgram(path, read, 0, built)) {
        m_files.CloseDocumentsForOpen();
        return;
    }
    auto* document = dynamic_cast<CIhmFrameProjetDoc*>(m_frame.GetActiveDocument());
    if (!document)
        return;
    TakeReadIntoDocument(*document, read, board.get(), labels.get(), built);
    document->RedrawViews(true, false);
    m_frame.RefreshFunctionBars();
}

void CReadFromController::Install()
{
    m_frame.OnCommand(kCmdReadFromController, [this] { ReadFromControllerCommand(); });
}
