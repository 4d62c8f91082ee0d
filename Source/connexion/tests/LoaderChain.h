// The real chain behind a session: loader bridge, format converter, loader,
// Ethernet link driver, monitoring library and block-model library, loaded from the program
// folder, with the session services bound to it.
#pragma once

#include <QString>

#include "connexion/ConnexionLoaderDC46.h"
#include "dll/DllDC43.h"
#include "dll/DllK52DC46.h"

class CSessionComm;

class LoaderChain {
public:
    // Loads the modules and binds the sessions to the bridge; false (with
    // `error`) when a module does not load.
    bool Load(QString& error);
    void Unload();

    CDllK52DC46& Bridge() { return m_bridge; }
    // The orders a session's users send through the bridge.
    IConnexionLoader& Orders() { return m_orders; }

private:
    class Modules : public ILoaderModules {
    public:
        void* GetModelLibrary() override { return model; }
        void* GetSimulatorLibrary() override { return nullptr; }
        void* GetCommLibrary(std::uint32_t) override { return driver; }
        void* GetCommCauseEntry(std::uint32_t) override { return cause; }
        void* model = nullptr;
        void* driver = nullptr;
        void* cause = nullptr;
    };

    Modules m_modules;
    CDllK52DC49 m_converter;
    CDllK52DC46 m_bridge;
    CDllDC43 m_monitoring;
    CConnexionLoaderDC46 m_orders{m_bridge, &m_monitoring};
};

// A module of the program folder (where the tests run).
QString ProgramModule(const char* name);
