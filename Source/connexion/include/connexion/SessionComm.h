// Connection sessions: one per document key, each deciding when the link to
// its controller is opened (on the first exchange that needs it), kept alive
// (KEEP_ALIVE 15 s after the last exchange) and closed (120 s without
// exchange, a change of its link parameters, another document asking, a
// link failure). The sessions and their timers live on the user-interface
// thread; the keep-alive order runs on a loader worker, which holds its
// session by a shared reference and may close it there.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include <QString>

#include "connexion/ParamComm.h"
#include "dll/LoaderHost.h"

class CDevVexa;
class IConnexionLoader;

class CSessionComm : public IDllLinkSession, public std::enable_shared_from_this<CSessionComm> {
public:
    static constexpr std::uint32_t kKeepAliveMs = 15000;
    static constexpr std::uint32_t kOwnController = 5;

    explicit CSessionComm(int idleTimeoutSeconds);
    ~CSessionComm() override;
    CSessionComm(const CSessionComm&) = delete;
    CSessionComm& operator=(const CSessionComm&) = delete;

    // --- what the loader bridge asks
    std::uint32_t GetLinkKind() const override { return m_params.GetLinkKind(); }
    int GetState() const override { return m_state.load(); }
    // Entering a loader call (3) notes whether the call counts as use: every
    // call does but the keep-alive (see GetIdleSeconds).
    void SetState(int state) override;
    CommLinkContext* GetParamComm() override { return m_params.Link(); }
    int Open(bool refresh) override { return Open(refresh, nullptr); }
    // Opens the link when closed and identifies the controller (its
    // description into `device` when given); otherwise touches it when asked.
    // 1 when the link is open; 0 when it could not be opened or the person
    // gave up its identification (the link is then closed again).
    int Open(bool touch, CDevVexa** device);
    int Close() override;
    // While cancelled the session opens no link: a closed session stays
    // closed, and the failures of its exchanges are not reported.
    bool IsCancelled() const { return m_cancelled.load(); }

    // Binds this session to the loader bridge; its orders, or null.
    IConnexionLoader* GetDllChargeur();
    int SendKeepAlive();
    void StampTime();
    void Touch();
    // 0 while closed or inside a loader call; a real exchange in progress
    // also counts as use, however long it lasts. The keep-alive never does:
    // a session that only sends keep-alives closes when idle.
    std::int64_t GetIdleSeconds();
    int GetIdleTimeout() const { return m_idleTimeout; }
    void StartKeepAlive();
    void RestartKeepAlive();
    void StopKeepAlive();
    std::uint32_t GetKeepAliveTimerId() const { return m_keepAliveTimer.load(); }
    // The timer id went to another session: this one no longer owns it.
    void ForgetKeepAliveTimer() { m_keepAliveTimer.store(0); }

    void UpdateDisplayName();
    const QString& GetDisplayName() const { return m_displayName; }
    void SetPortCom(const QString& text);
    void SetLinkKind(std::uint32_t kind);
    // Another address closes the link first; the label is taken in any case.
    void SetEthernet(std::uint32_t address, const QString& label);
    // Another name closes the link first, and the controller of that name
    // at the address gives the TCP port.
    void SetPeerName(const QString& text);
    const CParamComm& Params() const { return m_params; }

    std::int64_t GetOpeningTime() const { return m_openingTime.load(); }
    std::int64_t GetLastExchangeTime() const { return m_lastExchange.load(); }

private:
    // The orders to end this session's link with: its own binding.
    IConnexionLoader* OwnLoader();

    std::atomic<std::uint32_t> m_keepAliveTimer{0};
    std::atomic<int> m_state{kClosed};
    // Whether the loader call in progress (state 3) is a real exchange.
    std::atomic<bool> m_exchangeIsUse{true};
    std::atomic<std::int64_t> m_openingTime{0};
    std::atomic<std::int64_t> m_lastExchange{0};
    CParamComm m_params;
    int m_idleTimeout;
    QString m_displayName;
    // The orders this session was last bound to.
    std::atomic<IConnexionLoader*> m_loader{nullptr};
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_cancelled{false};
    friend class CGestSessionComm;
    // Where the keep-alive worker leaves its code: it may outlive the session.
    std::int32_t* m_keepAliveResult;
};

// The keep-alive timers by id; the sessions are not owned.
class CMapTimerSession {
public:
    std::shared_ptr<CSessionComm> Find(std::uint32_t id) const;
    void Remove(std::uint32_t id);
    // Another session still registered under the id is closed first.
    void Set(std::uint32_t id, const std::shared_ptr<CSessionComm>& session);
    bool Contains(std::uint32_t id) const { return m_sessions.count(id) != 0; }

private:
    std::map<std::uint32_t, std::weak_ptr<CSessionComm>> m_sessions;
};

CMapTimerSession& GetMapTimerSession();
void KeepAliveTimerProc(std::uint32_t id);

// The sessions by document key (null: the current document).
class CGestSessionComm {
public:
    static constexpr std::uint32_t kIdleCheckMs = 5000;
    static constexpr int kIdleTimeoutSeconds = 120;

    CGestSessionComm();
    ~CGestSessionComm();
    CGestSessionComm(const CGestSessionComm&) = delete;
    CGestSessionComm& operator=(const CGestSessionComm&) = delete;

    // Closes and deletes the session of the key asked for last when the key
    // differs, then the session of the key, made on first use.
    CSessionComm* GetSession(const void* key);
    std::shared_ptr<CSessionComm> GetSessionRef(const void* key);
    // The session of the key when it exists: nothing made, none closed.
    CSessionComm* FindSession(const void* key) const;
    IConnexionLoader* GetDllChargeur(const void* key);
    void CloseDocSession(const void* key);
    void CheckIdleSessions();
    // The person gave up the controller operation in progress: every session
    // opens no link, the links' waits on the network end at once and their
    // exchanges fail, unreported.
    void CancelExchanges();
    // Once the operation's calls have ended (user-interface thread): the
    // sessions it cancelled are closed, with nothing more sent, and the
    // links serve the next operation.
    void EndCancel();
    bool ExchangesCancelled() const { return m_cancelled.load(); }
    const void* LastKey() const { return m_lastKey; }
    std::size_t SessionCount() const { return m_sessions.size(); }

private:
    std::map<const void*, std::shared_ptr<CSessionComm>> m_sessions;
    std::atomic<bool> m_cancelled{false};
    std::uint32_t m_idleTimer = 0;
    const void* m_lastKey = nullptr;
};

// The process's manager, made (with its idle check) on first use.
CGestSessionComm* GetGestSessionComm();
// The session of the key when the manager and it exist; for readers of the
// link's state, which must neither make a session nor close another key's.
CSessionComm* FindSessionComm(const void* key);
// At exit: closes every session, forgets the timer and port tables.
void DeleteGestSessionComm();
void IdleSessionTimerProc(std::uint32_t id);

// Begins the link (DEBUT_CONNECTION, condition 0 meaning 4), tests the
// controller and finds how to identify it: `identify` 1 from its identity,
// else from `reference` (the product range read when none is given).
int OpenConnexionChargeur(IConnexionLoader& loader, int& identify, int reportAll, QString& reference,
                          std::uint8_t condition);
// Ends the link (FIN_CONNECTION, condition 0 meaning 4).
int FinConnexionChargeur(IConnexionLoader& loader, std::uint8_t condition);
