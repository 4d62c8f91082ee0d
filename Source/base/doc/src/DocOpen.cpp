// Opening a project file.
#include "doc/DocFileText.h"
#include "doc/IhmProjetDoc.h"

#include "base/BaseAppState.h"
#include "base/BaseException.h"
#include "base/BaseFile.h"
#include "base/BaseLoader.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevVexa.h"
#include "fct/FctBlockTypes.h"
#include "fct/FctGestFonction.h"

#include <QFileInfo>

namespace {

bool HasProjectExtension(const QString& path)
{
    // The suffix is the text after the last dot, so "a.b.PK7" passes and a name without a dot
    // fails.
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("pk7"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("pk5"), Qt::CaseInsensitive) == 0;
}

void ShowFileError(const CBaseFileException& error)
{
    QString text;
    error.GetErrorMessage(text);
    MessageBoxText(text.left(kDocErrorTextMax), kBaseMbOk | kBaseMbIconError);
}

// A file whose content is damaged: the file-access message names the file,
// the stream's own text says what was wrong in it.
void ShowDamagedFileError(const QString& path, const CBaseError& error)
{
    QString cause;
    error.GetErrorMessage(cause);
    QString text = FormatText(LoadResString(kDocTextFileAccess), {path});
    if (!cause.isEmpty())
        text += QLatin1Char('\n') + cause;
    MessageBoxText(text.left(kDocErrorTextMax), kBaseMbOk | kBaseMbIconError);
}

}  // namespace

void CIhmProjetDoc::SetFileDateFrom(const QString& path)
{
    const QFileInfo info(path);
    const QDateTime modified = info.exists() ? info.lastModified().toLocalTime() : QDateTime();
    // A missing file and a file whose time cannot be read end in different states:
    // kDocFileDateNone with an empty date, or kDocFileDateInvalid.
    if (!info.exists()) {
        m_fileDate = QDateTime();
        m_fileDateStatus = kDocFileDateNone;
    } else {
        m_fileDate = modified;
        m_fileDateStatus = modified.isValid() ? kDocFileDateValid : kDocFileDateInvalid;
    }
}

// Refuses a wrong extension first, then sets up the defaults and an initial program, and only then
// reads the file. A failure thrown while reading is reported in one of the catch blocks and leaves
// loaded false, so the views, bars and crossed-out blocks are reached only after a complete read.
bool CIhmProjetDoc::OnOpenDocument(const QString& path)
{
    m_opening = true;
    CFctGestFonction::ClearReplacementFlags();
    // The destructor clears m_opening on the early returns too, and when an exception leaves the
    // function.
    struct OpeningMark {
        bool& mark;
        ~OpeningMark() { mark = false; }
    } opening{m_opening};

    if (!HasProjectExtension(path)) {
        MessageBoxIdStr(kDocTextFileAccess, path, kBaseMbOk | kBaseMbIconError);
        return false;
    }
    IDocMainFrame* frame = GetDocServices().mainFrame;
    // The calls run left to right and stop at the first failure, so InitProgram can count on
    // InitDefaults having succeeded.
    if (!DocumentBase::OnOpenDocument(path) || !InitDefaults() || !InitProgram() || !frame)
        return false;
    frame->SetCurrentDoc(this);

    bool loaded = false;
    try {
        CBaseFile stream(false);
        std::optional<CBaseFileException> openError;
        if (!stream.Open(path, &openError)) {
            if (openError)
                throw *openError;
            // Open may fail without giving details; the generic exception still carries the path
            // to the handler below.
            throw CBaseFileException(CBaseFileException::kGeneric, path);
        }
        stream.SetName(path);
        // Cleared before the read, so that what GetLoadRemovedBlocks tells afterwards belongs to
        // this load.
        ClearLoadRemovedBlocks();
        const bool read = SerializeDocument(stream, BaseIsSilentMode() != 1);
        m_loadRemovedBlocks = GetLoadRemovedBlocks() != 0;
        if (!read)
            return false;
        // A file cut short reads as zeros past its end: refuse it rather than
        // keep a silently damaged program.
        if (stream.HasReadPastEnd())
            ThrowBaseException(CBaseException::kUnexpectedData);
        SetFileDateFrom(path);
        stream.Close();
        loaded = true;
    } catch (const CBaseFileException& error) {
        // File exceptions have their own handler ahead of the general one, because their text is
        // shown alone, while the general handler adds the file-access message with the path.
        ShowFileError(error);
        CleanupAfterLoadError();
    } catch (const CBaseError& error) {
        ShowDamagedFileError(path, error);
        CleanupAfterLoadError();
    } catch (...) {
        MessageBoxIdStr(kDocTextFileAccess, path, kBaseMbOk | kBaseMbIconError);
        CleanupAfterLoadError();
    }
    if (!loaded)
        return false;

    CheckMacroPassword(GetMacroPassword());
    {
        const bool wasBusy = SetBusy(true);
        // A document without views counts as restored. The earlier busy state is put back before a
        // failure returns.
        const bool restored = !m_views || m_views->RestoreAfterOpen(m_macrosLocked);
        if (m_programType == kDocProgramFbd)
            ReportIncompatibleMacros();
        SetBusy(wasBusy);
        if (!restored)
            return false;
        // The frames show once restored, and the slots gauge with its zoom
        // buttons comes with them, as after every change of the program.
        ShowSlotsMetier();
        if (!m_import)
            frame->ShowFunctionBars(true);
    }

    // Cleared here ahead of the guard, so that the refreshes and warnings below already run on a
    // document that is no longer opening.
    m_opening = false;
    frame->RefreshFunctionBars();
    if (m_graph)
        SetCrossedOutBlocks(m_graph->GetBlocks(), false);
    CrossOutUnavailableBlocks();
    IBaseAppState* state = GetBaseAppState();
    // File versions from 53 up qualify; the controller and the application state are tested for
    // null before they are asked.
    if (m_fileVersion > 52 && m_controller && m_controller->IsGprsOrEthernetVariant() && state &&
        state->IsDirectoryCheckOn())
        SyncRecipientDirectory(true, false);
    ShowFormerTypeWarnings();
    return true;
}
