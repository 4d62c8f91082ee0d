// The start-up installers of a new catalogue and new controller binaries as
// the shell's start-up sequence sees them, and what they ask of the program
// while no window exists yet.
#pragma once

#include <functional>

#include "app/ShellNeighbours.h"
#include "install/DevInstall.h"

// Messages by number through the message routine, the list question through
// the given asker, the interface identity through the given reader (by
// default the library holder's simulator build), and no link: no session
// exists at start-up.
class CStartupInstallHost : public IDevInstallHost {
public:
    // Answers the list dialog's button: OK (1) or Cancel (2).
    using ListAsker = std::function<int(const QStringList& lines, std::uint32_t question)>;
    using IdentityReader = std::function<bool(DllIdentity& identity)>;

    explicit CStartupInstallHost(ListAsker askList, IdentityReader identity = {});

    int ShowMessage(std::uint32_t number, std::uint32_t boxType) override;
    bool AskList(const QStringList& lines, std::uint32_t question) override;
    bool GetInterfaceVersion(DllIdentity& identity) override;
    DevBinaryLink GetBinaryLink() override { return {}; }

private:
    ListAsker m_askList;
    IdentityReader m_identity;
};

// An installer as a waiting folder of the start-up sequence.
class CPendingInstall : public IPendingFolder {
public:
    explicit CPendingInstall(CDevInstallFolder& installer) : m_installer(installer) {}
    bool HasNewFolder() override { return m_installer.HasNewFolder(); }
    bool Install() override { return m_installer.Install(); }
    void DeleteNewFolder() override { m_installer.DeleteNewFolder(); }

private:
    CDevInstallFolder& m_installer;
};

// Both installers over a program folder, with their waiting folders.
struct StartupInstallers {
    StartupInstallers(const QString& programFolder, IDevInstallHost& host)
        : catalogue(programFolder, host), binaries(programFolder, host)
    {
    }
    // Sets them as the neighbours' new catalogue and new binaries.
    void Wire(ShellNeighbours& neighbours)
    {
        neighbours.newCatalogue = &pendingCatalogue;
        neighbours.newBinaries = &pendingBinaries;
    }

    CDevInstallCatalogue catalogue;
    CDevInstallBinaire binaries;
    CPendingInstall pendingCatalogue{catalogue};
    CPendingInstall pendingBinaries{binaries};
};
