/*
 * Loads the modules from the program folder and wires them so that a session's orders pass through
 * the bridge to the real libraries. Load goes from the driver and model libraries to the
 * converter, the bridge and the monitoring library, each relying on those before it, and binds the
 * sessions last, so a failed load leaves the services untouched.
 */
#include "LoaderChain.h"

#include <dlfcn.h>

#include <cstdlib>

#include <QCoreApplication>

#include "ModuleFiles.h"
#include "connexion/ConnexionServices.h"
#include "connexion/SessionComm.h"

QString ProgramModule(const char* name)
{
    // K52_PROGRAM_DIR, when set, wins over the folder of the running executable.
    const char* folder = std::getenv("K52_PROGRAM_DIR");
    return (folder ? QString::fromLocal8Bit(folder) : QCoreApplication::applicationDirPath()) + QLatin1Char('/')
           + QString::fromLatin1(name) + QStringLiteral(K52_MODULE_SUFFIX);
}

bool LoaderChain::Load(QString& error)
{
    m_modules.driver = dlopen(ProgramModule(K52_MODULE_COMM_ETHERNET).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    m_modules.model = dlopen(ProgramModule(K52_MODULE_MODLOG).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_modules.driver || !m_modules.model) {
        error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    m_modules.cause = dlsym(m_modules.driver, "K52_COMM_CAUSE");
    if (m_converter.Load(ProgramModule(K52_MODULE_FORMAT)) != 1) {
        error = QStringLiteral("the format converter does not load");
        return false;
    }
    m_converter.SetModules(&m_modules);
    m_bridge.SetModules(&m_modules);
    if (m_bridge.Load(ProgramModule(K52_MODULE_CHARGEUR)) != 1) {
        error = QStringLiteral("the loader does not load");
        return false;
    }
    m_bridge.SetConverter(&m_converter);
    m_bridge.SetErrorDisplay(0);
    if (m_monitoring.Load(ProgramModule(K52_MODULE_MONITORING)) != 1) {
        error = QStringLiteral("the monitoring library does not load");
        return false;
    }
    m_monitoring.SetLoaderSource([this] { return &m_bridge.MonitoringLoader(); });
    m_monitoring.SetErrorDisplay(0);

    ConnexionServices services = GetConnexionServices();
    // The bound function keeps this object's address, so the chain must outlive any session that
    // may still ask for a loader.
    services.bindLoader = [this](const std::shared_ptr<CSessionComm>& session) -> IConnexionLoader* {
        m_bridge.BindSession(std::static_pointer_cast<IDllLinkSession>(session));
        return &m_orders;
    };
    SetConnexionServices(services);
    return true;
}

void LoaderChain::Unload()
{
    // Users go before what they use: monitoring reads the bridge's loader, the bridge calls the
    // converter, and both were given the module handles closed last.
    m_monitoring.Unload();
    m_bridge.Unload();
    m_converter.Unload();
    for (void** module : {&m_modules.driver, &m_modules.model}) {
        if (*module)
            dlclose(*module);
        *module = nullptr;
    }
    m_modules.cause = nullptr;
}
