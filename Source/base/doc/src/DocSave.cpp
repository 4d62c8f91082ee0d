// Saving a project file: the atomic store, the save questions and the label
// file that follows the project's name.
#include "doc/DocFileText.h"
#include "doc/IhmProjetDoc.h"

#include "base/BaseAppState.h"
#include "base/BaseException.h"
#include "base/BaseFile.h"
#include "base/BaseUserInteraction.h"
#include "base/ProgCarteFille.h"
#include "fct/FctServices.h"

#include "platform/FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

#include <filesystem>
#include <optional>

namespace {

constexpr int kUserCommandSave = 7;  // SAVE_PROG

bool IsSilent()
{
    return BaseIsSilentMode() != 0;
}

// The path with the project's extension in place of its own. A file named
// ".PK7" keeps its name: on a system whose names tell the case apart,
// ".pk7" would be another file.
QString WithProjectExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QString folder = path.left(path.size() - name.size());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && name.mid(dot).compare(QLatin1String(".pk7"), Qt::CaseInsensitive) == 0)
        return path;
    const QString base = dot >= 0 ? name.left(dot) : name;
    return folder + base + QLatin1String(".pk7");
}

// A file the system refuses to create is told as a matter of rights; one
// that failed while it was written (a full disk, a file too large, a device
// error) says the system's own reason, which rights would not mend.
void ShowSaveFailure(const QString& path, int reason)
{
    if (reason == EACCES || reason == EPERM || reason == EROFS || reason == ENOENT || reason == ENOTDIR
        || reason == EISDIR || reason == 0) {
        MessageBoxIdStr(kDocTextAccessDenied, path, kBaseMbOk | kBaseMbIconError);
        return;
    }
    QString text;
    CBaseFileException(CBaseFileException::kGeneric, path, qt_error_string(reason)).GetErrorMessage(text);
    MessageBoxText(text, kBaseMbOk | kBaseMbIconError);
}

}  // namespace

bool CIhmProjetDoc::StoreToFile(const QString& path, bool silent)
{
    // The document is written into memory, then into a new file beside the
    // project that replaces it only once complete: a failure anywhere
    // leaves the old project file as it was, and a copy that a killed save
    // left beside it goes at the next save.
    const QFileInfo target(path);
    if (target.exists() && !target.isWritable()) {
        if (!silent)
            MessageBoxIdStr(kDocTextAccessDenied, path, kBaseMbOk | kBaseMbIconError);
        return false;
    }
    try {
        CBaseFile stream(true, true);
        stream.CreateFileObject(CBaseFile::kDefaultGrowth);
        stream.SetName(path);
        // A refusal has said why.
        if (!SerializeDocument(stream, !silent))
            return false;
        const QByteArray bytes = stream.GetMemFile()->GetBytes();
        // The daughter board's passwords are stored in clear: such a project
        // is for its owner's eyes only. Others keep the rights they had.
        std::optional<mode_t> mode;
        if (const CProgCarteFille* board = GetCarteFille(); board && board->HoldsPasswords())
            mode = 0600;
        if (!k52::platform::ReplaceFileContents(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), mode)) {
            const int reason = errno;
            if (!silent)
                ShowSaveFailure(path, reason);
            return false;
        }
    } catch (const CBaseError& error) {
        if (!silent) {
            QString text;
            error.GetErrorMessage(text);
            MessageBoxText(text.left(kDocErrorTextMax), kBaseMbOk | kBaseMbIconError);
        }
        CleanupAfterLoadError();
        return false;
    } catch (...) {
        if (!silent)
            MessageBoxIdStr(kDocTextFileAccess, path, kBaseMbOk | kBaseMbIconError);
        return false;
    }
    // The label file follows the project, as a store straight into the file
    // would have written it.
    m_labels.WriteLabelFile(path);
    SetFileDateFrom(path);
    return true;
}

bool CIhmProjetDoc::OnSaveDocument(const QString& path)
{
    // Recorded as the scenario's save of the program, with its path and its
    // result.
    const CFctUserCommandTrace trace(kUserCommandSave);
    if (IFctTraceUnit* unit = trace.get())
        unit->WriteText(kFctTraceDataIn, 0, path, "PK5_FILE");
    const bool silent = IsSilent();
    if (m_views)
        m_views->DropFoundMarks();
    if (!StoreToFile(path, silent)) {
        trace.Report(0);
        return false;
    }
    if (m_views)
        m_views->RefreshAfterSave();
    SetModifiedFlag(false);

    IBaseAppState* state = GetBaseAppState();
    const bool withImage = state && state->IsAutomationMode();
    if (!WriteDerivedFiles(path, withImage)) {
        QFile::remove(GetDerivedXmlPath(path));
        if (withImage)
            QFile::remove(GetDerivedImagePath(path));
        // The text has no place for the path: it follows on a line of its own.
        MessageBoxText(LoadResString(kDocTextNoDerivedFile) + u'\n' + path, kBaseMbOk | kBaseMbIconWarning);
    }
    if (IDocSaveHost* host = GetDocFileServices().save)
        host->WriteRecentFiles();
    trace.Report(1);
    return true;
}

void CIhmProjetDoc::ForceProjectExtension()
{
    SetPathName(WithProjectExtension(GetPathName()));
}

bool CIhmProjetDoc::SaveModified()
{
    if (BaseIsSilentMode() == 1 || !IsModified())
        return true;
    int answer;
    if (GetPathName().isEmpty()) {
        answer = MessageBoxId(kDocTextSaveChanges, kDocMbYesNoCancel | kBaseMbIconQuestion);
    } else {
        ForceProjectExtension();
        answer = MessageBoxIdStr(kDocTextSaveChangesTo, GetTitle(), kDocMbYesNoCancel | kBaseMbIconQuestion);
    }
    if (answer == kBaseIdCancel)
        return false;
    if (answer == kBaseIdYes)
        return DoSave(GetPathName(), true);
    return true;
}

bool CIhmProjetDoc::DoSave(const QString& path, bool replace)
{
    if (IsSilent() && path.isEmpty())
        return true;
    IDocSaveHost* host = GetDocFileServices().save;
    QString target = path;
    if (target.isEmpty()) {
        QString proposed = GetPathName();
        if (proposed.isEmpty())
            proposed = GetTitle();
        const std::optional<QString> chosen = host ? host->AskSavePath(*this, proposed) : std::nullopt;
        if (!chosen || chosen->isEmpty())
            return false;
        // Another extension would make a program the workshop cannot open.
        target = WithProjectExtension(*chosen);
    }
    if (!OnSaveDocument(target))
        return false;
    if (replace)
        SetPathName(target);
    return true;
}

void CIhmProjetDoc::SaveAs(const QString& path)
{
    if (!path.isEmpty()) {
        SetPathName(path);
        ForceProjectExtension();
    }
    if (m_saveWarning && !IsSilent()) {
        const QString text = FormatText(QStringLiteral("%s\n%s"),
                                        {LoadResString(m_saveWarning), LoadResString(kDocTextContinue)});
        if (MessageBoxText(text, kBaseMbYesNo | kBaseMbIconWarning) != kBaseIdYes)
            return;
    }
    // A scripted save-as has no dialog: it saves to the path it was given.
    DoSave(IsSilent() ? GetPathName() : QString(), true);
}

void CIhmProjetDoc::RenameLabelFile(const QString& oldName, bool copy)
{
    const QString newName = m_labels.GetLabelFileName();
    if (oldName.isEmpty() || newName.isEmpty() || newName == oldName || !QFile::exists(oldName))
        return;
    // One step each: the new name holds its old file or the labels, never a
    // cut copy or nothing. Errors here leave the label files as they are.
    if (!copy) {
        std::error_code ignored;
        std::filesystem::rename(QFile::encodeName(oldName).toStdString(), QFile::encodeName(newName).toStdString(),
                                ignored);
        return;
    }
    QFile source(oldName);
    if (!source.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = source.readAll();
    QSaveFile target(newName);
    if (!target.open(QIODevice::WriteOnly))
        return;
    target.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (source.error() != QFileDevice::NoError || target.write(bytes) != bytes.size() || !target.commit())
        target.cancelWriting();
}

void CIhmProjetDoc::OnSaveCommand()
{
    if (m_saveWarning) {
        OnSaveAsCommand();
        return;
    }
    const QString oldName = m_labels.GetLabelFileName();
    DoSave(GetPathName(), true);
    RenameLabelFile(oldName, false);
}

void CIhmProjetDoc::OnSaveAsCommand()
{
    const QString oldName = m_labels.GetLabelFileName();
    SaveAs();
    RenameLabelFile(oldName, true);
}
