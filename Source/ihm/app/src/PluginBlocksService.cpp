/*
 * Puts the installed plug-in block libraries at the workshop's service: it loads them, registers
 * them as plug-in manager and palette source, and runs the install and uninstall dialogs. The
 * libraries belong to the global library manager and are looked up afresh at each use, so without
 * that manager the loading and merging calls do nothing. The language is pushed to them before a
 * load or a dialog, since they name their blocks in it.
 */
#include "app/PluginBlocksService.h"

#include "dll/DllGestDll.h"
#include "dll/DllInstallMetier.h"
#include "fct/FctGestModele.h"
#include "fct/FctServices.h"

CPluginBlocksService::CPluginBlocksService(QString programFolder, std::function<int()> language)
    : m_programFolder(std::move(programFolder)), m_language(std::move(language))
{
}

// The holder forgets its list as the plug-in manager when it goes.
CPluginBlocksService::~CPluginBlocksService()
{
    // Cleared only while this object is still the registered one, so a holder registered since
    // then keeps its place.
    if (GetDevPluginLibraries() == this)
        SetDevPluginLibraries(nullptr);
}

// The libraries name their blocks in the workshop's language, in the
// installers' lists as on the palette.
void CPluginBlocksService::ApplyLanguage()
{
    // Asked of the callback each time, so a change of language counts from the next load or
    // dialog; without a callback the language is 0.
    SetMetierLanguage(static_cast<std::uint32_t>(m_language ? m_language() : 0));
}

CDllGestMetier* CPluginBlocksService::Installed()
{
    CDllGestDll* libraries = GetGestDll();
    return libraries ? libraries->GetInstalledMetiers() : nullptr;
}

bool CPluginBlocksService::DeleteUninstallMarker()
{
    return DeleteMetierUninstallIni(m_programFolder) != 0;
}

void CPluginBlocksService::RunUninstallDialog()
{
    ApplyLanguage();
    CDllInstallMetier installer(m_programFolder, GetDllMetierHost(), IsMetierCompatible);
    installer.RunUninstallDialog();
}

bool CPluginBlocksService::HasNewToInstall()
{
    return HasNewMetierToInstall(m_programFolder) != 0;
}

void CPluginBlocksService::RunInstallDialog()
{
    ApplyLanguage();
    CDllInstallMetier installer(m_programFolder, GetDllMetierHost(), IsMetierCompatible);
    installer.RunInstallDialog();
}

void CPluginBlocksService::LoadAll(int flag)
{
    CDllGestMetier* installed = Installed();
    // Without a library manager the three registrations below keep what they had.
    if (!installed)
        return;
    ApplyLanguage();
    installed->LoadAll(flag != 0);
    SetFctPluginManager(installed);
    // The palette offers their blocks, the function bar's choice lists them.
    SetFctPluginLibraries(installed);
    SetDevPluginLibraries(this);
}

void CPluginBlocksService::RemoveIncompatible()
{
    if (CDllGestMetier* installed = Installed())
        installed->RemoveIncompatible(IsMetierCompatible, GetDllMetierHost());
}

void CPluginBlocksService::MergeDescripteurs(ExecutionTimeTable& table)
{
    if (CDllGestMetier* installed = Installed())
        installed->MergeDescripteurs(table);
}
