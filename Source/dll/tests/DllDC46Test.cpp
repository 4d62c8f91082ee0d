// The loader bridge core: the one loader call and the texts of its results.
#include <thread>

#include "DllFixture.h"

namespace {

// Tests the loader bridge through the fixture: Script sets what the test loader will answer, Call
// sends one order through the bridge, and Log tells what the loader received. Script and Log work
// through pointers that LoadTestLoader fills, so it has to come first in a test that uses them.
// Calls to the controller also pass through the bound session, whose state, opens and closes are
// checked next to the result. The two empty callbacks here serve as distinct addresses to
// recognise in the log.
void LoaderProgress(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t) {}
void FirmwareProgress(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t) {}

TEST_F(DllTest, KeepAliveIsTracedOnlyWhenAsked)
{
    LoadTestLoader();
    bridge->BindSession(&session);
    Script(0, "answer");

    // Order 71 counts as a keep-alive: with the loader-call option alone it must leave no
    // TailleOut element in the trace.
    StartTrace(kInstruLoaderCall);
    ASSERT_EQ(Call(71, 5), 0);
    std::string text = StopTrace();
    EXPECT_EQ(text.find("TailleOut"), std::string::npos) << text;

    // The same order again, now with the keep-alive option added, has to appear with its data,
    // size and progress elements.
    StartTrace(kInstruLoaderCall | kInstruKeepAlive);
    ASSERT_EQ(Call(71, 5, kLoaderProgress), 0);
    text = StopTrace();
    for (const char* element : {"Data", "TailleOut", "ProgBar", "KEEP_ALIVE"})
        EXPECT_NE(text.find(element), std::string::npos) << element << "\n" << text;
    EXPECT_EQ(session.opens, (std::vector<bool>{false, false})) << "keep-alive does not refresh the session";
}

TEST_F(DllTest, PasswordsAreMaskedInTheCallTrace)
{
    LoadTestLoader();
    bridge->BindSession(&session);
    Script(0, "SECRETPW");
    StartTrace(kInstruLoaderCall);
    ASSERT_EQ(Call(3, 5), 0);
    const std::string text = StopTrace();
    EXPECT_EQ(text.find("SECRETPW"), std::string::npos);
    // These digits are the ASCII codes of SECRETPW (S is 53, E is 45 and so on), so a hexadecimal
    // dump of the answer would be caught too.
    EXPECT_EQ(text.find("5345435245545057"), std::string::npos) << "nor in hexadecimal";
    EXPECT_NE(text.find("********"), std::string::npos) << text;
}

TEST_F(DllTest, OtherDestinationsLeaveTheSessionAlone)
{
    LoadTestLoader();
    bridge->BindSession(&session);
    // Starting from a closed session makes an unwanted open visible in the state as well as in the
    // list of opens.
    session.state = ILoaderSession::kClosed;
    for (std::uint32_t destination : {3u, 6u, 7u}) {
        // The loader answers 10, the code that closes the session on a controller call. For these
        // destinations it must come back unchanged and close nothing.
        Script(10);
        EXPECT_EQ(Call(9, destination), 10);
        // Stays at 1 in the second and third rounds too, as Script starts the log afresh.
        EXPECT_EQ(Log().calls, 1);
        EXPECT_EQ(Log().commLib, nullptr) << destination;
        EXPECT_EQ(Log().modelLib, &modules.model);
        EXPECT_EQ(Log().simuLib, &modules.simulator);
    }
    EXPECT_TRUE(session.opens.empty());
    EXPECT_EQ(session.closes, 0);
    EXPECT_EQ(session.state, ILoaderSession::kClosed);
}

TEST_F(DllTest, ControllerCallsGoThroughTheSession)
{
    LoadTestLoader();
    // No bound session: 10 without calling.
    Script(0);
    EXPECT_EQ(Call(1, 5), 10);
    EXPECT_EQ(Log().calls, 0);

    bridge->BindSession(&session);
    // Carries the session into the hook and the state it saw back out, since the hook receives
    // nothing but a context pointer.
    struct Seen {
        FakeSession* session;
        int state = -1;
    } seen{&session};
    TestChargeurScript script;
    // Runs inside the loader call, the one moment at which the exchanging state can be observed;
    // by the time Call returns, the session is back to open.
    script.hook = [](void* context) {
        auto* s = static_cast<Seen*>(context);
        s->state = s->session->GetState();
    };
    script.hookContext = &seen;
    Script(0, "", script);
    EXPECT_EQ(Call(1, 1), 0);
    EXPECT_EQ(seen.state, ILoaderSession::kExchanging);
    EXPECT_EQ(session.state, ILoaderSession::kOpen);
    EXPECT_EQ(Log().commLib, &modules.serial);
    // An ordinary order opens with refresh true, unlike the keep-alive order, which opens with
    // false.
    EXPECT_EQ(session.opens, std::vector<bool>{true});

    // The link kind is read again for the next call, so changing it on a bound session is enough
    // to switch from the serial to the Ethernet library.
    session.link.LinkKind = kCommLinkTcp;
    Script(0);
    Call(1, 5);
    EXPECT_EQ(Log().commLib, &modules.ethernet);

    // A session that cannot open: 10, no call, not closed again.
    session.openResult = 0;
    Script(0);
    EXPECT_EQ(Call(1, 5), 10);
    EXPECT_EQ(Log().calls, 0);
    // The result is 10 here as well, but it comes from the bridge and not from the loader, so no
    // close follows.
    EXPECT_EQ(session.closes, 0);

    // 10 from the loader closes the controller's session.
    session.openResult = 1;
    Script(10);
    EXPECT_EQ(Call(1, 5), 10);
    EXPECT_EQ(session.closes, 1);

    // A session that goes unbinds itself.
    bridge->UnbindSession(&session);
    EXPECT_EQ(bridge->GetBoundSession(), nullptr);
    EXPECT_EQ(bridge->GetParamComm(), nullptr);
}

TEST_F(DllTest, ProgressKindChoosesTheCallback)
{
    LoadTestLoader();
    CDllDC46::SetProgressCallbacks(LoaderProgress, FirmwareProgress);
    // The callbacks are compared as plain addresses, because the log keeps the pointer the loader
    // was given.
    const std::pair<int, void*> cases[] = {{kNoProgress, nullptr},
                                           {kLoaderProgress, reinterpret_cast<void*>(&LoaderProgress)},
                                           {kFirmwareProgress, reinterpret_cast<void*>(&FirmwareProgress)}};
    for (const auto& [kind, expected] : cases) {
        Script(0);
        Call(18, 3, kind);
        EXPECT_EQ(Log().progress, expected) << kind;
    }
    // The callbacks are set on the class, not on this bridge, and would otherwise remain in place
    // for later tests.
    CDllDC46::SetProgressCallbacks(nullptr, nullptr);
}

TEST_F(DllTest, MissingEntryIs97)
{
    // No loader has been loaded at this point, so the bridge must answer by itself and show
    // message 37038.
    EXPECT_EQ(Call(1, 3), kLoaderNoEntry);
    ASSERT_EQ(user.shown.size(), 1);
    EXPECT_TRUE(user.shown[0].contains(QStringLiteral("T37038"))) << user.shown[0].toStdString();
}

TEST_F(DllTest, CallsNeverOverlapAndNestWithoutDeadlock)
{
    LoadTestLoader();
    TestChargeurScript script;
    // Keeps the loader busy for 20 ms per call, which gives the two threads ample time to collide
    // if the bridge did not serialise them.
    script.sleepMs = 20;
    Script(0, "", script);
    // Uses its own answer buffer and length instead of Call, which writes to the fixture's shared
    // response.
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
    // Two threads make three calls each.
    EXPECT_EQ(Log().calls, 6);
    EXPECT_EQ(Log().overlaps, 0);

    // A call made while the lock is held on this thread (the monitoring
    // bridge does so) goes through.
    struct Nest {
        CDllDC46* bridge;
        int depth = 0;
    } nest{bridge.get()};
    // Drops the 20 ms sleep of the first half.
    script = {};
    script.hook = [](void* context) {
        auto* n = static_cast<Nest*>(context);
        // The first run of the hook finds depth 0 and calls the loader again; the second finds 1
        // and stops. That leaves depth at 2 and keeps the recursion finite.
        if (n->depth++ == 0) {
            std::uint8_t answer[16];
            std::uint32_t length = sizeof answer;
            const std::uint8_t request[2] = {8, 3};
            n->bridge->CallChargeur(35, 3, request, 2, answer, &length, 0);
        }
    };
    script.hookContext = &nest;
    Script(0, "", script);
    // The thread now takes the lock three times over: here, in Call and in the call made by the
    // hook. A lock that its own thread could not take again would hang the test.
    CDllDC46::EnterDllLock();
    EXPECT_EQ(Call(35, 3), 0);
    CDllDC46::LeaveDllLock();
    EXPECT_EQ(nest.depth, 2);
}

TEST_F(DllTest, ReportErrorTexts)
{
    struct Case {
        std::int32_t code;
        const char* text;
    };
    // Several codes share one text, such as 10 and 71, so the code in the last line of the box is
    // what tells them apart. Code 1234 shows the fallback for unlisted codes, which 97 uses as
    // well.
    const Case cases[] = {{10, "T37040"}, {71, "T37040"}, {12, "T37043"}, {15, "T37052"}, {63, "T37052"},
                          {89, "T37052"}, {94, "T37052"}, {95, "T37052"}, {96, "T37052"}, {16, "T37054"},
                          {20, "T37041"}, {53, "T37691"}, {97, "T38051"}, {1234, "T38051"}};
    for (const Case& c : cases) {
        user.shown.clear();
        QString text;
        EXPECT_EQ(bridge->ReportError(c.code, &text, 0), user.answer) << c.code;
        EXPECT_EQ(text.toStdString(), c.text) << c.code;
        ASSERT_EQ(user.shown.size(), 1);
        // Code 12, for example, gives T37043 followed by a second line ending in DC46_12.
        EXPECT_EQ(user.shown[0], QStringLiteral("%1\n(erreur n° DC46_%2)").arg(c.text).arg(c.code));
    }

    // Not errors: 1, nothing shown, text untouched.
    user.shown.clear();
    for (std::int32_t code : {0, 21, 22}) {
        QString text = QStringLiteral("kept");
        EXPECT_EQ(bridge->ReportError(code, &text, 0), 1);
        EXPECT_EQ(text, QStringLiteral("kept"));
    }
    EXPECT_TRUE(user.shown.isEmpty());

    // 86 names the link: the address on a network link, the port on a serial one.
    bridge->BindSession(&session);
    session.link.LinkKind = kCommLinkTcp;
    const std::uint8_t address[4] = {192, 168, 1, 10};
    // The four bytes are copied in reading order, so 192 lies first in memory whatever the byte
    // order of the machine.
    std::memcpy(&session.link.IpAddress, address, 4);
    QString text;
    bridge->ReportError(86, &text, 0);
    EXPECT_EQ(text, QStringLiteral("Port 192.168.1.10 busy"));
    session.link.LinkKind = kCommLinkSerial;
    bridge->ReportError(86, &text, 0);
    EXPECT_EQ(text, QStringLiteral("Port ttyUSB0 busy"));

    // An extra text follows; display off: 0, text still filled, no box.
    bridge->SetErrorDisplay(0);
    user.shown.clear();
    // The extra text 37105 is appended after an empty line. The return value is 0, where a
    // displayed error returns the user's answer.
    EXPECT_EQ(bridge->ReportError(17, &text, 37105), 0);
    EXPECT_EQ(text, QStringLiteral("T37055\n\nT37105"));
    EXPECT_TRUE(user.shown.isEmpty());
}

TEST_F(DllTest, AreaAtConstructionLoadAndClear)
{
    LoaderExchangeArea& area = bridge->Area();
    EXPECT_EQ(area.constantOne, 1u);
    EXPECT_EQ(area.transferPermission, 0);
    // One value in each of three zones tells apart what ClearBuffers resets and what only a load
    // resets.
    area.targetData[5] = 7;
    area.zoneProg[3] = 9;
    area.zoneHeure[5] = 1;
    bridge->ClearBuffers();
    EXPECT_EQ(area.targetData[5], 7) << "clearing leaves the target data";
    EXPECT_EQ(area.zoneProg[3], 0);
    EXPECT_EQ(area.zoneHeure[5], 0);
    LoadTestLoader();
    EXPECT_EQ(area.targetData[5], 0) << "loading clears it";
}

} // namespace
