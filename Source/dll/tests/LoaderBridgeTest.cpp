// The loader bridge core: the one loader call and the texts of its results.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include <gmock/gmock.h>

#include "LoaderFixture.h"
#include "dll/DllCallHost.h"
#include "dll/DllTexts.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

void LoaderProgress(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t) {}
void FirmwareProgress(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t) {}

class LoaderBridgeTest : public LoaderTest {};

TEST_F(LoaderBridgeTest, KeepAliveIsTracedOnlyWhenAsked)
{
    LoadTestLoader();
    bridge->BindSession(&session);
    Script(0, "answer");
    // Trace installs the recording session before the first call, so the empty list that follows
    // comes from the keep-alive rule and not from the lack of a listener.
    RecordingTrace& trace = Trace();
    ASSERT_EQ(Call(71, 5), 0);
    EXPECT_THAT(trace.lines, IsEmpty());

    trace.keepAlive = true;
    ASSERT_EQ(Call(71, 5, kLoaderProgress), 0);
    EXPECT_EQ(trace.channel, 11);
    // Call builds the request as 08, destination, 10, order, so destination 5 and order 71 (0x47)
    // give 08051047. TailleOut is Call's default capacity of 40000, and 616E73776572 is "answer"
    // in hexadecimal ASCII.
    EXPECT_THAT(trace.lines, ElementsAre("open", "11:71:Data=08051047", "6:71:TailleOut=40000", "6:71:ProgBar=1",
                                         "7:0:Data=616E73776572", "close"));
    EXPECT_EQ(session.opens, (std::vector<bool>{false, false})) << "keep-alive does not refresh the session";
}

TEST_F(LoaderBridgeTest, PasswordsAreMaskedInTheCallTrace)
{
    LoadTestLoader();
    bridge->BindSession(&session);
    RecordingTrace& trace = Trace();
    Script(0, "SECRETPW");
    ASSERT_EQ(Call(3, 5), 0);
    Script(0);
    ASSERT_EQ(Call(4, 5), 0);
    // The two orders hide opposite directions: order 3 has the password in its answer, order 4 in
    // its request. Each is searched for in the hexadecimal form the trace writes, where SECRETPW
    // would read 5345435245545057 and the request of order 4 to destination 5 would read 08051004.
    EXPECT_FALSE(trace.Has("5345435245545057")) << trace.Text();
    EXPECT_FALSE(trace.Has("08051004")) << "the typed digits stay out too";
    // The mask stands in the section of the bytes it hides, in their place.
    EXPECT_TRUE(trace.Has("7:0:Data=********\nclose")) << trace.Text();
    EXPECT_TRUE(trace.Has("open\n11:4:Data=********\n6:4:TailleOut=")) << trace.Text();
}

TEST_F(LoaderBridgeTest, OtherDestinationsLeaveTheSessionAlone)
{
    LoadTestLoader();
    bridge->BindSession(&session);
    // Starting from closed makes a touch visible: an open would add to opens, and an exchange
    // would move the state to exchanging and then to open.
    session.state = IDllLinkSession::kClosed;
    for (std::uint32_t destination : {3u, 6u, 7u}) {
        Script(10);
        EXPECT_EQ(Call(9, destination), 10);
        // Script starts a new log, which is why the count is 1 in each pass and not 1, 2, 3. The
        // 10 comes back as it is, without the session close it causes on a controller call.
        EXPECT_EQ(Log().calls, 1);
        EXPECT_EQ(Log().commLib, nullptr) << destination;
        EXPECT_EQ(Log().modelLib, modules.model);
        EXPECT_EQ(Log().simuLib, &modules.simulator);
    }
    EXPECT_TRUE(session.opens.empty());
    EXPECT_EQ(session.closes, 0);
    EXPECT_EQ(session.state, IDllLinkSession::kClosed);
}

TEST_F(LoaderBridgeTest, ControllerCallsGoThroughTheSession)
{
    LoadTestLoader();
    // No bound session: 10 without calling.
    Script(0);
    EXPECT_EQ(Call(1, 5), 10);
    EXPECT_EQ(Log().calls, 0);

    bridge->BindSession(&session);
    struct Seen {
        FakeSession* session;
        int state = -1;
    } seen{&session};
    // The hook runs inside the loader call, the moment when the exchanging state can be seen; once
    // Call returns, the session is open again.
    Script(
        0, "",
        [](void* context) {
            auto* s = static_cast<Seen*>(context);
            s->state = s->session->GetState();
        },
        &seen);
    EXPECT_EQ(Call(1, 1), 0);
    EXPECT_EQ(seen.state, IDllLinkSession::kExchanging);
    EXPECT_EQ(session.state, IDllLinkSession::kOpen);
    EXPECT_EQ(Log().commLib, &modules.serial);
    EXPECT_EQ(session.opens, std::vector<bool>{true});

    session.link.LinkKind = kCommLinkTcp;
    Script(0);
    Call(1, 5);
    EXPECT_EQ(Log().commLib, &modules.ethernet);

    // A session that cannot open: 10, no call, not closed again.
    session.openResult = 0;
    Script(0);
    EXPECT_EQ(Call(1, 5), 10);
    EXPECT_EQ(Log().calls, 0);
    EXPECT_EQ(session.closes, 0);

    // 10 from the loader closes the controller's session, not the simulator's.
    session.openResult = 1;
    Script(10);
    EXPECT_EQ(Call(1, 3), 10);
    EXPECT_EQ(session.closes, 0);
    EXPECT_EQ(Call(1, 5), 10);
    EXPECT_EQ(session.closes, 1);

    // A session that goes unbinds itself; another's unbinding changes nothing.
    FakeSession other;
    bridge->UnbindSession(&other);
    EXPECT_EQ(bridge->GetBoundSession(), &session);
    bridge->UnbindSession(&session);
    EXPECT_EQ(bridge->GetBoundSession(), nullptr);
    EXPECT_EQ(bridge->GetParamComm(), nullptr);
}

TEST_F(LoaderBridgeTest, ProgressKindChoosesTheCallback)
{
    LoadTestLoader();
    CDllDC46::SetProgressCallbacks(LoaderProgress, FirmwareProgress);
    // Kind 7 is none of the named kinds and gives a null callback like kNoProgress. Destination 3
    // keeps the session out of the case, so none has to be bound.
    const std::pair<int, void*> cases[] = {{kNoProgress, nullptr},
                                           {kLoaderProgress, reinterpret_cast<void*>(&LoaderProgress)},
                                           {kFirmwareProgress, reinterpret_cast<void*>(&FirmwareProgress)},
                                           {7, nullptr}};
    for (const auto& [kind, expected] : cases) {
        Script(0);
        Call(18, 3, kind);
        EXPECT_EQ(Log().progress, expected) << kind;
    }
}

TEST_F(LoaderBridgeTest, MissingEntryIs97)
{
    // LoadTestLoader is not called here, so the bridge has no entry to call. That check comes
    // before the session is opened: although one is bound, opens stays empty.
    bridge->BindSession(&session);
    EXPECT_EQ(Call(1, 5), kLoaderNoEntry);
    EXPECT_TRUE(session.opens.empty());
    EXPECT_THAT(NewBoxes(), ElementsAre(QStringLiteral("Module  : Erreur fonction chargeur/déchargeur inconnue.")));
}

TEST_F(LoaderBridgeTest, AnswerLongerThanTheBufferIsNeitherWrittenNorRead)
{
    LoadTestLoader();
    // Call fills the buffer with zeros, so 99 zeros afterwards show that no part of the 100-byte
    // answer was copied. The limit is inclusive: with a capacity of 99 the call is refused and the
    // length stays 99, with 100 the same answer fits.
    Script(0, std::string(100, 'x'));
    EXPECT_EQ(Call(18, 3, 0, 99), kLoaderBadArgument);
    EXPECT_EQ(responseLength, 99u);
    EXPECT_EQ(std::count(response.begin(), response.end(), 0), 99);
    EXPECT_EQ(Call(18, 3, 0, 100), 0);
    EXPECT_EQ(responseLength, 100u);
}

TEST_F(LoaderBridgeTest, CallsNeverOverlapAndNestWithoutDeadlock)
{
    LoadTestLoader();
    // A sleep of 20 ms in each loader call makes the two threads meet; without it they might run
    // one after the other, and overlaps would be 0 even with no lock.
    Script(0, "", nullptr, nullptr, 20);
    auto worker = [this] {
        std::vector<std::uint8_t> answer(64);
        for (int i = 0; i < 3; ++i) {
            std::uint32_t length = 64;
            const std::uint8_t request[2] = {8, 3};
            bridge->CallChargeur(18, 3, request, 2, answer.data(), &length, 0);
        }
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
    EXPECT_EQ(Log().calls, 6);
    EXPECT_EQ(Log().overlaps, 0);

    // A call made while the lock is held on this thread (the monitoring
    // bridge does so) goes through.
    struct Nest {
        CDllDC46* bridge;
        int depth = 0;
    } nest{bridge.get()};
    Script(
        0, "",
        [](void* context) {
            auto* n = static_cast<Nest*>(context);
            // The hook also runs for the nested call, so the depth test stops the recursion after
            // one level: the outer run takes depth from 0 to 1, the inner one to 2, and only the
            // outer one calls again.
            if (n->depth++ == 0) {
                std::uint8_t answer[16];
                std::uint32_t length = sizeof answer;
                const std::uint8_t request[2] = {8, 3};
                n->bridge->CallChargeur(35, 3, request, 2, answer, &length, 0);
            }
        },
        &nest);
    // The lock is taken by this thread before the outer call and again by both calls, so it must
    // admit the thread that already holds it.
    CDllDC46::EnterDllLock();
    EXPECT_EQ(Call(35, 3), 0);
    CDllDC46::LeaveDllLock();
    EXPECT_EQ(nest.depth, 2);
}

// A call host runs the controller's calls on a thread of its own (the
// window's host keeps its loop going meanwhile): the session the caller
// serves goes with the call; other destinations, and a caller holding the
// lock, keep their calls.
TEST_F(LoaderBridgeTest, TheCallHostRunsTheControllersCallsOnlyWhereItMay)
{
    struct ThreadHost : IDllCallHost {
        void RunCall(const std::function<void()>& call) override
        {
            ++runs;
            // Joining makes RunCall return only after the call has ended, so Call still has its
            // result on return while the hook sees a different thread id.
            std::thread worker(call);
            worker.join();
        }
        int runs = 0;
    } host;
    SetDllCallHost(&host);
    LoadTestLoader();
    bridge->BindSession(&session);
    FakeSession served;
    served.link.LinkKind = kCommLinkTcp;
    struct Seen {
        FakeSession* served;
        std::thread::id thread;
        int servedState = -1;
    } seen{&served, {}, -1};
    Script(
        0, "",
        [](void* context) {
            auto* s = static_cast<Seen*>(context);
            s->thread = std::this_thread::get_id();
            s->servedState = s->served->GetState();
        },
        &seen);

    struct Case {
        const char* what;
        std::uint32_t destination;
        bool lockHeld;
        bool onHost;
    };
    // Destination 1 goes through the session like 5 and would run on the host, but here the caller
    // holds the lock. A host thread would wait for that lock while the caller waits for the
    // thread, so the call has to stay where it is.
    for (const Case& c : {Case{"controller", 5, false, true}, Case{"simulator", 3, false, false},
                          Case{"lock held", 1, true, false}}) {
        SCOPED_TRACE(c.what);
        const int before = host.runs;
        if (c.lockHeld)
            CDllDC46::EnterDllLock();
        EXPECT_EQ(Call(1, c.destination), 0);
        if (c.lockHeld)
            CDllDC46::LeaveDllLock();
        EXPECT_EQ(host.runs - before, c.onHost ? 1 : 0);
        EXPECT_EQ(seen.thread != std::this_thread::get_id(), c.onHost);
    }

    {
        // While serving lives, a controller call uses the served session in place of the bound
        // one. The served link is TCP and the bound one serial, so the ethernet library in the log
        // shows whose parameters were used.
        const CDllDC46::ServedSession serving(*bridge, &served);
        EXPECT_EQ(Call(1, 5), 0);
    }
    EXPECT_NE(seen.thread, std::this_thread::get_id());
    EXPECT_EQ(seen.servedState, IDllLinkSession::kExchanging) << "the served session, not the bound one";
    EXPECT_EQ(Log().commLib, &modules.ethernet);
    EXPECT_EQ(served.state, IDllLinkSession::kOpen);
    // The host is a local object, so it must be withdrawn before the case ends, or the next
    // controller call would go through a dead pointer.
    SetDllCallHost(nullptr);
}

TEST_F(LoaderBridgeTest, ReportErrorTexts)
{
    // Several codes share one text, such as 15, 63, 89 and 94 to 96 with 37052. A code without a
    // text of its own, here 1234, gets 38051, the same as 97.
    const struct {
        std::int32_t code;
        std::uint32_t text;
    } cases[] = {{10, 37040}, {71, 37040}, {12, 37043}, {15, 37052}, {63, 37052}, {89, 37052}, {94, 37052},
                 {95, 37052}, {96, 37052}, {16, 37054}, {20, 37041}, {23, 37042}, {53, 37691}, {61, 37047},
                 {97, 38051}, {1234, 38051}};
    for (const auto& c : cases) {
        QString text;
        EXPECT_EQ(bridge->ReportError(c.code, &text, 0), k52::platform::kAnswerOk) << c.code;
        EXPECT_FALSE(text.isEmpty()) << c.code;
        EXPECT_EQ(text, DllText(c.text)) << c.code;
        EXPECT_THAT(NewBoxes(), ElementsAre(QStringLiteral("%1\n(erreur n° DC46_%2)").arg(DllText(c.text)).arg(c.code)));
    }

    // Not errors: 1, nothing shown, text untouched.
    for (std::int32_t code : {0, 21, 22}) {
        QString text = QStringLiteral("kept");
        EXPECT_EQ(bridge->ReportError(code, &text, 0), 1);
        EXPECT_EQ(text, QStringLiteral("kept"));
    }
    EXPECT_THAT(NewBoxes(), IsEmpty());

    // 86 names the link: the address on a network link, the port on a serial one.
    bridge->BindSession(&session);
    session.link.LinkKind = kCommLinkTcp;
    const std::uint8_t address[4] = {192, 168, 1, 10};
    std::memcpy(&session.link.IpAddress, address, 4);
    QString text;
    bridge->ReportError(86, &text, 0);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Impossible d'ouvrir le port de communication 192.168.1.10. "))) << text.toStdString();
    session.link.LinkKind = kCommLinkSerial;
    bridge->ReportError(86, &text, 0);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Impossible d'ouvrir le port de communication ttyUSB0. "))) << text.toStdString();
    // Drops the boxes shown for the two 86 reports, so that the empty list below speaks only for
    // the report made with display off.
    NewBoxes();

    // An extra text follows; display off: 0, text still filled, no box.
    bridge->SetErrorDisplay(0);
    EXPECT_EQ(bridge->ReportError(17, &text, 37105), 0);
    EXPECT_EQ(text, DllText(37055) + QStringLiteral("\n\n") + DllText(37105));
    EXPECT_THAT(NewBoxes(), IsEmpty());
}

TEST_F(LoaderBridgeTest, AreaAtConstructionLoadAndClear)
{
    LoaderExchangeArea& area = bridge->Area();
    EXPECT_EQ(area.constantOne, 1u);
    EXPECT_EQ(area.transferPermission, 0);
    {
        // Apart from the constant and the maps' places, every byte starts zero.
        auto copy = std::make_unique<LoaderExchangeArea>(area);
        copy->constantOne = 0;
        copy->carteFille.firstMap = nullptr;
        copy->carteFille.secondMap = nullptr;
        const auto* bytes = reinterpret_cast<const unsigned char*>(copy.get());
        EXPECT_TRUE(std::all_of(bytes, bytes + sizeof *copy, [](unsigned char b) { return b == 0; }));
    }
    // The marked bytes lie in different parts of the area because ClearBuffers and Load do not
    // clear the same set: ClearBuffers empties the zones and messages, while targetData goes only
    // with a load.
    area.targetData[5] = 7;
    area.zoneProg[3] = 9;
    area.zoneHeure[5] = 1;
    area.carteFille.messages[0] = 4;
    bridge->ClearBuffers();
    EXPECT_EQ(area.targetData[5], 7) << "clearing leaves the target data";
    EXPECT_EQ(area.zoneProg[3], 0);
    EXPECT_EQ(area.zoneHeure[5], 0);
    EXPECT_EQ(area.carteFille.messages[0], 0);
    LoadTestLoader();
    EXPECT_EQ(area.targetData[5], 0) << "loading clears it";
}

}  // namespace
