// The document that a program read from the controller opens or builds: the
// project file the controller names when it holds the same program, that
// file with the controller's parameters, or a program built from the read.
#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include <cstring>

#include "ProgramTable.h"
#include "base/BaseAppState.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevVexa.h"
#include "dialogs/IhmDlgContructionProg.h"
#include "dll/DllDC42.h"
#include "dll/DllDC43.h"
#include "dll/DllGestDll.h"
#include "dll/DllK52DC46.h"
#include "doc/DocHosts.h"
#include "doc/DocProgramConfig.h"
#include "frame/IhmMainFrame.h"
#include "platform/CodePage1252Qt.h"
#include "project/AppFileCommands.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/ReadFromController.h"

namespace {
constexpr std::uint32_t kTextOtherParameters = 38056;
constexpr std::uint32_t kTextOtherProgram = 36117;
constexpr std::uint32_t kTextNotFound = 36118;
constexpr std::uint32_t kTextOpenCandidate = 38101;
constexpr std::uint32_t kTextOtherController = 38034;
constexpr int kLastDepth = 2;

// The application's mark that a program read from the controller is being
// opened, for the time of one opening: the documents it opens or builds then
// ask nothing (the macro password, the recipient directory), whose answers
// the controller's program settles. A nested opening (the user's file chosen
// instead) leaves the mark as it found it.
class ReadingFromControllerScope {
public:
    ReadingFromControllerScope() : m_state(GetBaseAppState())
    {
        if (m_state) {
            m_was = m_state->IsReadingFromController();
            m_state->SetReadingFromController(true);
        }
    }
    ~ReadingFromControllerScope()
    {
        if (m_state)
            m_state->SetReadingFromController(m_was);
    }
    ReadingFromControllerScope(const ReadingFromControllerScope&) = delete;
    ReadingFromControllerScope& operator=(const ReadingFromControllerScope&) = delete;

private:
    IBaseAppState* m_state;
    bool m_was = false;
};
}  // namespace

std::optional<char> CReadFromController::CompareFileWithRead(const QString& path, const ControllerRead& read)
{
    CDllK52DC46* loader = m_frame.GetCurrentDllChargeur();
    if (!loader || !read.description)
        return std::nullopt;
    auto* document = dynamic_cast<CIhmFrameProjetDoc*>(m_files.OpenDocumentFile(path));
    if (!document)
        return std::nullopt;
    // The compared document goes again whatever the comparison says.
    struct Closer {
        CAppFileCommands& files;
        ~Closer() { files.CloseDocumentsForOpen(); }
    } closer{m_files};
    CIhmProjetDoc& project = *document;
    if (!project.GetController() || project.GetController()->GetCatalogueNumber() != read.description->GetCatalogueNumber()) {
        MessageBoxId(kTextOtherController, kBaseMbOk | kBaseMbIconError);
        return std::nullopt;
    }
    std::vector<std::uint8_t> image(kReadRecordBytes, 0);
    CIhmProjetDoc::CompileRequest request{0, image.data(), true, 0, false, 13, false};
    if (!project.CompileProgram(request) || CDllDC42::IsFatalError(request.result))
        return std::nullopt;
    if (!project.GetProgramTable())
        return kReadOtherProgram;
    // The converter compares with the program it has just read.
    const bool communicating = read.description->IsCommunicating();
    std::int32_t result = 0;
    if (!loader->CompareProgramme(kLoaderController, image.data(), communicating ? document->GetBoardImage() : nullptr,
                                  communicating ? document->GetLabelImage() : nullptr, &result))
        return std::nullopt;
    char code = static_cast<char>(result);
    if (code == kReadSameProgram || code == kReadOtherParameters) {
        ProgramTableHeader header{};
        std::memcpy(&header, read.program.data(), sizeof header);
        const int configuration = project.CompareProgramTable(header);
        if (configuration == kDocConfigOtherController)
            code = kReadOtherProgram;
        else if (configuration == kDocConfigOtherSettings)
            code = kReadOtherParameters;
    }
    return code;
}

bool CReadFromController::TakeControllerParameters(CIhmFrameProjetDoc& document, const ControllerRead& read)
{
    CDllK52DC46* loader = m_frame.GetCurrentDllChargeur();
    CDllGestDll* libraries = GetGestDll();
    CDllDC43* monitoring = libraries ? libraries->GetDllMonitoring() : nullptr;
    if (!loader || !monitoring || !read.description)
        return false;
    // The blocks' records, which the parameters read land in, are those of
    // the program table the compilation builds.
    CIhmProjetDoc& project = document;
    std::vector<std::uint8_t> image(kReadRecordBytes, 0);
    CIhmProjetDoc::CompileRequest request{0, image.data(), true, 0, false, 13, false};
    if (!project.CompileProgram(request) || CDllDC42::IsFatalError(request.result))
        return false;
    ProgramTable* table = project.GetProgramTable();
    if (!table)
        return false;
    std::int32_t result = 0;
    const DES_K7& controller = read.description->Record();
    if (!loader->ReadParams(kLoaderController, &result, &controller))
        return false;
    // The bridge's parameter area is its own; the monitoring works on a copy.
    std::vector<std::uint8_t> parameters(loader->GetTargetData(), loader->GetTargetData() + CDllDC46::kTargetDataSize);
    Dc43DataArgs args;
    args.destination = kLoaderController;
    args.application = table;
    args.targetData = parameters.data();
    args.result = &result;
    args.controller = &controller;
    if (monitoring->ReadParam(args) != 1)
        return false;
    ProgramTableHeader header{};
    std::memcpy(&header, read.program.data(), sizeof header);
    project.SetProgramConfig(header);
    return true;
}

QString StoredProjectPath(const std::uint8_t* record, std::size_t size)
{
    if (!record)
        return {};
    const std::uint8_t* end = std::find(record, record + size, std::uint8_t{0});
    if (end == record + size)
        return {};
    const QString path = k52::platform::DecodeCp1252(
        QByteArray(reinterpret_cast<const char*>(record), static_cast<qsizetype>(end - record)));
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QStringLiteral("pk7") || suffix == QStringLiteral("pk5") ? path : QString();
}

namespace {
// The construction dialog over the main window: automatic construction (an
// empty path), the user's file, or nothing when cancelled.
std::optional<QString> AskConstruction(const QString& path)
{
    CIhmDlgContructionProg dialog(GetMainFrame());
    dialog.m_strFile = path;
    if (dialog.DoModal() != k52::ui::kIdOk)
        return std::nullopt;
    return dialog.m_nChoice == 1 ? dialog.m_strFile : QString();
}
}  // namespace

int CReadFromController::Build(const ControllerRead& read, bool& built)
{
    built = true;
    if (m_services.buildProgram)
        return m_services.buildProgram(read) ? 1 : 0;
    return BuildProgramFromController(read);
}

int CReadFromController::OpenReadProgram(const QString& path, const ControllerRead& read, int depth, bool& built)
{
    const ReadingFromControllerScope reading;
    built = false;
    const auto construct = [&](const QString& shown) -> int {
        // A replayed read never stops on the dialog: the program is built.
        std::optional<QString> choice = QString();
        if (!BaseIsSilentMode())
            choice = m_services.constructionDialog ? m_services.constructionDialog(shown) : AskConstruction(shown);
        if (!choice)
            return 0;
        if (!choice->isEmpty())
            return OpenReadProgram(*choice, read, depth + 1, built);
        return Build(read, built);
    };

    const QFileInfo file(path);
    if (!path.isEmpty() && file.isFile()) {
        const QString full = file.canonicalFilePath();
        const std::optional<char> code =
            m_services.compareWithFile ? m_services.compareWithFile(full, read) : CompareFileWithRead(full, read);
        if (!code)
            return 0;
        if (*code == kReadSameProgram)
            return m_files.OpenDocumentFile(full) ? 1 : 0;
        if (*code == kReadOtherParameters) {
            auto* document = dynamic_cast<CIhmFrameProjetDoc*>(m_files.OpenDocumentFile(full));
            if (!document)
                return 0;
            if (!(m_services.takeParameters ? m_services.takeParameters(*document, read)
                                            : TakeControllerParameters(*document, read)))
                return 0;
            CIhmProjetDoc& project = *document;
            if (MessageBoxIdStr(kTextOtherParameters, full, kBaseMbYesNo | kBaseMbIconQuestion) == kBaseIdYes) {
                project.DoSave(full, true);
            } else {
                project.SetModifiedFlag(true);
                IDocSaveHost* host = GetDocFileServices().save;
                const QString proposed = QDir(file.absolutePath()).filePath(document->GetTitle());
                if (const std::optional<QString> chosen = host ? host->AskSavePath(project, proposed) : std::nullopt;
                    chosen && !chosen->isEmpty())
                    project.DoSave(*chosen, true);
            }
            return 1;
        }
        if (*code == kReadOtherProgram) {
            if (depth >= kLastDepth) {
                MessageBoxIdStr(kTextOtherProgram, full, kBaseMbOk | kBaseMbIconError);
                return 0;
            }
            return construct(full);
        }
        return 1;
    }

    // The file may have come with the user's folder from another computer:
    // the same name there is offered, and opened only on the user's yes.
    const QString userFolder = GetUserFolder();
    if (!path.isEmpty() && !userFolder.isEmpty()) {
        const QString candidate = QDir(userFolder).filePath(QFileInfo(QString(path).replace(u'\\', u'/')).fileName());
        if (QFileInfo(candidate).isFile() &&
            MessageBoxText(LoadResString(kTextOpenCandidate) + u'\n' + candidate, kBaseMbYesNo | kBaseMbIconQuestion) ==
                kBaseIdYes)
            return OpenReadProgram(candidate, read, depth + 1, built);
    }
    if (depth >= kLastDepth) {
        MessageBoxId(kTextNotFound, kBaseMbOk);
        return 0;
    }
    // No file was found: the dialog says so, not that a file differs.
    return construct(QString());
}
