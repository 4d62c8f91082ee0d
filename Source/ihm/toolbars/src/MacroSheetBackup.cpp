#include "toolbars/MacroSheetBackup.h"

#include "fct/FctWizardFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

constexpr auto kUserOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A kept sheet's path; empty for an identifier that cannot name a file.
QString KeptSheet(const QString& identifier)
{
    if (!IsValidMacroIdentifier(identifier))
        return {};
    const QString folder = SheetBackupFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + identifier + QStringLiteral(".pdf");
}

// Copies over whatever the target was, never through a link at the target.
bool CopyOver(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    if (!source.isFile() || source.isSymLink())
        return false;
    if (QFileInfo(to).isSymLink() || QFileInfo::exists(to))
        QFile::remove(to);
    return QFile::copy(from, to);
}

}  // namespace

QString SheetBackupFolder()
{
    QString temporary = QDir::tempPath();
    while (temporary.endsWith(u'/'))
        temporary.chop(1);
    const QString folder = temporary + QStringLiteral("/K7Save");
    QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink()) {
        if (!QDir().mkdir(folder))
            return {};
        QFile::setPermissions(folder, kUserOnly);
        info.refresh();
    }
    // Lies in a folder every user writes to: only a real folder of ours.
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
        return {};
    return folder;
}

bool BackupDocPdf(const QString& identifier, const QString& formerIdentifier)
{
    if (!IsValidMacroIdentifier(formerIdentifier) || !IsValidMacroIdentifier(identifier))
        return false;
    // Nothing to keep: the shared folder is left alone.
    const QString sheet = GetDocPdfPath(formerIdentifier, formerIdentifier);
    if (!QFileInfo(sheet).isFile())
        return false;
    const QString kept = KeptSheet(identifier);
    return !kept.isEmpty() && CopyOver(sheet, kept);
}

bool RestoreDocPdf(const QString& identifier)
{
    const QString kept = KeptSheet(identifier);
    if (kept.isEmpty() || !CopyOver(kept, GetDocPdfPath(identifier, identifier)))
        return false;
    QFile::remove(kept);
    return true;
}
