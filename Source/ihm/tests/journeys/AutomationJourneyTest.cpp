// Journeys of an automation client: the workshop's window is up, its
// automation service answers on a private session bus, and `k52emu` is the
// controller; its logs tell which requests came and which answers went out.
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "ControllerState.h"
#include "ControllerSteps.h"
#include "Journey.h"
#include "PrivateBus.h"
#include "automation/AutomationServer.h"
#include "automation/InstruComServeur.h"
#include "automation/WorkshopAutomation.h"

using journey::Workshop;
using namespace journey;

namespace automation_journey {

const QString kWorking = QStringLiteral("Travail en cours... Veuillez patientez.");
constexpr int kOwnController = 5;

}  // namespace automation_journey

// The controller holds its answer to the identification's first read. The
// client's diagnostic waits on it until the client's time is nearly up (a
// clock of the test's): the identification is then given up, the wait
// window goes, and the client hears -3 though the controller never
// answered. No box shows at any time, and the client's next call reads the
// controller's clock.
TEST(AutomationJourney, ADiagnosticOutlastingTheCallersTimeEndsWithoutABoxAndTheNextCallWorks)
{
    using automation_journey::kOwnController;
    using automation_journey::kWorking;
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        ASSERT_TRUE(UseTestCertificates(workshop));
        EmulatorProgram emulator(true, {}, {QStringLiteral("--hold-read"), QString::number(k52emu::kStatusWord)});
        ASSERT_TRUE(emulator.Listening());
        ASSERT_EQ(AddAndChoose(workshop, emulator), "");
        ASSERT_EQ(emulator.Requests(), 0) << "the held answer is the diagnostic's";

        QStringList shown;
        workshop.WhenAnyModalShows([&shown, &workshop](QWidget& window) {
            auto* box = qobject_cast<QMessageBox*>(&window);
            shown << (box ? box->text() : window.windowTitle());
            if (!PressButtonReading(workshop, window, QStringLiteral("OK")))
                workshop.Key(Qt::Key_Escape);
        });

        PrivateBus bus;
        ASSERT_TRUE(bus.IsUp());
        CWorkshopAutomation targets{[](const QString&) { return false; }};
        CWorkshopDiscovery discovery;
        CAutomationServer server{targets, discovery, [&bus] { return bus.Server(); }};
        ASSERT_TRUE(server.RegisterClassObjects());
        std::function<void()> timeUp;
        server.Serveur().SetControllerAnswerTimer(
            [&timeUp](int, std::function<void()> expired) { timeUp = std::move(expired); });

        // The caller's time runs out once the controller holds the read of
        // its status and the window shows its wait, from the loop that waits.
        // A request that is only on its way to its answer is not held: the
        // controller logs it before its answer goes, and notes the answer
        // once sent, so the answers it has sent then are all there.
        int repliesAtTimeUp = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!timeUp || emulator.ReadsAt(k52emu::kStatusWord) == 0 || !workshop.WithText(kWorking))
                return;
            poll.stop();
            repliesAtTimeUp = emulator.Replies();
            std::exchange(timeUp, {})();
        });
        poll.start(20);
        QDBusPendingCall diagnostic = bus.Begin(QStringLiteral("launchDiagnostic"));
        EXPECT_EQ(PrivateBus::Finish(diagnostic).arguments(), (QVariantList{1, -3}));
        ASSERT_NE(repliesAtTimeUp, -1) << "the controller held the identification's request, the wait showed";
        EXPECT_EQ(emulator.Replies(), repliesAtTimeUp) << "answered without the controller's answer";
        EXPECT_TRUE(Workshop::WaitFor([&workshop] { return workshop.WithText(kWorking) == nullptr; }))
            << "the wait window went";

        const QVariantList time = bus.Call(QStringLiteral("getTime"), {kOwnController}).arguments();
        ASSERT_EQ(time.size(), 3);
        EXPECT_EQ(time[0], 0);
        EXPECT_EQ(qdbus_cast<QList<int>>(time[1]).size(), 14);
        EXPECT_EQ(time[2], 0);
        EXPECT_GT(emulator.Replies(), repliesAtTimeUp) << "the controller answered the next call";
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        workshop.WhenAnyModalShows({});
        server.RevokeClassObjects();
    }));
}

// The controller holds its answer to the read of its clock, or of its
// identity. The client's getTime or getVIR waits on it while the window
// stays alive, until the client's time is nearly up (a clock of the
// test's): the read is then given up and the client hears -3 with no
// values, well within the bus's own time-out. No box shows, and the
// client's next calls read the controller.
TEST(AutomationJourney, AClockOrIdentityReadOutlastingTheCallersTimeIsGivenUpAndTheNextCallWorks)
{
    using automation_journey::kOwnController;
    using automation_journey::kWorking;
    const struct {
        const char* method;
        QVariantList arguments;
        std::uint32_t held;
    } kCases[] = {
        {"getTime", {kOwnController}, k52emu::kClock},
        {"getVIR", {}, k52emu::kIdentity},
    };
    for (const auto& held : kCases) {
        SCOPED_TRACE(held.method);
        ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
            ASSERT_TRUE(UseTestCertificates(workshop));
            EmulatorProgram emulator(true, {}, {QStringLiteral("--hold-read"), QString::number(held.held)});
            ASSERT_TRUE(emulator.Listening());
            ASSERT_EQ(AddAndChoose(workshop, emulator), "");

            QStringList shown;
            workshop.WhenAnyModalShows([&shown, &workshop](QWidget& window) {
                auto* box = qobject_cast<QMessageBox*>(&window);
                shown << (box ? box->text() : window.windowTitle());
                if (!PressButtonReading(workshop, window, QStringLiteral("OK")))
                    workshop.Key(Qt::Key_Escape);
            });

            PrivateBus bus;
            ASSERT_TRUE(bus.IsUp());
            CWorkshopAutomation targets{[](const QString&) { return false; }};
            CWorkshopDiscovery discovery;
            CAutomationServer server{targets, discovery, [&bus] { return bus.Server(); }};
            ASSERT_TRUE(server.RegisterClassObjects());
            std::function<void()> timeUp;
            int timers = 0;
            server.Serveur().SetControllerAnswerTimer([&timeUp, &timers](int ms, std::function<void()> expired) {
                EXPECT_EQ(ms, CInstruComServeur::kControllerAnswerMs);
                ++timers;
                timeUp = std::move(expired);
            });

            // The caller's time runs out once the controller holds the read
            // and the window shows its wait, from the loop that waits.
            int repliesAtTimeUp = -1;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!timeUp || emulator.Requests() <= emulator.Replies() || !workshop.WithText(kWorking))
                    return;
                poll.stop();
                repliesAtTimeUp = emulator.Replies();
                std::exchange(timeUp, {})();
            });
            poll.start(20);
            QDBusPendingCall call = bus.Begin(QString::fromLatin1(held.method), held.arguments);
            const QDBusMessage givenUp = PrivateBus::Finish(call);
            ASSERT_EQ(givenUp.type(), QDBusMessage::ReplyMessage) << givenUp.errorMessage().toStdString();
            const QVariantList answer = givenUp.arguments();
            ASSERT_EQ(answer.size(), 3);
            EXPECT_EQ(answer[0], 1);
            EXPECT_TRUE(qdbus_cast<QList<int>>(answer[1]).isEmpty());
            EXPECT_EQ(answer[2], -3);
            ASSERT_NE(repliesAtTimeUp, -1) << "the controller held the read, the wait showed";
            EXPECT_EQ(emulator.Replies(), repliesAtTimeUp) << "answered without the controller's answer";
            EXPECT_TRUE(Workshop::WaitFor([&workshop] { return workshop.WithText(kWorking) == nullptr; }))
                << "the wait window went";

            for (const auto& [method, arguments, values] :
                 {std::tuple{QStringLiteral("getTime"), QVariantList{kOwnController}, 14},
                  std::tuple{QStringLiteral("getVIR"), QVariantList{}, 18}}) {
                SCOPED_TRACE(method.toStdString());
                const QVariantList next = bus.Call(method, arguments).arguments();
                ASSERT_EQ(next.size(), 3);
                EXPECT_EQ(next[0], 0);
                EXPECT_EQ(qdbus_cast<QList<int>>(next[1]).size(), values);
                EXPECT_EQ(next[2], 0);
            }
            EXPECT_EQ(timers, 3) << "each call's answer is bounded";
            EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
            workshop.WhenAnyModalShows({});
            server.RevokeClassObjects();
        }));
    }
}
