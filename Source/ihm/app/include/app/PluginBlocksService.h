// The plug-in block libraries as start-up sees them: the pending uninstall
// and install of the program folder, then the holder's installed libraries,
// which become the program model's plug-in manager and give the catalogue
// their execution times.
#pragma once

#include <functional>

#include <QString>

#include "app/ShellNeighbours.h"
#include "dev/DevServices.h"

class CDllGestMetier;

class CPluginBlocksService : public IPluginBlocks, public IDevPluginLibraries {
public:
    // `language` gives the user-interface language the libraries take.
    CPluginBlocksService(QString programFolder, std::function<int()> language);
    ~CPluginBlocksService() override;
    CPluginBlocksService(const CPluginBlocksService&) = delete;
    CPluginBlocksService& operator=(const CPluginBlocksService&) = delete;

    bool DeleteUninstallMarker() override;
    void RunUninstallDialog() override;
    bool HasNewToInstall() override;
    void RunInstallDialog() override;
    // Loads the installed libraries, registering their models when `flag`
    // is not 0, and answers the program model's plug-in lookups from them.
    void LoadAll(int flag) override;
    void RemoveIncompatible() override;
    // The catalogue's execution-time tables take the libraries' descriptors.
    void MergeDescripteurs(ExecutionTimeTable& table) override;

private:
    static CDllGestMetier* Installed();
    void ApplyLanguage();

    QString m_programFolder;
    std::function<int()> m_language;
};
