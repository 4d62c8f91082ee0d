/*
 * Owns the bridges to the program's libraries and the two plug-in collections, connects them to
 * one another and loads the libraries from the program folder. The constructor only builds and
 * links the objects; LoadAll loads each library and initialises it, in an order that matters. The
 * destructor first waits for running work, then takes the objects down one by one. A single holder
 * is created on demand by GetGestDll and destroyed by DeleteGestDll.
 */
#include "dll/DllGestDll.h"

#include <new>

#include "ModuleFiles.h"
#include "base/BaseGestObjet.h"
#include "fct/FctGestModele.h"
#include "fct/FctServices.h"

namespace {

CDllGestDll* g_holder = nullptr;

QString ModuleFile(const char* name)
{
    return QString::fromLatin1(name) + QStringLiteral(K52_MODULE_SUFFIX);
}

}  // namespace

CDllGestDll::CDllGestDll()
    : m_chargeur(std::make_unique<CDllK52DC46>()),
      m_modele(std::make_unique<CDllDC41>()),
      m_compilateur(std::make_unique<CDllDC42>(m_modele.get())),
      m_monitoring(std::make_unique<CDllDC43>()),
      m_simu(std::make_unique<CDllDC44>()),
      m_decompilateur(std::make_unique<CDllDC45>(m_modele.get())),
      m_commSerial(std::make_unique<CDllK52DC47>()),
      m_commEthernet(std::make_unique<CDllK52DC48>()),
      m_format(std::make_unique<CDllK52DC49>()),
      m_interf(std::make_unique<CDllDC4C>()),
      m_installedMetiers(std::make_unique<CDllGestMetier>()),
      m_newMetiers(std::make_unique<CDllGestMetier>())
{
    m_chargeur->SetConverter(m_format.get());
    m_chargeur->SetMonitoring(m_monitoring.get());
    m_chargeur->SetModules(this);
    // The loader is asked for at each call instead of being stored. The lambda reaches through
    // this, so m_monitoring must not use it once m_chargeur is gone; the destructor releases
    // m_monitoring first.
    m_monitoring->SetLoaderSource([this] { return &m_chargeur->MonitoringLoader(); });
    m_format->SetModules(this);
    m_newMetiers->SelectFolder(CDllGestMetier::kNew);
}

CDllGestDll::~CDllGestDll()
{
    // A compilation still running calls the block-model library: it ends
    // before any library goes.
    m_compilateur->WaitForCompilations();
    // So do the loader's workers, which call the converter, the models and
    // the communication libraries.
    m_chargeur->WaitForWorkers();
    // The global registrations are cleared only while they still point at this collection, so a
    // manager registered later by someone else stays in place.
    if (GetFctPluginManager() == m_installedMetiers.get())
        SetFctPluginManager(nullptr);
    if (GetFctPluginLibraries() == m_installedMetiers.get())
        SetFctPluginLibraries(nullptr);
    m_installedMetiers.reset();
    m_newMetiers.reset();
    m_interf.reset();
    m_modele.reset();
    m_compilateur.reset();
    // m_chargeur outlives m_monitoring by a few steps and must not keep a pointer to it.
    m_chargeur->SetMonitoring(nullptr);
    m_monitoring.reset();
    m_simu.reset();
    m_decompilateur.reset();
    m_chargeur.reset();
    m_commSerial.reset();
    m_commEthernet.reset();
    // Released after m_chargeur, which was given this pointer as its converter.
    m_format.reset();
    if (g_holder == this)
        g_holder = nullptr;
}

QString CDllGestDll::SimulatorFileName(int panelLanguage)
{
    // A language outside 0 to kSimulatorBuildCount - 1 falls back to build 0, so -1 still yields a
    // valid file name.
    const int build = panelLanguage >= 0 && panelLanguage < kSimulatorBuildCount ? panelLanguage : 0;
    return QStringLiteral(K52_MODULE_SIMU_PREFIX "%1" K52_MODULE_SUFFIX).arg(build);
}

int CDllGestDll::LoadAndInit(CDllBase& bridge, const QString& path, DllIdentity& identity)
{
    if (!bridge.Load(path))
        return 0;
    bridge.Init(&identity);  // a failing identity has been reported by the bridge
    return 1;
}

int CDllGestDll::LoadSimulator(const QString& programPath, int position, int panelLanguage)
{
    DllIdentity identity{};
    // position counts the leading characters kept as the folder and must include the final slash,
    // as the file name is appended directly: "/opt/app/prog" with 9 gives "/opt/app/".
    return LoadAndInit(*m_simu, programPath.left(position) + SimulatorFileName(panelLanguage), identity);
}

int CDllGestDll::LoadAll(const QString& programPath, int position, int panelLanguage)
{
    const QString folder = programPath.left(position);
    DllIdentity identity{};
    if (!LoadAndInit(*m_interf, folder + ModuleFile(K52_MODULE_INTERF), identity))
        return 0;
    if (!LoadAndInit(*m_modele, folder + ModuleFile(K52_MODULE_MODLOG), identity))
        return 0;
    if (!LoadAndInit(*m_simu, folder + SimulatorFileName(panelLanguage), identity))
        return 0;
    // m_format stands before m_chargeur because the loader's Init encodes its identity request
    // through the converter. The first failure ends the sequence, and the libraries loaded until
    // then stay loaded.
    const struct {
        CDllBase* bridge;
        const char* file;
    } rest[] = {
        {m_compilateur.get(), K52_MODULE_COMPILATEUR},
        {m_monitoring.get(), K52_MODULE_MONITORING},
        {m_decompilateur.get(), K52_MODULE_DECOMPILATEUR},
        {m_format.get(), K52_MODULE_FORMAT},
        {m_chargeur.get(), K52_MODULE_CHARGEUR},
        {m_commSerial.get(), K52_MODULE_COMM_SERIAL},
        {m_commEthernet.get(), K52_MODULE_COMM_ETHERNET},
    };
    for (const auto& step : rest) {
        if (!LoadAndInit(*step.bridge, folder + ModuleFile(step.file), identity))
            return 0;
    }
    return 1;
}

CDllDC47* CDllGestDll::GetDllComm() const
{
    // Without a bound session there is no link kind to choose by, so callers must expect null.
    const IDllLinkSession* session = m_chargeur->GetBoundSession();
    if (!session)
        return nullptr;
    if (session->GetLinkKind() != kCommLinkSerial)
        return m_commEthernet.get();
    return m_commSerial.get();
}

void* CDllGestDll::GetCommLibrary(std::uint32_t linkKind)
{
    // Every kind other than serial is served by the Ethernet library, here as in GetDllComm and
    // GetCommCauseEntry.
    if (linkKind != kCommLinkSerial)
        return m_commEthernet->GetModuleHandle();
    return m_commSerial->GetModuleHandle();
}

void* CDllGestDll::GetCommCauseEntry(std::uint32_t linkKind)
{
    return reinterpret_cast<void*>(linkKind != kCommLinkSerial ? m_commEthernet->CauseEntry()
                                                               : m_commSerial->CauseEntry());
}

CDllGestDll* GetGestDll()
{
    if (!g_holder) {
        try {
            g_holder = new CDllGestDll();
        } catch (const std::bad_alloc&) {
            // g_holder is still null after a failed allocation, so the next call tries again.
            return nullptr;
        }
    }
    return g_holder;
}

void DeleteGestDll()
{
    delete g_holder;
    g_holder = nullptr;
}
