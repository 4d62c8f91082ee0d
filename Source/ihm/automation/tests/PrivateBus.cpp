/*
 * Start-up, calls and teardown for a test that plays both ends of a D-Bus conversation on one
 * thread. The constructor launches the daemon, reads its address and opens the two named
 * connections; the destructor undoes this in reverse. Calls go out asynchronously on the client
 * connection, and Finish runs an event loop until the reply is in.
 */
#include "PrivateBus.h"

#include <signal.h>

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>

#include "automation/AutomationNames.h"

namespace {
const QString kServerName = QStringLiteral("i60-workshop");
const QString kClientName = QStringLiteral("i60-client");
}  // namespace

// Returning early leaves m_address empty, so IsUp() is false; check it before calling.
PrivateBus::PrivateBus() : m_previousAddress(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
{
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    // Without forking, the daemon stays the process QProcess started, so processId() is the right
    // one to signal; the address arrives on its standard output.
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    m_daemon.start();
    if (!m_daemon.waitForStarted(-1))
        return;
    // The daemon prints its address once it listens.
    while (!m_daemon.canReadLine() && m_daemon.state() == QProcess::Running)
        m_daemon.waitForReadyRead(-1);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    m_server = QDBusConnection::connectToBus(m_address, kServerName);
    m_client = QDBusConnection::connectToBus(m_address, kClientName);
}

PrivateBus::~PrivateBus()
{
    QDBusConnection::disconnectFromBus(kClientName);
    QDBusConnection::disconnectFromBus(kServerName);
    if (m_daemon.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_daemon.processId()), SIGTERM);
        m_daemon.waitForFinished(-1);
    }
    // An unset variable and an empty one both read as empty, and both end up unset.
    if (m_previousAddress.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousAddress);
}

QDBusMessage PrivateBus::Call(const QString& method, const QVariantList& arguments)
{
    return Call(automation::kBusName, automation::kObjectPath, automation::kInterface, method, arguments);
}

QDBusMessage PrivateBus::Call(const QString& service, const QString& path, const QString& interface,
                              const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    QDBusPendingCall pending = m_client.asyncCall(call, -1);
    // A blocking call here would stall the thread that has to serve the request.
    return Finish(pending);
}

QDBusPendingCall PrivateBus::Begin(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(automation::kBusName, automation::kObjectPath,
                                                       automation::kInterface, method);
    call.setArguments(arguments);
    return m_client.asyncCall(call, -1);
}

QDBusMessage PrivateBus::Finish(QDBusPendingCall& pending)
{
    // The watcher's signal wakes this thread when the answer comes; the
    // workshop's side is served by the same loop meanwhile.
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // A call begun earlier may already be answered, and then the loop is skipped.
    if (!pending.isFinished())
        loop.exec();
    return pending.reply();
}
