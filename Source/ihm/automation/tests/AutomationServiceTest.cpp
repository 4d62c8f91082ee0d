// The automation service on a private session bus: its presence and
// introspection, the caller check, and each method against fakes.
#include <map>
#include <optional>

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QEventLoop>
#include <QTimer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "AutomationFakes.h"
#include "PrivateBus.h"
#include "WorkshopFixture.h"
#include "automation/AutomationNames.h"
#include "automation/AutomationServer.h"
#include "automation/InstruComServeur.h"

namespace {

// The D-Bus type codes of a method's arguments, joined in order, inputs apart from outputs. With
// "iaii" as output, a method answers an integer, an array of integers and another integer.
struct Signature {
    QString in;
    QString out;
    bool operator==(const Signature&) const = default;
};
using Signatures = std::map<QString, Signature>;

// Keyed by method name, so two descriptions compare equal whatever order they list their methods
// in. XML that cannot be parsed gives an empty map.
Signatures ParseSignatures(const QByteArray& xml)
{
    Signatures signatures;
    pugi::xml_document document;
    if (!document.load_buffer(xml.constData(), std::size_t(xml.size())))
        return signatures;
    // A live object also describes standard interfaces such as Introspectable, which are no part
    // of the comparison.
    for (const pugi::xml_node& face : document.child("node").children("interface")) {
        if (automation::kInterface != QLatin1String(face.attribute("name").value()))
            continue;
        for (const pugi::xml_node& method : face.children("method")) {
            Signature signature;
            for (const pugi::xml_node& arg : method.children("arg")) {
                const QString type = QString::fromUtf8(arg.attribute("type").value());
                (QLatin1String(arg.attribute("direction").value()) == QLatin1String("in") ? signature.in : signature.out) += type;
            }
            signatures[QString::fromUtf8(method.attribute("name").value())] = signature;
        }
    }
    return signatures;
}

struct AutomationService : ::testing::Test {
    AutomationService()
    {
        // The folder has a space in its name, so the activation file test shows that the path is
        // quoted.
        server.SetProgramPath(QStringLiteral("/opt/vexa soft/Ostrane"));
    }
    QVariantList Answer(const QString& method, const QVariantList& arguments = {})
    {
        const QDBusMessage reply = bus.Call(method, arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method.toStdString() << " " << reply.errorMessage().toStdString();
        return reply.arguments();
    }
    // Asks the bus itself over the client's connection, so the answer is what another process
    // would see, not what the server believes of itself.
    bool Serving() { return bus.Client().interface()->isServiceRegistered(automation::kBusName); }

    QApplication& app = TestApp();  // before the bus: its connections need the application
    PrivateBus bus;
    FakeWorkshop workshop;
    FakeDiscovery discovery;
    // Declared last, so it is destroyed before the bus and the fakes it works with.
    CAutomationServer server{workshop, discovery, [this] { return bus.Server(); }};
};

}  // namespace

TEST_F(AutomationService, TheServiceExistsOnlyWhileRegisteredWithTheThirteenMethods)
{
    ASSERT_TRUE(bus.IsUp());
    EXPECT_FALSE(Serving()) << "absent outside automation-server mode";
    ASSERT_TRUE(server.RegisterClassObjects());
    EXPECT_TRUE(Serving());

    const QDBusMessage introspection = bus.Call(automation::kBusName, automation::kObjectPath,
                                                QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                QStringLiteral("Introspect"));
    ASSERT_EQ(introspection.type(), QDBusMessage::ReplyMessage);
    const Signatures live = ParseSignatures(introspection.arguments().value(0).toString().toUtf8());
    QFile file(QStringLiteral(K52_AUTOMATION_XML));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Signatures kept = ParseSignatures(file.readAll());
    // Checked before the comparison, because two descriptions that both failed to parse would be
    // empty and equal.
    EXPECT_EQ(kept.size(), 13u);
    EXPECT_EQ(live, kept) << "the introspection kept in the repository is the one served";
    // These three are also written out in full, so a change made both to the service and to the
    // kept file would still be noticed here.
    EXPECT_EQ(live.at(QStringLiteral("getTime")), (Signature{QStringLiteral("i"), QStringLiteral("iaii")}));
    EXPECT_EQ(live.at(QStringLiteral("setValueCnx")), (Signature{QStringLiteral("sii"), QStringLiteral("ii")}));
    EXPECT_EQ(live.at(QStringLiteral("getTableOstrane")), (Signature{QString(), QStringLiteral("iayi")}));

    server.RevokeClassObjects();
    EXPECT_FALSE(Serving());
}

TEST_F(AutomationService, AFailedRegistrationSaysWhy)
{
    // No socket exists at this path, so the connection Qt hands back is not connected and the
    // registration has nothing to register on.
    CAutomationServer unreachable{workshop, discovery, [] {
        return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/k52-bus"), QStringLiteral("k52-nowhere"));
    }};
    EXPECT_FALSE(unreachable.RegisterClassObjects());
    EXPECT_TRUE(unreachable.RegistrationFailure().startsWith(QStringLiteral("no session bus")))
        << unreachable.RegistrationFailure().toStdString();
    // Qt keeps a connection under its name until it is told to drop it, even one that never
    // connected.
    QDBusConnection::disconnectFromBus(QStringLiteral("k52-nowhere"));

    // A second workshop on the same bus finds the name taken.
    ASSERT_TRUE(bus.IsUp());
    ASSERT_TRUE(server.RegisterClassObjects());
    EXPECT_TRUE(server.RegistrationFailure().isEmpty());
    // A bus name belongs to a connection, so the second server is given the client's. On the
    // connection that already owns the name, the two would not compete for it.
    CAutomationServer second{workshop, discovery, [this] { return bus.Client(); }};
    EXPECT_FALSE(second.RegisterClassObjects());
    EXPECT_FALSE(second.IsServing());
    EXPECT_TRUE(second.RegistrationFailure().contains(automation::kBusName)) << second.RegistrationFailure().toStdString();
    EXPECT_TRUE(Serving()) << "the first keeps its name";
}

TEST_F(AutomationService, ACallerOfAnotherUserIsRefusedBeforeAnythingRuns)
{
    ASSERT_TRUE(bus.IsUp());
    ASSERT_TRUE(server.RegisterClassObjects());
    QString askedFor;
    // Gives the caller's real uid plus one, which can never be the caller's own, and keeps the
    // name that was looked up for the check below.
    server.Serveur().SetUidLookup([&](const QDBusConnection& connection, const QString& service) {
        askedFor = service;
        return qint64(connection.interface()->serviceUid(service).value()) + 1;
    });
    // A read, an action, a close and a search: the refusal has to come ahead of the method
    // whatever it does, even one that would only read.
    for (const auto& [method, arguments] : std::vector<std::pair<QString, QVariantList>>{
             {QStringLiteral("getValueCnx"), {QStringLiteral("LEVEL")}},
             {QStringLiteral("openProgram"), {QStringLiteral(K52_AUTOMATION_XML)}},
             {QStringLiteral("closeSoftware"), {}},
             {QStringLiteral("sendSearch"), {QStringLiteral("K52")}}}) {
        const QDBusMessage reply = bus.Call(method, arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << method.toStdString();
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")) << method.toStdString();
    }
    // This is the unique name the bus gave the client's connection, so the lookup concerns the
    // connection that sent the call.
    EXPECT_EQ(askedFor, bus.Client().baseService()) << "the caller's own connection is checked";
    // closeSoftware queues its close, so what is posted is delivered first. Without this, a close
    // wrongly queued for a refused caller would not yet show in the calls.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(workshop.calls.isEmpty()) << workshop.calls.join(u',').toStdString();
    EXPECT_TRUE(discovery.labels.isEmpty());
}

TEST_F(AutomationService, MethodsAnswerHrThenTheirOutputs)
{
    ASSERT_TRUE(bus.IsUp());
    ASSERT_TRUE(server.RegisterClassObjects());
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("missing"));
    const QString project = folder.filePath(QStringLiteral("plant.pk7"));
    {
        // The file only has to exist: the service turns a missing path away before asking the
        // workshop, and the fake does not read what it is given.
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("project");
    }
    // setWorkingDirectory changes the folder of the whole test process, so the starting one is
    // kept and put back before the temporary folder is removed.
    const QString before = QDir::currentPath();
    // An answer holds the hr, then the method's outputs, with the Cr last where there is one.
    // `call` tells apart refusals that look the same: forcing 4 and forcing without document both
    // answer {1, -2}, but only the second reaches the workshop.
    const struct {
        const char* what;
        std::function<void()> arrange;
        QString method;
        QVariantList arguments;
        QVariantList answer;
        QString call;  // what reached the workshop last, when something did
    } kCases[] = {
        {"link without document", [&] { workshop.hasDocument = false; }, QStringLiteral("getValueCnx"),
         {QStringLiteral("LEVEL")}, {1, 0, -2}, QStringLiteral("read LEVEL")},
        {"known link", {}, QStringLiteral("getValueCnx"), {QStringLiteral("LEVEL")}, {0, 17, 0}, QStringLiteral("read LEVEL")},
        {"unknown link", {}, QStringLiteral("getValueCnx"), {QStringLiteral("NONE")}, {1, 0, -2}, QStringLiteral("read NONE")},
        {"forcing 4", {}, QStringLiteral("setValueCnx"), {QStringLiteral("LEVEL"), 4, 1}, {1, -2}, QString()},
        {"forcing passed on as asked", {}, QStringLiteral("setValueCnx"), {QStringLiteral("LEVEL"), 2, 5}, {0, 0},
         QStringLiteral("force LEVEL 2 5")},
        {"forcing without document", [&] { workshop.hasDocument = false; }, QStringLiteral("setValueCnx"),
         {QStringLiteral("LEVEL"), 0, 1}, {1, -2}, QStringLiteral("force LEVEL 0 1")},
        {"forcing not done", [&] { workshop.forcingDone = false; }, QStringLiteral("setValueCnx"),
         {QStringLiteral("LEVEL"), 1, 1}, {1, -2}, QStringLiteral("force LEVEL 1 1")},
        {"missing folder", {}, QStringLiteral("setWorkingDirectory"), {missing}, {1, -5}, QString()},
        {"existing folder", {}, QStringLiteral("setWorkingDirectory"), {folder.path()}, {0, 0}, QString()},
        {"missing program", {}, QStringLiteral("openProgram"), {missing}, {1, -1}, QString()},
        {"program opened", {}, QStringLiteral("openProgram"), {project}, {0, 0}, QStringLiteral("open ") + project},
        {"program refused", [&] { workshop.opens = false; }, QStringLiteral("openProgram"), {project}, {1, -1},
         QStringLiteral("open ") + project},
        {"search sent", {}, QStringLiteral("sendSearch"), {QStringLiteral("Entrée")}, {0, 0}, QString()},
        {"search not sent", [&] { discovery.answers = false; }, QStringLiteral("sendSearch"), {QStringLiteral("K")},
         {1, -2}, QString()},
        {"notify", {}, QStringLiteral("sendNotify"), {}, {0}, QString()},
        {"notify refused", [&] { discovery.answers = false; }, QStringLiteral("sendNotify"), {}, {1}, QString()},
        {"diagnostic", {}, QStringLiteral("launchDiagnostic"), {}, {0, 0}, QString()},
        {"diagnostic failed", [&] { discovery.answers = false; }, QStringLiteral("launchDiagnostic"), {}, {1, -3},
         QString()},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.what);
        // The workshop starts afresh for each case, while only the `answers` field of the
        // discovery is reset. Its labels add up over the table, so the first one checked at the
        // end comes from "search sent".
        workshop = FakeWorkshop();
        discovery.answers = true;
        if (test.arrange)
            test.arrange();
        EXPECT_EQ(Answer(test.method, test.arguments), test.answer);
        // With no call recorded the index is -1, for which value() gives an empty string, equal to
        // the QString() of the cases that must not reach the workshop.
        EXPECT_EQ(workshop.calls.value(workshop.calls.size() - 1), test.call);
    }
    // Compared with the canonical path, because the current folder is reported with its symbolic
    // links resolved and the temporary folder may lie behind one.
    EXPECT_EQ(QDir::currentPath(), QDir(folder.path()).canonicalPath());
    QDir::setCurrent(before);
    // The accented letter becomes the single byte 0xE9. The literal is cut in two because the
    // following "e" is a hexadecimal digit and would be taken into the escape.
    EXPECT_EQ(discovery.labels.value(0), QByteArray("Entr\xe9" "e")) << "the label goes out in Windows-1252";
}

TEST_F(AutomationService, TheTableComesWholeWithItsSize)
{
    ASSERT_TRUE(bus.IsUp());
    ASSERT_TRUE(server.RegisterClassObjects());
    // Filled with multiples of 7 cut to a byte, which go through all 256 values. The first byte is
    // 0, and so is byte 256 (1792 = 7 x 256), so treating the table as a C string would lose it at
    // once.
    discovery.table = QByteArray(1000, '\0');
    for (int i = 0; i < discovery.table.size(); ++i)
        discovery.table[i] = char(i * 7);
    EXPECT_EQ(Answer(QStringLiteral("getTableOstrane")), (QVariantList{0, discovery.table, 1000}));
    discovery.answers = false;
    // The fake hands its 1000 bytes over even when it refuses, so the empty table and the size 0
    // are the service's doing.
    EXPECT_EQ(Answer(QStringLiteral("getTableOstrane")), (QVariantList{1, QByteArray(), 0}));
}

TEST_F(AutomationService, ClockCallsCheckTheirArraysAndNeedALoader)
{
    ASSERT_TRUE(bus.IsUp());
    ASSERT_TRUE(server.RegisterClassObjects());
    const QDBusMessage shortClock =
        bus.Call(QStringLiteral("setTime"), {QVariant::fromValue(QList<int>(13, 1)), 1});
    // Thirteen values, one short of what setTime takes, are answered with a D-Bus error, not with
    // an hr and a Cr. The right count gets past this check and fails on the missing loader
    // instead.
    EXPECT_EQ(shortClock.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_EQ(Answer(QStringLiteral("setTime"), {QVariant::fromValue(QList<int>(14, 1)), 1}), (QVariantList{1, -3}))
        << "no loader bridge";
    const QVariantList time = Answer(QStringLiteral("getTime"), {1});
    ASSERT_EQ(time.size(), 3);
    // Only the integers are compared: Qt leaves an integer array in a raw reply as a
    // QDBusArgument, which does not compare with a plain list.
    EXPECT_EQ(time[0], 1);
    EXPECT_EQ(time[2], -3);
    const QVariantList versions = Answer(QStringLiteral("getVIR"));
    ASSERT_EQ(versions.size(), 3);
    EXPECT_EQ(versions[2], -3);
}

// The diagnostic's identification waits on the controller in the window's
// loop, as the loader's calls make it wait: the bus is served meanwhile and
// the caller is answered once the identification has ended. One still
// waiting when the caller's time is nearly up (a clock of the test's) is
// given up, and the caller hears of it only once it has ended, as failed.
TEST_F(AutomationService, ADiagnosticIsAnsweredWhenItEndsAndGivenUpBeforeTheCallersTimeRunsOut)
{
    ASSERT_TRUE(bus.IsUp());
    ASSERT_TRUE(server.RegisterClassObjects());
    // Holds the expiry callbacks the service hands over. No time runs out by itself: the test
    // calls one when it wants the caller's time to be up.
    std::vector<std::function<void()>> timesUp;
    server.Serveur().SetControllerAnswerTimer([&](int ms, std::function<void()> expired) {
        EXPECT_EQ(ms, CInstruComServeur::kControllerAnswerMs);
        timesUp.push_back(std::move(expired));
    });
    // What happens while the controller is awaited, from the waiting loop;
    // the loop's exit code is the identification's outcome.
    std::function<void(QEventLoop&)> whileWaiting;
    int identifications = 0;
    // Plays an identification that blocks its caller in a nested event loop. `whileWaiting` is
    // posted with a zero delay, so it runs from inside that loop, and exit code 1 stands for an
    // identified controller, 0 for a failure or a wait given up.
    discovery.diagnostic = [&] {
        ++identifications;
        QEventLoop waiting;
        discovery.giveUp = [&waiting] { waiting.exit(0); };
        QTimer::singleShot(0, &waiting, [&] { whileWaiting(waiting); });
        const bool identified = waiting.exec() == 1;
        // The hook refers to the local loop, so it is emptied before that loop is destroyed. A
        // later give-up would then be counted and do nothing more.
        discovery.giveUp = {};
        return identified;
    };

    // Optional because a pending call cannot be built empty, while the lambda below needs the
    // variable before the call is made. It must hold the call by the time `whileWaiting` looks at
    // it.
    std::optional<QDBusPendingCall> first;
    QVariantList table;
    // Starts as true, so the check fails if the waiting code never runs.
    bool answeredBeforeItEnded = true;
    whileWaiting = [&](QEventLoop& waiting) {
        // This call is made while the identification still stands in its loop, so its reply shows
        // that the nested loop serves the bus. Only then does the controller answer.
        discovery.table = QByteArray("T");
        table = Answer(QStringLiteral("getTableOstrane"));
        answeredBeforeItEnded = first->isFinished();
        waiting.exit(1);  // the controller answers
    };
    first = bus.Begin(QStringLiteral("launchDiagnostic"));
    EXPECT_EQ(PrivateBus::Finish(*first).arguments(), (QVariantList{0, 0}));
    EXPECT_EQ(table, (QVariantList{0, QByteArray("T"), 1})) << "another call is served while it waits";
    EXPECT_FALSE(answeredBeforeItEnded);
    ASSERT_EQ(timesUp.size(), 1u);
    // Runs the first call's expiry after its answer has gone. It must find nothing left to give
    // up, or it could cancel an identification started later.
    timesUp.front()();
    EXPECT_EQ(discovery.givenUp, 0) << "the caller's time passing after the answer gives up nothing";

    std::optional<QDBusPendingCall> late;
    whileWaiting = [&](QEventLoop& waiting) {
        ASSERT_EQ(timesUp.size(), 2u);
        // The last callback belongs to the second call. It should lead to GiveUpControllerCall,
        // whose hook makes the waiting loop exit with 0.
        timesUp.back()();
        // Ends the loop by hand when nothing was given up. The test then reports a failure, where
        // it would otherwise wait for ever.
        if (discovery.givenUp == 0) {
            ADD_FAILURE() << "the identification runs on past the caller's time";
            waiting.exit(0);
        }
        // Still inside the identification: giving up has only asked the loop to end, so the caller
        // must not have its answer yet.
        answeredBeforeItEnded = late->isFinished();
    };
    late = bus.Begin(QStringLiteral("launchDiagnostic"));
    EXPECT_EQ(PrivateBus::Finish(*late).arguments(), (QVariantList{1, -3}));
    EXPECT_EQ(discovery.givenUp, 1);
    EXPECT_FALSE(answeredBeforeItEnded) << "answered once the identification has ended";
    EXPECT_EQ(identifications, 2);
    EXPECT_EQ(Answer(QStringLiteral("getTableOstrane")), (QVariantList{0, QByteArray("T"), 1}))
        << "the bus is served after both";
}

TEST_F(AutomationService, CloseSoftwareAnswersBeforeTheWorkshopCloses)
{
    ASSERT_TRUE(bus.IsUp());
    ASSERT_TRUE(server.RegisterClassObjects());
    // The answer is sent from the call itself; the close is queued and runs
    // from the loop once the call has returned.
    const QDBusMessage reply = bus.Call(QStringLiteral("closeSoftware"));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments(), QVariantList{0});
    // Delivers the queued close now, so the check does not depend on whether the loop has already
    // run it.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(workshop.calls.contains(QStringLiteral("close")));
}

TEST_F(AutomationService, RegisterWritesAUserOnlyActivationFile)
{
    QTemporaryDir data;
    // The variable says where user data goes, so pointing it at a temporary folder keeps the test
    // off the activation file of the user who runs it.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    server.Register();
    const QString path = data.filePath(QStringLiteral("dbus-1/services/OstraneLib.InstruComServeur.service"));
    EXPECT_EQ(CAutomationServer::ActivationFilePath(), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("[D-BUS Service]\nName=OstraneLib.InstruComServeur\nExec=\"/opt/vexa soft/Ostrane\" -Embedding\n"));
    // The user's and owner's read and write bits are masked out, as Qt reports the two sets
    // separately. Whatever is left, such as an execute bit or group or other access, fails the
    // check.
    EXPECT_EQ(file.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              QFile::Permissions());
    server.Unregister();
    EXPECT_FALSE(QFile::exists(path));
    // qgetenv gives an empty value for a variable that was not set, so that case removes the
    // variable and does not leave it defined as empty.
    if (previous.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);
}
