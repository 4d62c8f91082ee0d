// The loader bridge core: the exchange area shared with the format converter,
// the one locked call of the loader entry K5DC46_CHARGEUR, the session around
// controller exchanges, the trace of each call and the texts of the loader's
// results. The loader orders are CDllK52DC46's.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QString>

#include "CommEntries.h"
#include "LoaderExchangeArea.h"
#include "platform/ZeroedPages.h"
#include "dll/DllBase.h"
#include "dll/DllTargetSettings.h"
#include "dll/LoaderHost.h"

// Loader destinations.
enum LoaderDestination : std::uint32_t {
    kLoaderNone = 0,
    kLoaderController = 1,
    kLoaderSimulator = 3,
    kLoaderOtherSimulation = 4,
    kLoaderControllerOwn = 5,
    kLoaderImageFile = 6,
    kLoaderXmlFile = 7,
};

// Progress kinds of CDllDC46::CallChargeur.
enum LoaderProgressKind : int { kNoProgress = 0, kLoaderProgress = 1, kFirmwareProgress = 2 };

// Loader results the bridge itself gives or reads.
enum LoaderResult : std::int32_t {
    kLoaderOk = 0,
    kLoaderNoAnswer = 10,
    kLoaderNotForDestination = 11,
    kLoaderForbidden = 12,
    kLoaderBadArgument = 15,
    kLoaderNoConverter = 16,
    kLoaderUndecodable = 96,
    kLoaderNoEntry = 97,
};

inline bool IsControllerDestination(std::uint32_t destination)
{
    return destination == kLoaderController || destination == kLoaderControllerOwn;
}

class CDllDC46 : public CDllBase {
public:
    static constexpr std::size_t kTargetDataSize = kTargetDataBytes;

    CDllDC46();
    ~CDllDC46() override;

    // Resolves K5DC46_CHARGEUR (text 37038); clears the target data.
    int Load(const QString& path) override;
    void Unload() override;

    // The text of a loader result into `text` (with the text `extraText`
    // after it when not 0), shown while the display is on. 1 for 0, 21 and 22
    // (text untouched); otherwise the box's answer, 0 when nothing is shown.
    virtual int ReportError(std::int32_t code, QString* text = nullptr, std::uint32_t extraText = 0);

    // One loader call. `responseLength` gives the response buffer's capacity
    // on entry and the response's length on return.
    std::int32_t CallChargeur(std::uint32_t order, std::uint32_t destination, const std::uint8_t* request,
                              std::uint32_t requestLength, std::uint8_t* response, std::uint32_t* responseLength,
                              int progressKind);

    LoaderExchangeArea& Area() { return *m_area; }
    // The converter keeps an order's state in the area, and orders may come
    // from two threads at once (a program read on a worker while the window
    // reads the clock): each conversion of a request or of an answer holds
    // this, never a loader call, which may wait long for the controller.
    std::unique_lock<std::recursive_mutex> LockArea() { return std::unique_lock(m_areaLock); }
    // The connected controller's settings, as its identification left them.
    DllTargetSettings& TargetSettings() { return m_targetSettings; }
    // The target-data block: values read by the monitoring and parameter orders.
    std::uint8_t* GetTargetData() { return m_area->targetData; }
    // Zeroes the zones of the area and empties the daughter-board record's
    // Modbus maps; the target data stays.
    void ClearBuffers();
    // The plug-in directory and slot table of the area, which a program write
    // packs against as the last plug-in listing or load left them: taken as
    // one block, and put back after orders for another destination that
    // rebuilt them (a block of another size is ignored).
    std::vector<std::uint8_t> SaveMetierZones() const;
    void RestoreMetierZones(const std::vector<std::uint8_t>& zones);
    // Frees every record of the daughter-board record's Modbus server map
    // (FreeMap1) or client map (FreeMap2) and empties it.
    void FreeMap1();
    void FreeMap2();

    // The link parameters of the bound session, or null.
    CommLinkContext* GetParamComm();
    // 1 for destinations other than 1 and 5; 0 without a bound session;
    // otherwise the session's Open (refreshing it unless the order is a keep-alive).
    int EnsureSession(std::uint32_t destination, std::uint32_t order);
    // Closes the bound session after a controller call answered 10.
    void AfterCall(std::uint32_t destination, std::int32_t result);
    // Whether this thread's last loader call was refused because its session
    // could not be opened: the opening has told the user already, so the
    // refused order does not say it a second time. Reading it clears it.
    static bool TakeRefusedUnopened();

    // A session binds itself before use and unbinds itself when it goes
    // (under the library lock, so that no loader call is using it then).
    void BindSession(IDllLinkSession* session);
    void UnbindSession(IDllLinkSession* session);
    IDllLinkSession* GetBoundSession() const { return m_session.load(); }
    // A session bound with its owner: a worker that serves it later holds it
    // by this reference, and finds it gone once its owner has let it go.
    void BindSession(const std::shared_ptr<IDllLinkSession>& session);
    // The reference of the session bound now; empty when it was bound by
    // pointer alone.
    std::weak_ptr<IDllLinkSession> GetBoundSessionRef() const;

    // While one lives, the loader calls of this thread on `bridge` use
    // `session` in place of the bound session (a worker serving the session
    // that started it, whichever is bound by then).
    class ServedSession {
    public:
        ServedSession(const CDllDC46& bridge, IDllLinkSession* session);
        ~ServedSession();
        ServedSession(const ServedSession&) = delete;
        ServedSession& operator=(const ServedSession&) = delete;

    private:
        const CDllDC46* m_previousBridge;
        IDllLinkSession* m_previousSession;
    };

    // While one lives, ReportError on this thread fills the text and shows
    // no box: for loader orders run under the library lock, where waiting
    // for the user interface could wait for a thread waiting for the lock.
    class QuietReports {
    public:
        QuietReports();
        ~QuietReports();
        QuietReports(const QuietReports&) = delete;
        QuietReports& operator=(const QuietReports&) = delete;
    };

    // The sibling modules handed to the loader (not owned; null: none).
    void SetModules(ILoaderModules* modules) { m_modules = modules; }
    static void SetProgressCallbacks(LoaderProgressFunction loader, LoaderProgressFunction firmware);

    // The process-wide library lock (re-entrant), shared with the monitoring bridge.
    static void EnterDllLock();
    static void LeaveDllLock();

    // The communication library's account of why a loader call failed on
    // the link: its cause code (0: none) and its fields, one a line. Read
    // under the library lock as the call ends, since the next call on the
    // link, another thread's maybe, gives the link another.
    struct LinkCause {
        std::int32_t code = 0;
        std::string detail;
    };
    // The monitoring's worker met a failure that ends the session: the cause
    // of its last loader call is the one that the session's failure box
    // tells, on the window's thread, whose own calls (the session's stop)
    // know nothing of it. The first box shown that has no cause of its own
    // takes it; a new monitoring forgets it.
    static void KeepThisThreadsCauseForTheSession();
    static void ForgetTheSessionsCause();

protected:
    ILoaderModules* GetModules() const { return m_modules; }
    // Whether a QuietReports lives on this thread.
    static bool ReportsQuiet();

    // This thread's last loader call's LinkCause.
    static const LinkCause& LastLinkCause();
    // The cause kept for the session's failure box; `take` forgets it.
    static LinkCause SessionsCause(bool take);

private:
    // The session this thread's calls use: the served one, else the bound one.
    IDllLinkSession* Session() const;

    // The Modbus maps of the area's daughter-board record, which points at them.
    CarteFilleServerMap m_servers;
    CarteFilleClientMap m_clients;
    // Zero pages: the program image part is touched only by a transfer.
    k52::platform::ZeroedPagesPtr<LoaderExchangeArea> m_area;
    std::recursive_mutex m_areaLock;
    K5dc46ChargeurEntry m_entry = nullptr;
    std::atomic<IDllLinkSession*> m_session{nullptr};
    mutable std::mutex m_sessionRefLock;
    std::weak_ptr<IDllLinkSession> m_sessionRef;
    ILoaderModules* m_modules = nullptr;
    DllTargetSettings m_targetSettings;
};
