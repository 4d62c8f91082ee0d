/*
 * Moves a staged folder into the live place. HasNewFolder tells whether there is anything to take;
 * Install then walks the staged tree, lets the derived class judge it through CheckStaging and
 * swaps the folders. A false from CheckStaging ends Install before the swap. Install does not test
 * for the folder itself: a missing one fails the walk and shows the unknown-error text, so
 * HasNewFolder comes first.
 */
#include "install/DevInstall.h"

#include "DevInstallTexts.h"
#include "base/BaseUserInteraction.h"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace dev_install;

namespace {


std::string Native(const QString& folder)
{
    // lstat follows a link whose path ends in a slash, so the slash goes first: "/opt/K7CtlgNew/"
    // becomes "/opt/K7CtlgNew". The root "/" stays whole.
    QString path = folder;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.toStdString();
}

bool IsRealFolder(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

CDevInstallFolder::CDevInstallFolder(QString programFolder, QString stagingName, QString liveName,
                                     IDevInstallHost& host)
    : m_host(host), m_programFolder(std::move(programFolder)), m_stagingName(std::move(stagingName)),
      m_liveName(std::move(liveName))
{
    // An empty program folder stays empty, which keeps the paths relative; a slash would turn them
    // into "/K7CtlgNew/".
    if (!m_programFolder.isEmpty() && !m_programFolder.endsWith(u'/'))
        m_programFolder += u'/';
}

bool CDevInstallFolder::HasNewFolder()
{
    const std::string staging = Native(StagingFolder());
    if (!IsRealFolder(staging))
        return false;
    std::error_code error;
    // is_empty answers false on an error, so a folder that cannot be read counts as having
    // content.
    if (!fs::is_empty(staging, error) || error)
        return true;
    // Emptiness is tested, not read from a failed removal: in a read-only
    // program folder an empty staging cannot go and still holds nothing.
    ::rmdir(staging.c_str());
    return false;
}

void CDevInstallFolder::DeleteNewFolder()
{
    if (IsRealFolder(Native(StagingFolder())))
        DeleteDirectoryTree(StagingFolder());
}

bool CDevInstallFolder::StagingHoldsOnlyFiles() const
{
    std::error_code error;
    fs::recursive_directory_iterator it(Native(StagingFolder()), error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // symlink_status looks at the link itself, so a link is refused even when it points to a
        // regular file.
        const fs::file_type type = it->symlink_status(error).type();
        if (error || (type != fs::file_type::regular && type != fs::file_type::directory))
            return false;
    }
    return !error;
}

bool CDevInstallFolder::AskAboutMisfits(const QStringList& incompatible, std::uint32_t incompatibleHeader,
                                        std::uint32_t incompatibleQuestion, const QStringList& extended,
                                        std::uint32_t extendedHeader)
{
    const auto ask = [&](std::uint32_t title, std::uint32_t header, const QStringList& names,
                         std::uint32_t question) {
        if (names.isEmpty())
            return true;
        QStringList lines{LoadResString(title), LoadResString(header)};
        lines += names;
        if (m_host.AskList(lines, question))
            return true;
        return Refuse(kTextInstallFailed, kBaseMbOk | kBaseMbIconWarning);
    };
    // Cancelling the first list has already deleted the staging, so the second is not asked.
    return ask(kTextIncompatibleTitle, incompatibleHeader, incompatible, incompatibleQuestion) &&
           ask(kTextExtendedTitle, extendedHeader, extended, kTextContinueQuestion);
}

bool CDevInstallFolder::Refuse(std::uint32_t number, std::uint32_t boxType)
{
    m_host.ShowMessage(number, boxType);
    DeleteNewFolder();
    return false;
}

DllIdentity CDevInstallFolder::InterfaceIdentity()
{
    DllIdentity identity{0, 0, 0};
    // With zeros, a major version other than 0 counts as incompatible, so the user is asked.
    if (!m_host.GetInterfaceVersion(identity))
        identity = DllIdentity{0, 0, 0};
    return identity;
}

bool CDevInstallFolder::Install()
{
    if (!StagingHoldsOnlyFiles())
        return Refuse(kTextUnknownError, kBaseMbOk);
    return CheckStaging() && ReplaceFolderTree(LiveFolder(), StagingFolder());
}
