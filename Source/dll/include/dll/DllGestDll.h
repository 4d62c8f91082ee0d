// The library holder: the one object of the process that owns a bridge per
// back-end library, loads the libraries at start-up in their fixed order and
// unloads them all at exit.
#pragma once

#include <memory>

#include <QString>

#include "dll/DllDC41.h"
#include "dll/DllDC42.h"
#include "dll/DllDC43.h"
#include "dll/DllDC44.h"
#include "dll/DllDC45.h"
#include "dll/DllDC47.h"
#include "dll/DllDC49.h"
#include "dll/DllGestMetier.h"
#include "dll/DllK52DC46.h"
#include "dll/LoaderHost.h"

// The holder hands the loader and the converter the handles of their sibling
// modules.
class CDllGestDll : private ILoaderModules {
public:
    CDllGestDll();
    // Deletes, in this order, the installed and the new plug-in lists, then
    // the interface, model, compiler, monitoring, simulator, decompiler,
    // loader, serial, Ethernet and converter bridges (each unloads its library).
    ~CDllGestDll() override;
    CDllGestDll(const CDllGestDll&) = delete;
    CDllGestDll& operator=(const CDllGestDll&) = delete;

    // Loads and identifies the ten libraries from the folder of
    // `programPath` (its first `position` characters, the folder of the
    // running program, ending in '/'): interface, models, simulator build,
    // compiler, monitoring, decompiler, converter, loader, serial and
    // Ethernet communication. Stops at the first library that does not load
    // (the earlier ones stay loaded): 0. A failing identity does not stop it.
    int LoadAll(const QString& programPath, int position, int panelLanguage);
    // Loads and identifies the simulator build of the panel language (builds
    // 0 to 4; any other index takes build 0); 1 when it loaded.
    int LoadSimulator(const QString& programPath, int position, int panelLanguage);

    // The simulator build's file name for a panel language.
    static QString SimulatorFileName(int panelLanguage);

    CDllK52DC46* GetDllChargeur() const { return m_chargeur.get(); }
    CDllDC41* GetDllModele() const { return m_modele.get(); }
    CDllDC42* GetDllCompilateur() const { return m_compilateur.get(); }
    CDllDC43* GetDllMonitoring() const { return m_monitoring.get(); }
    CDllDC44* GetDllSimu() const { return m_simu.get(); }
    CDllDC45* GetDllDecompilateur() const { return m_decompilateur.get(); }
    CDllK52DC47* GetDllCommSerial() const { return m_commSerial.get(); }
    CDllK52DC48* GetDllCommEthernet() const { return m_commEthernet.get(); }
    CDllK52DC49* GetDllFormat() const { return m_format.get(); }
    CDllDC4C* GetDllInterf() const { return m_interf.get(); }
    // The plug-in block library lists: the installed libraries (loaded at
    // start-up) and the delivered ones (never filled at start).
    CDllGestMetier* GetInstalledMetiers() const { return m_installedMetiers.get(); }
    CDllGestMetier* GetNewMetiers() const { return m_newMetiers.get(); }

    // The communication bridge of the session bound to the loader bridge:
    // Ethernet for a network link, serial/USB for link kind 0; null when no
    // session is bound.
    CDllDC47* GetDllComm() const;

private:
    void* GetModelLibrary() override { return m_modele->GetModuleHandle(); }
    void* GetSimulatorLibrary() override { return m_simu->GetModuleHandle(); }
    void* GetCommLibrary(std::uint32_t linkKind) override;
    void* GetCommCauseEntry(std::uint32_t linkKind) override;

    // Load then, when it loaded, Init with the shared identity record.
    static int LoadAndInit(CDllBase& bridge, const QString& path, DllIdentity& identity);

    std::unique_ptr<CDllK52DC46> m_chargeur;
    std::unique_ptr<CDllDC41> m_modele;
    std::unique_ptr<CDllDC42> m_compilateur;
    std::unique_ptr<CDllDC43> m_monitoring;
    std::unique_ptr<CDllDC44> m_simu;
    std::unique_ptr<CDllDC45> m_decompilateur;
    std::unique_ptr<CDllK52DC47> m_commSerial;
    std::unique_ptr<CDllK52DC48> m_commEthernet;
    std::unique_ptr<CDllK52DC49> m_format;
    std::unique_ptr<CDllDC4C> m_interf;
    std::unique_ptr<CDllGestMetier> m_installedMetiers;
    std::unique_ptr<CDllGestMetier> m_newMetiers;
};

// The holder, created with its bridges on first use; null when it cannot be made.
CDllGestDll* GetGestDll();
// Deletes the holder (exit); the next GetGestDll makes a new one.
void DeleteGestDll();
