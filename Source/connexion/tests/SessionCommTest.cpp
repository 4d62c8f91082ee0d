/*
 * Drives communication sessions through a scripted loader and a clock that moves only when a test
 * advances it, so that timeouts of minutes run at once. A session asked of the manager is opened,
 * which sends a sequence of orders to the loader and arms a keep-alive timer; the tests then
 * compare the loader's log, the session's state and the timer table. The loader, the timers and
 * the bound session live in the fixture, while the manager, the timer map and the port map are
 * reached through global functions. Some cases close a session from a worker thread, and there the
 * timer's removal waits until the main thread processes its events. The last cases cancel
 * operations and check in what order links are aborted, sessions closed and links resumed.
 */
#include <condition_variable>
#include <functional>
#include <thread>

#include <QCoreApplication>

#include "ConnexionTestSupport.h"
#include "dll/DllCallHost.h"

namespace {

// Only the addresses of these two serve, as distinct session keys; their values are not read.
int KeyA = 0, KeyB = 0;

// Puts the fixture's loader behind the sessions, so that what a session sends can be read back
// from the loader's log.
class SessionTest : public ConnexionTest {
protected:
    SessionTest()
    {
        manager = GetGestSessionComm();
        // The current services are copied and only the loader binding is replaced, so that
        // whatever else is already set there stays in force.
        ConnexionServices services = GetConnexionServices();
        services.bindLoader = [this](const std::shared_ptr<CSessionComm>& session) -> IConnexionLoader* {
            // Kept as a weak reference: a shared one would hold a dropped session alive, and the
            // tests that expect its deletion would fail.
            bound = session;
            return &loader;
        };
        SetConnexionServices(services);
    }

    // Uses EXPECT because a gtest ASSERT cannot return from a function that yields a value; after
    // a failed open the caller still gets the session. The pointer does not own it: asking the
    // manager for another key deletes the session, so it must not be used after that.
    CSessionComm* OpenSession(const void* key)
    {
        CSessionComm* session = manager->GetSession(key);
        EXPECT_EQ(session->Open(true), 1);
        return session;
    }

    CGestSessionComm* manager = nullptr;
    std::weak_ptr<CSessionComm> bound;
};

TEST_F(SessionTest, AFirstOpenConnectsTestsAndIdentifiesASecondOnlyRearmsTheKeepAlive)
{
    CSessionComm* session = OpenSession(nullptr);
    EXPECT_EQ(loader.Orders(),
              (std::vector<std::string>{"DEBUT_CONNECTION", "STATUS", "GAMME_PRODUIT_K52", "IDENTITE_CIBLE"}));
    EXPECT_EQ(loader.conditions.front(), 4) << "condition 0 becomes 4";
    EXPECT_EQ(session->GetState(), IDllLinkSession::kOpen);
    const std::uint32_t timer = session->GetKeepAliveTimerId();
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(GetMapTimerSession().Find(timer).get(), session);

    loader.ClearLog();
    // Ten seconds is short of the 15 s keep-alive, so the timer is still pending. The second
    // opening moves its due time from 15 s to 25 s after the first one, under the same timer id.
    timers.Advance(10000);
    EXPECT_EQ(session->Open(true), 1);
    EXPECT_TRUE(loader.Orders().empty()) << "an open session sends nothing";
    EXPECT_EQ(timers.timers.at(timer).due, timers.nowMs + CSessionComm::kKeepAliveMs) << "re-armed";
}

TEST_F(SessionTest, KeepAlivesFollowTheLastExchangeAndAloneCloseTheSessionAfterTwoMinutes)
{
    CSessionComm* session = OpenSession(nullptr);
    loader.ClearLog();
    // Stops one millisecond short of the period, then steps over it, which pins the keep-alive to
    // exactly 15000 ms.
    timers.Advance(14999);
    EXPECT_EQ(loader.Count("KEEP_ALIVE"), 0);
    timers.Advance(1);
    EXPECT_EQ(loader.Count("KEEP_ALIVE"), 1) << "15 s after the last exchange";
    timers.Advance(15000);
    EXPECT_EQ(loader.Count("KEEP_ALIVE"), 2) << "then every 15 s";

    // Nothing but keep-alives: closed by the idle check between 120 and 125 s.
    timers.Advance(120000 - timers.nowMs);
    // At 120 s exactly the session is still open, as the limit has to be passed; the next check,
    // within the following 5 s, closes it.
    EXPECT_EQ(session->GetState(), IDllLinkSession::kOpen);
    timers.Advance(5000);
    EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed);
    EXPECT_EQ(loader.Count("FIN_CONNECTION"), 1);
    EXPECT_EQ(session->GetKeepAliveTimerId(), 0u);
}

TEST_F(SessionTest, ASessionInsideALoaderCallIsNeverIdle)
{
    CSessionComm* session = OpenSession(nullptr);
    // The state alone marks the call in progress. Five minutes then pass, more than twice the idle
    // limit, and the idle time still reads 0.
    session->SetState(IDllLinkSession::kExchanging);
    timers.Advance(300000);
    EXPECT_EQ(session->GetIdleSeconds(), 0);
    EXPECT_EQ(session->GetState(), IDllLinkSession::kExchanging);
    EXPECT_EQ(loader.Count("FIN_CONNECTION"), 0);
}

// As the loader bridge runs one call on the calling thread: the session
// opened (touched for every order but the keep-alive), the call in progress
// (state 3) while `during` runs, then back to open.
void BridgeCall(CSessionComm& session, bool keepAlive, const std::function<void()>& during)
{
    // The argument of Open tells whether this opening counts as use, so a keep-alive passes false.
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(session.Open(!keepAlive), 1);
    session.SetState(IDllLinkSession::kExchanging);
    during();
    session.SetState(IDllLinkSession::kOpen);
}

// An idle check that meets a keep-alive in progress leaves the session's
// idle time as it was: keep-alives alone close the session after two
// minutes even when every check but the last meets one. A real exchange in
// progress counts as use however long it lasts.
TEST_F(SessionTest, AKeepAliveInProgressIsNoUseARealExchangeInProgressIs)
{
    CSessionComm* session = OpenSession(nullptr);
    // Twenty-four rounds of 5 s reach 120 s. In each the clock moves first, and the keep-alive
    // call then begins and ends without time passing.
    for (int second = 5; second <= 120; second += 5) {
        timers.Advance(5000);
        BridgeCall(*session, true, [&] { EXPECT_EQ(session->GetIdleSeconds(), 0) << "inside a call"; });
    }
    // Idle time read 0 inside the calls but is back at the full 120 s once they are over: the zero
    // is an answer given during a call, not a reset of the count.
    EXPECT_EQ(session->GetIdleSeconds(), 120) << "the keep-alives were no use";
    timers.Advance(5000);
    EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed) << "the first check past 120 s closes it";

    session = OpenSession(nullptr);
    // A real exchange on a worker thread (the window's call runner): the
    // bridge opened the session on the user-interface thread.
    ASSERT_EQ(session->Open(true), 1);
    // Joined at once, so the state is set from another thread yet is settled before the clock
    // moves; no two threads touch the session together.
    std::thread([&] { session->SetState(IDllLinkSession::kExchanging); }).join();
    timers.Advance(300000);
    EXPECT_EQ(session->GetState(), IDllLinkSession::kExchanging) << "never closed inside a call";
    EXPECT_EQ(session->GetIdleSeconds(), 0);
    // Ending the call must not bring back the 300 s that passed during it, or the next idle check
    // would close a session that has just been used.
    session->SetState(IDllLinkSession::kOpen);
    EXPECT_EQ(session->GetIdleSeconds(), 0) << "the long exchange was use";
}

TEST_F(SessionTest, AFailedOpenEndsTheConnectionAndAnswersZero)
{
    for (const char* failing : {"DEBUT_CONNECTION", "STATUS", "GAMME_PRODUIT_K52"}) {
        SCOPED_TRACE(failing);
        // Answers stay set from one round to the next, so the three orders are put back to success
        // before one is made to fail. Without this the second round would still stop at
        // DEBUT_CONNECTION.
        for (const char* order : {"DEBUT_CONNECTION", "STATUS", "GAMME_PRODUIT_K52"})
            loader.Answer(order, 1, 0);
        loader.Answer(failing, 0, 10);
        loader.ClearLog();
        CSessionComm* session = manager->GetSession(nullptr);
        EXPECT_EQ(session->Open(true), 0);
        EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed);
        EXPECT_EQ(session->GetKeepAliveTimerId(), 0u);
        // The end order is expected even when DEBUT_CONNECTION itself failed, and exactly once
        // whichever step stopped the opening.
        EXPECT_EQ(loader.Count("FIN_CONNECTION"), 1);
        EXPECT_EQ(loader.Count("IDENTITE_CIBLE"), 0);
    }
}

TEST_F(SessionTest, StatusTwentyIsReportedOnlyWithReportAllAndTenNeverOpens)
{
    loader.Answer("STATUS", 0, 20);
    // Starts at -1, which neither call should leave, so that the 0 expected after the first call
    // proves it was written.
    int identify = -1;
    QString reference;
    loader.errorDisplay = 1;
    EXPECT_EQ(OpenConnexionChargeur(loader, identify, 0, reference, 0), 1);
    EXPECT_TRUE(loader.reported.empty());
    EXPECT_EQ(identify, 0) << "described from the product range";
    reference = QStringLiteral("SR3B101");
    EXPECT_EQ(OpenConnexionChargeur(loader, identify, 1, reference, 0), 1);
    EXPECT_EQ(loader.reported, std::vector<std::int32_t>{20});
    EXPECT_EQ(identify, 1) << "a reference given identifies from it";
    // The same call as the one before, with code 10 in place of 20, now fails: code 20 lets the
    // opening go on, code 10 ends it.
    loader.Answer("STATUS", 0, 10);
    EXPECT_EQ(OpenConnexionChargeur(loader, identify, 1, reference, 0), 0);
}

TEST_F(SessionTest, AskingForAnotherKeyEndsAndDeletesThePreviousSessionFirst)
{
    CSessionComm* a = OpenSession(&KeyA);
    // Watches the session without prolonging its life. The plain pointer is invalid once the other
    // key is asked for, so only this reference is used afterwards.
    std::weak_ptr<CSessionComm> aRef = a->shared_from_this();
    loader.ClearLog();
    CSessionComm* b = manager->GetSession(&KeyB);
    EXPECT_TRUE(aRef.expired()) << "A deleted before B is returned";
    EXPECT_EQ(loader.Orders(), std::vector<std::string>{"FIN_CONNECTION"});
    // Asking for a session only creates it; nothing is sent for B until it is opened.
    EXPECT_EQ(b->GetState(), IDllLinkSession::kClosed);
    EXPECT_EQ(manager->SessionCount(), 1u);
    EXPECT_EQ(manager->LastKey(), &KeyB);
}

TEST_F(SessionTest, AReusedTimerIdClosesTheOtherSession)
{
    CSessionComm* a = OpenSession(&KeyA);
    const std::uint32_t id = a->GetKeepAliveTimerId();
    // A second session of the same key space made outside the manager.
    auto other = std::make_shared<CSessionComm>(120);
    // Makes the timer service hand out A's id again. When the other session registers under it,
    // the map still holds A there, and A has to be closed before the entry changes owner.
    timers.forcedId = id;
    ASSERT_EQ(other->Open(true), 1);
    EXPECT_EQ(other->GetKeepAliveTimerId(), id);
    EXPECT_EQ(a->GetState(), IDllLinkSession::kClosed);
    EXPECT_EQ(a->GetKeepAliveTimerId(), 0u);
    // A closes while its id already belongs to the other session. If that closing stopped the
    // timer by id alone, the new owner would be left without keep-alives.
    EXPECT_TRUE(timers.timers.count(id)) << "the other's closing left the new owner's timer alone";
    EXPECT_EQ(GetMapTimerSession().Find(id), other);
    // The manager does not know this session, so the test closes it itself before the last
    // reference goes.
    other->Close();
}

TEST_F(SessionTest, ParameterChangesCloseOnlyOnARealChange)
{
    CSessionComm* session = OpenSession(nullptr);
    // These are the values the link already has, so setting them again must leave the connection
    // alone.
    session->SetPortCom(QStringLiteral("COM1"));
    session->SetLinkKind(kCommLinkSerial);
    EXPECT_EQ(session->GetState(), IDllLinkSession::kOpen);
    session->SetEthernet(0x1401A8C0, QStringLiteral("Pump"));
    EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed);
    EXPECT_EQ(session->GetDisplayName(), QStringLiteral("Pump - IP: 192.168.1.20"));
    ASSERT_EQ(session->Open(true), 1);
    session->SetEthernet(0x1401A8C0, QStringLiteral("Pump"));
    EXPECT_EQ(session->GetState(), IDllLinkSession::kOpen);
    session->SetPeerName(QStringLiteral("K52-00001234"));
    EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed);
    ASSERT_EQ(session->Open(true), 1);
    session->SetPeerName(QStringLiteral("K52-00001234"));
    EXPECT_EQ(session->GetState(), IDllLinkSession::kOpen);
}

// Two controllers behind one address, each added with its own ports: the
// second chosen after the first is reached on its own port, under its own
// name, and the first again on its own.
TEST_F(SessionTest, AnotherControllerAtTheSameAddressIsReachedOnItsOwnPortUnderItsOwnLabel)
{
    constexpr std::uint32_t kRouter = 0x1401A8C0;
    GetMapPortEthernet().SetControllerPorts(kRouter, QStringLiteral("12345678123456"), 50001, 36001);
    GetMapPortEthernet().SetControllerPorts(kRouter, QStringLiteral("76543218765432"), 50002, 36002);
    CSessionComm* session = manager->GetSession(nullptr);
    const struct {
        const char* label;
        const char* identification;
        std::uint16_t port;
    } choices[] = {{"Pump", "12345678123456", 50001}, {"Boiler", "76543218765432", 50002},
                   {"Pump", "12345678123456", 50001}};
    // Every round opens on the link left by the round before, then switches. From the second round
    // on the address stays the same, so only the label and the identification can bring about the
    // closing and the change of port, 50001 to 50002 and back.
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.label);
        ASSERT_EQ(session->Open(true), 1);
        session->SetEthernet(kRouter, QString::fromLatin1(choice.label));
        session->SetPeerName(QString::fromLatin1(choice.identification));
        EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed) << "the link to the other controller ends";
        EXPECT_EQ(session->Params().Link()->TcpPort, choice.port);
        EXPECT_EQ(session->GetDisplayName(), QString::fromLatin1(choice.label) + QStringLiteral(" - IP: 192.168.1.20"));
    }
    // The port map is global, so it is emptied here to keep these ports out of later tests.
    DeleteMapPortEthernet();
}

TEST_F(SessionTest, ALateKeepAliveOfADroppedSessionClosesNothingOfTheNextAndItsTimerDiesOnTheUiThread)
{
    std::mutex lock;
    std::condition_variable changed;
    bool inside = false, release = false;
    std::thread worker;
    // Starts a worker and returns at once, so the clock's advance does not block while the
    // keep-alive is still under way. The worker copies the reference and the result pointer,
    // because the handler's own variables are gone by the time it uses them.
    loader.keepAlive = [&](std::int32_t* result) {
        // As the bridge's worker: the session held by a shared reference
        // while the loader call blocks, then closed on result 10.
        std::shared_ptr<CSessionComm> held = bound.lock();
        worker = std::thread([&, held, result]() mutable {
            {
                std::unique_lock guard(lock);
                inside = true;
                changed.notify_all();
                // Held here until the test has opened B, which makes this keep-alive end late.
                changed.wait(guard, [&] { return release; });
            }
            *result = 10;
            held->Close();
            // The manager has dropped A by now, so letting go here can destroy the session on the
            // worker thread.
            held.reset();
        });
    };
    CSessionComm* a = OpenSession(&KeyA);
    const std::uint32_t aTimer = a->GetKeepAliveTimerId();
    timers.Advance(CSessionComm::kKeepAliveMs);
    {
        std::unique_lock guard(lock);
        // Waits until the worker holds A; otherwise B could be opened before the keep-alive is
        // really in progress.
        changed.wait(guard, [&] { return inside; });
    }
    loader.keepAlive = nullptr;
    CSessionComm* b = OpenSession(&KeyB);
    {
        std::lock_guard guard(lock);
        release = true;
    }
    changed.notify_all();
    worker.join();
    // Runs what the worker left for this thread, including the removal of A's timer; the checks
    // below depend on it.
    QCoreApplication::processEvents();
    EXPECT_EQ(b->GetState(), IDllLinkSession::kOpen);
    EXPECT_NE(b->GetKeepAliveTimerId(), 0u);
    EXPECT_FALSE(GetMapTimerSession().Find(aTimer)) << "A's timer is gone";
    EXPECT_TRUE(timers.timers.count(b->GetKeepAliveTimerId()));
}

TEST_F(SessionTest, AKeepAliveThatFindsNoControllerClosesItsSessionAndTheTimerGoesOnTheUiThread)
{
    CSessionComm* session = OpenSession(nullptr);
    // Noted before the close, so that the timer can still be looked up when the session no longer
    // names it.
    const std::uint32_t timer = session->GetKeepAliveTimerId();
    // As the bridge's after-call check on the keep-alive worker.
    std::thread([held = session->shared_from_this()] { held->Close(); }).join();
    EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed);
    EXPECT_EQ(loader.Count("FIN_CONNECTION"), 1);
    EXPECT_TRUE(timers.timers.count(timer)) << "not touched from the worker";
    QCoreApplication::processEvents();
    EXPECT_FALSE(timers.timers.count(timer));
    EXPECT_FALSE(GetMapTimerSession().Find(timer));
}

}  // namespace

namespace {

// The person gave the operation up: the links are told at once, no closed
// session opens (nothing is sent), and once the operation's calls have ended
// the open sessions are closed while the links still refuse, then the links
// serve the next operation, which opens afresh.
class CancelTest : public SessionTest {
protected:
    // Each entry records how many orders the loader had received at that moment, which puts link
    // changes and orders on one time line: "resume after 1" means one order went out before the
    // links served again.
    CancelTest()
    {
        SetDllLinkAbort([this](bool abort) {
            links.push_back(abort ? "abort after " + std::to_string(loader.Orders().size())
                                  : "resume after " + std::to_string(loader.Orders().size()));
        });
    }
    // The callback captures this fixture, so it is withdrawn before the fixture goes.
    ~CancelTest() override { SetDllLinkAbort({}); }

    std::vector<std::string> links;
};

TEST_F(CancelTest, AnOpenSessionIsClosedOnlyOnceTheOperationEndsThenTheNextOpensAfresh)
{
    CSessionComm* session = OpenSession(nullptr);
    loader.ClearLog();
    manager->CancelExchanges();
    EXPECT_EQ(links, std::vector<std::string>{"abort after 0"});
    EXPECT_TRUE(session->IsCancelled());
    EXPECT_TRUE(manager->ExchangesCancelled());
    EXPECT_TRUE(DllCallCancelled()) << "what the calls meet now is reported to nobody";
    EXPECT_EQ(session->GetState(), IDllLinkSession::kOpen) << "the worker's call may still use it";
    EXPECT_EQ(session->Open(true), 1) << "the calls of an open session end at the refusing link";

    // Closes the open session first and resumes the links second; the reverse order would be
    // recorded as "resume after 0".
    manager->EndCancel();
    EXPECT_EQ(loader.Orders(), std::vector<std::string>{"FIN_CONNECTION"});
    EXPECT_EQ(links, (std::vector<std::string>{"abort after 0", "resume after 1"}))
        << "closed before the links serve again";
    EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed);
    EXPECT_EQ(session->GetKeepAliveTimerId(), 0u);
    EXPECT_FALSE(session->IsCancelled());
    EXPECT_FALSE(DllCallCancelled());

    loader.ClearLog();
    EXPECT_EQ(session->Open(true), 1);
    EXPECT_EQ(loader.Orders().front(), "DEBUT_CONNECTION");
}

TEST_F(CancelTest, NoClosedSessionOpensWhileCancelledThoseMadeMeanwhileIncluded)
{
    CSessionComm* closed = manager->GetSession(&KeyA);
    manager->CancelExchanges();
    EXPECT_EQ(closed->Open(true), 0);
    // Asking for the second key drops the first session, which never opened, so no end order is
    // sent. The new session takes over the cancelled state from the manager.
    CSessionComm* made = manager->GetSession(&KeyB);
    EXPECT_TRUE(made->IsCancelled());
    EXPECT_EQ(made->Open(true), 0);
    EXPECT_TRUE(loader.Orders().empty()) << "nothing sent";
    // A keep-alive's timer of a closed session sends nothing either.
    timers.Advance(CSessionComm::kKeepAliveMs);
    EXPECT_TRUE(loader.Orders().empty());

    manager->EndCancel();
    EXPECT_TRUE(loader.Orders().empty()) << "nothing to end";
    EXPECT_EQ(made->Open(true), 1);
}

// Given up while the controller is being identified (its identity read
// waits on a slow link), the opening is no success: the connection test
// would otherwise tell the person it connected.
TEST_F(CancelTest, AnOpeningWhoseIdentificationIsGivenUpFails)
{
    // Cancels from inside the identity read, when the earlier orders have already succeeded, so
    // the opening is caught at its last step.
    loader.On("IDENTITE_CIBLE", [this](std::int32_t& code, std::uint8_t*) {
        manager->CancelExchanges();
        code = 10;
        return 0;
    });
    CSessionComm* session = manager->GetSession(nullptr);
    CDevVexa* device = nullptr;
    EXPECT_EQ(session->Open(true, &device), 0);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed);
    EXPECT_EQ(session->GetKeepAliveTimerId(), 0u);
    // The connection had already begun, so it is ended once although the opening reports failure.
    EXPECT_EQ(loader.Count("FIN_CONNECTION"), 1);

    // The cancel has to end first, as no closed session opens during it; the identity answer is
    // then set to succeed for the new attempt.
    manager->EndCancel();
    loader.On("IDENTITE_CIBLE", [](std::int32_t& code, std::uint8_t*) {
        code = 0;
        return 1;
    });
    EXPECT_EQ(session->Open(true), 1) << "the next opening is not the given-up one's";
}

TEST_F(CancelTest, EndingWithoutACancelTouchesNothing)
{
    CSessionComm* session = OpenSession(nullptr);
    loader.ClearLog();
    // With no cancel in force this must neither close the open session nor tell the links to
    // resume.
    manager->EndCancel();
    EXPECT_TRUE(loader.Orders().empty());
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(session->GetState(), IDllLinkSession::kOpen);
}

}  // namespace
