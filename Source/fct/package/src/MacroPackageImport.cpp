// Import of a macro package into the library: choice, extraction into a
// private temporary folder, and the copy, staged inside the library root and
// put in place in one rename so that a failure leaves the library as it was.
#include "package/MacroPackage.h"

#include "fct/FctGestModele.h"
#include "fct/FctGestWizard.h"
#include "fct/FctMacroList.h"
#include "fct/FctWizard.h"
#include "fct/FctWizardFolder.h"
#include "package/MacroPackagePaths.h"
#include "package/MacroZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>

namespace k52::package {

namespace {

constexpr QFileDevice::Permissions kLibraryFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions kLibraryFolderPermissions =
    kLibraryFilePermissions | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// The regular files of a folder (links and sub-folders left out).
QStringList RegularFiles(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!info.isSymLink() && info.isFile())
            files << info.fileName();
    }
    return files;
}

// The entry of `folder` named `name` whatever its case; empty when none.
QString FindEntryIgnoringCase(const QString& folder, const QString& name)
{
    for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                       QDir::System)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

}  // namespace

MacroPackage::MacroPackage(IMacroPackageHost& host) : m_host(host) {}

MacroPackage::~MacroPackage() = default;

QString MacroPackage::GetTempFolder() const { return m_tempFolder; }

bool MacroPackage::ChoosePackageFile()
{
    const std::optional<QString> chosen = m_host.ChoosePackageFile(m_userFolder);
    if (!chosen || chosen->isEmpty())
        return false;
    m_packagePath = *chosen;
    m_userFolder = QFileInfo(*chosen).absolutePath() + u'/';
    return true;
}

bool MacroPackage::UnzipToTemp()
{
    // Packages come from other workstations: they are extracted where no
    // other user can reach, and nowhere else.
    m_temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/k52-macro-XXXXXX"));
    if (!m_temp->isValid())
        return false;
    m_tempFolder = m_temp->filePath(TempFolderName(m_packagePath));
    if (!QDir().mkdir(m_tempFolder))
        return false;
    const UnzipOutcome outcome = UnzipToFolder(m_packagePath, m_tempFolder);
    return outcome.result == UnzipResult::kOk && !outcome.files.isEmpty();
}

bool MacroPackage::CopyOneFile(const QString& source, const QString& destination)
{
    if (QFileInfo::exists(destination) && !QFile::remove(destination))
        return false;
    return QFile::copy(source, destination) && QFile::setPermissions(destination, kLibraryFilePermissions);
}

bool MacroPackage::SwapIntoPlace(const QString& staged, const QString& destination, bool exists)
{
    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(destination);
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                       exists ? RENAME_EXCHANGE : RENAME_NOREPLACE) == 0;
}

bool MacroPackage::CopyIntoLibrary()
{
    const QString folderName = m_identity.folderName;
    QStringList files = RegularFiles(m_tempFolder);
    files.removeIf([](const QString& name) {
        return name.compare(QLatin1String(kIdentityFileName), Qt::CaseInsensitive) == 0;
    });
    QString root = GetWizardLibraryRoot();
    if (files.isEmpty() || folderName.isEmpty() || !QDir().mkpath(root))
        return false;

    // A folder of the same name in another case is the macro's folder.
    const QString existingName = FindEntryIgnoringCase(root, folderName);
    const bool exists = !existingName.isEmpty();
    const QString destination = root + (exists ? existingName : folderName);
    if (exists) {
        const QFileInfo info(destination);
        if (info.isSymLink() || !info.isDir())
            return false;
    }

    // Staged on the library's own file system, under a name the catalogue
    // does not read ("K7Wizard*" only).
    QTemporaryDir staging(root + QStringLiteral("import-XXXXXX"));
    if (!staging.isValid() || !QFile::setPermissions(staging.path(), kLibraryFolderPermissions))
        return false;
    // The existing folder's files are kept unless the package brings its own.
    if (exists) {
        for (const QString& name : RegularFiles(destination)) {
            if (!CopyOneFile(destination + u'/' + name, staging.filePath(name)))
                return false;
        }
    }
    for (const QString& name : files) {
        const QString existingFile = FindEntryIgnoringCase(staging.path(), name);
        if (!existingFile.isEmpty() && !QFile::remove(staging.filePath(existingFile)))
            return false;
        if (!CopyOneFile(m_tempFolder + u'/' + name, staging.filePath(name)))
            return false;
    }
    if (!SwapIntoPlace(staging.path(), destination, exists))
        return false;
    // After an exchange the staging path holds the previous folder, which
    // the staging folder's owner removes.
    m_macroFolder = destination;
    return true;
}

int MacroPackage::Import(const QString& initialFolder)
{
    if (!initialFolder.isEmpty())
        m_userFolder = initialFolder;
    m_identity.Reset();
    m_replaced = 0;
    if (!ChoosePackageFile())
        return kPackageCancelled;

    int result = kPackageFailed;
    if (UnzipToTemp()) {
        const int check = CheckPackage();
        if (check == kCheckNew || check == kCheckReplace) {
            m_identifier = m_identity.identifier;
            m_title = m_identity.title;
            if (CopyIntoLibrary()) {
                result = check;
                if (check == kCheckReplace)
                    ForgetReplacedWizard();
            }
        } else if (check == kCheckIdentical) {
            result = kPackageCancelled;
        }
    }
    m_temp.reset();
    m_tempFolder.clear();
    return result;
}

void MacroPackage::ForgetReplacedWizard()
{
    // Only once the new files are in place does the old macro leave the
    // catalogue, the macro list and the palette.
    auto* wizard = dynamic_cast<CFctWizardMacro*>(CFctGestWizard::Instance().FindById(m_replaced));
    if (!wizard)
        return;
    CFctMacroList::Instance().Remove(m_replaced);
    CFctGestModele& palette = CFctGestModele::Instance();
    if (palette.FindWizard(m_replaced) == wizard) {
        palette.RemoveWizard(wizard);
    } else {
        CFctGestWizard::Instance().Remove(wizard);
        delete wizard;
    }
    m_replaced = 0;
}

}  // namespace k52::package
