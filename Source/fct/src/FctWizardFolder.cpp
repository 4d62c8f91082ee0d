/*
 * Maps macro identifiers to folders and PDF files in the user's wizard library, and does the file
 * work on them. An identifier is checked by IsValidMacroIdentifier before it becomes part of a
 * folder or PDF path, and a refused one yields an empty path that callers must test for.
 * RemoveWizardFolder goes the other way: it takes a path and deletes it only if it resolves to a
 * folder these rules could have produced.
 */
#include "fct/FctWizardFolder.h"

#include "base/BaseUserInteraction.h"
#include "fct/FctLibraryHost.h"
#include "shell/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

constexpr char16_t kForbiddenCharacters[] = u"/\\*?\"<>|:.&";
const QString kFolderPrefix = QStringLiteral("K7Wizard");

}  // namespace

QString StripLineBreaks(QString identifier)
{
    identifier.remove(u'\r');
    identifier.remove(u'\n');
    return identifier;
}

bool IsValidMacroIdentifier(const QString& identifier)
{
    // Line breaks are removed before judging, as they are when paths are built, so an identifier
    // ending in a newline is accepted and leads to the same folder as one without.
    const QString text = StripLineBreaks(identifier);
    if (text.isEmpty() || text.size() > kMaxMacroIdentifier)
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
        // The dot and both slashes are in the list, so an identifier can neither climb to a parent
        // folder nor add a path level; Pump.1 is refused.
        if (std::u16string_view(kForbiddenCharacters).find(c.unicode()) != std::u16string_view::npos)
            return false;
    }
    return true;
}

QString GetWizardLibraryRoot()
{
    return GetUserDataFolder() + kFolderPrefix + u'/';
}

QString GetWizardFolderName(const QString& identifier)
{
    // Does not validate; GetWizardFolder does so before calling it.
    return kFolderPrefix + StripLineBreaks(identifier);
}

QString GetWizardFolder(const QString& identifier)
{
    if (!IsValidMacroIdentifier(identifier))
        return {};
    return GetWizardLibraryRoot() + GetWizardFolderName(identifier);
}

QString GetDocPdfPath(const QString& identifier, const QString& folderIdentifier)
{
    // The folder may belong to another macro: identifier A with folder identifier B gives A.pdf
    // inside B's folder. Both identifiers have to be valid.
    const QString folder = GetWizardFolder(folderIdentifier.isEmpty() ? identifier : folderIdentifier);
    if (folder.isEmpty() || !IsValidMacroIdentifier(identifier))
        return {};
    return folder + u'/' + StripLineBreaks(identifier) + QStringLiteral(".pdf");
}

bool HasDocPdf(const QString& identifier)
{
    const QString path = GetDocPdfPath(identifier);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool OpenDocPdf(const QString& identifier)
{
    const QString path = GetDocPdfPath(identifier);
    IFctLibraryHost* host = GetFctLibraryHost();
    // The desktop's "open" would report a missing file in its own words.
    if (!path.isEmpty() && QFileInfo(path).isFile() && host && host->ShellOpen(path))
        return true;
    MessageBoxIdStr(kTextFileAccessError, path, kBaseMbOk | kBaseMbIconWarning);
    return false;
}

QString ChooseDocPdf(QString& folder)
{
    IFctLibraryHost* host = GetFctLibraryHost();
    if (!host)
        return {};
    const QString chosen = host->ChooseOpenFile(LoadResString(kTextAttachFile), LoadResString(kTextPdfFilter),
                                                QStringLiteral("*.pdf"), QStringLiteral("pdf"), folder);
    if (!chosen.isEmpty()) {
        const qsizetype slash = chosen.lastIndexOf(u'/');
        // Remembers the chosen file's folder for the next call: /docs/a.pdf leaves /docs. A
        // cancelled choice leaves the folder as it was.
        folder = slash < 0 ? QString() : chosen.left(slash);
    }
    return chosen;
}

bool CopyFileReplace(const QString& source, const QString& destination, bool move)
{
    std::error_code error;
    const bool copied = std::filesystem::copy_file(source.toStdString(), destination.toStdString(),
                                                   std::filesystem::copy_options::overwrite_existing, error);
    // The source is removed only after a successful copy. The result speaks of the copy, so a
    // source that could not be removed still gives true.
    if (copied && move)
        QFile::remove(source);
    return copied;
}

bool DeleteFileIfAny(const QString& path)
{
    return QFile::remove(path);
}

bool CanAppendFile(const QString& path)
{
    QFile file(path);
    // Opening for append leaves existing content intact, but creates the file when it is absent.
    return file.open(QIODevice::Append | QIODevice::WriteOnly);
}

bool RemoveWizardFolder(const QString& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path = fs::path(folder.toStdString()).lexically_normal();
    // A path ending in a slash has no file name part, so its parent is the folder itself.
    const fs::path target = path.has_filename() ? path : path.parent_path();
    // Looks at the entry without following it, so a symbolic link to a directory is refused.
    const fs::file_status status = fs::symlink_status(target, error);
    if (error || !fs::is_directory(status))
        return false;
    const fs::path root = fs::canonical(GetWizardLibraryRoot().toStdString(), error);
    if (error)
        return false;
    const fs::path canonical = fs::canonical(target, error);
    // Both paths are resolved before comparing, so dot segments and links are gone; only a direct
    // child of the library root is accepted.
    if (error || canonical.parent_path() != root)
        return false;
    const QString name = QString::fromStdString(canonical.filename().string());
    // The bare prefix fails because the identifier after it would be empty; K7WizardPump passes.
    if (!name.startsWith(kFolderPrefix) || !IsValidMacroIdentifier(name.mid(kFolderPrefix.size())))
        return false;
    fs::remove_all(canonical, error);
    return !error;
}
