// The installers of a new controller catalogue ("K7CtlgNew/" in place of
// "K7Ctlg/") and of new controller firmware binaries ("K7dc27New/" in place
// of "K7dc27/"), both folders directly under the program folder. A staging
// folder is a drop zone: it is taken only as a real folder, never through a
// link, and a staged tree holding anything but files and folders is broken.
#pragma once

#include "base/BaseInstall.h"
#include "install/DevInstallHost.h"

#include <QString>
#include <QStringList>

// What both installers share: the staging folder, the live folder it
// replaces, and the user's answers.
class CDevInstallFolder : public CBaseInstall {
public:
    // A staging folder with content. An empty one is removed silently.
    bool HasNewFolder();
    // Deletes the staging folder with everything in it.
    void DeleteNewFolder();
    // Checks what is staged, asks the user when something does not fit and
    // puts the staging in place of the live folder; true when it did. A
    // refusal or a broken staging deletes the staging; a failed swap keeps it
    // for the next start, the live folder unchanged.
    virtual bool Install();

    QString StagingFolder() const { return m_programFolder + m_stagingName + u'/'; }
    QString LiveFolder() const { return m_programFolder + m_liveName + u'/'; }

protected:
    CDevInstallFolder(QString programFolder, QString stagingName, QString liveName, IDevInstallHost& host);

    // Checks the staged files against the interface and asks the user; false
    // once the staging was refused (and deleted).
    virtual bool CheckStaging() = 0;
    // The lists of what does not fit, each asked with its own lines; false
    // (after 37171, staging deleted) when the user cancels one.
    bool AskAboutMisfits(const QStringList& incompatible, std::uint32_t incompatibleHeader,
                         std::uint32_t incompatibleQuestion, const QStringList& extended,
                         std::uint32_t extendedHeader);
    // Fails with a message by number: the staging goes.
    bool Refuse(std::uint32_t number, std::uint32_t boxType);
    DllIdentity InterfaceIdentity();

    IDevInstallHost& m_host;

private:
    // True when the staging holds only regular files and folders.
    bool StagingHoldsOnlyFiles() const;

    QString m_programFolder;  // ends in '/'
    QString m_stagingName;
    QString m_liveName;
};

class CDevInstallCatalogue : public CDevInstallFolder {
public:
    CDevInstallCatalogue(const QString& programFolder, IDevInstallHost& host);

    bool Install() override;
    // Set once the new catalogue replaced the old one.
    bool IsInstalled() const { return m_installed; }

protected:
    // The staged catalogue is read into an instance of its own, never the
    // process's catalogue, without registering anything.
    bool CheckStaging() override;

private:
    bool m_installed = false;
};

class CDevInstallBinaire : public CDevInstallFolder {
public:
    CDevInstallBinaire(const QString& programFolder, IDevInstallHost& host);

protected:
    bool CheckStaging() override;
};
