/*
 * Puts the automation object on the session bus, takes it off again, and maintains the activation
 * file through which the bus can start the program. RegisterClassObjects and RevokeClassObjects
 * are a pair guarded by m_serving, so repeating either has no effect. The destructor revokes the
 * service while m_serveur still exists, but leaves the activation file in place, so the bus can
 * start the program after it has ended.
 */
#include "automation/AutomationServer.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "automation/AutomationNames.h"
#include "automation/InstruComServeur.h"

CAutomationServer::CAutomationServer(IAutomationWorkshop& workshop, IAutomationDiscovery& discovery,
                                     ConnectionSource bus)
    : m_serveur(std::make_unique<CInstruComServeur>(workshop, discovery)), m_bus(std::move(bus))
{
}

CAutomationServer::~CAutomationServer()
{
    RevokeClassObjects();
}

QDBusConnection CAutomationServer::Bus() const
{
    return m_bus ? m_bus() : QDBusConnection::sessionBus();
}

QString CAutomationServer::ActivationFilePath()
{
    // XDG_DATA_HOME, else ~/.local/share: where the session bus looks.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data + QStringLiteral("/dbus-1/services/") + automation::kActivationFile;
}

void CAutomationServer::Register()
{
    QString program = m_programPath;
    if (program.isEmpty())
        program = QCoreApplication::applicationFilePath();
    const QString path = ActivationFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The bus splits Exec like a shell: the path is quoted, its quotes and
    // backslashes escaped.
    QString quoted = program;
    // Backslashes are doubled first; the other way round, those added before quotes would be
    // doubled too. A name such as a"b becomes a\"b.
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    const QString text = QStringLiteral("[D-BUS Service]\nName=%1\nExec=\"%2\" -Embedding\n").arg(automation::kBusName, quoted);
    // QSaveFile writes to a temporary file and replaces the old one at commit, so the bus does not
    // read a half-written file and a failed write keeps the previous one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(text.toUtf8());
    file.commit();
}

void CAutomationServer::Unregister()
{
    QFile::remove(ActivationFilePath());
}

bool CAutomationServer::RegisterClassObjects()
{
    if (m_serving)
        return true;
    QDBusConnection bus = Bus();
    const auto fail = [this, &bus](const QString& what) {
        const QString cause = bus.lastError().message();
        m_failure = cause.isEmpty() ? what : what + QStringLiteral(" (") + cause + QLatin1Char(')');
        return false;
    };
    if (!bus.isConnected())
        return fail(QStringLiteral("no session bus"));
    // The object is registered before the name, so a client that sees the name finds the object
    // behind it. If the name is refused, the object is withdrawn again.
    if (!bus.registerObject(automation::kObjectPath, m_serveur.get(), QDBusConnection::ExportAllSlots))
        return fail(QStringLiteral("the object cannot be served on the session bus"));
    if (!bus.registerService(automation::kBusName)) {
        bus.unregisterObject(automation::kObjectPath);
        return fail(QStringLiteral("the name %1 is not free on the session bus").arg(automation::kBusName));
    }
    m_failure.clear();
    m_serving = true;
    return true;
}

void CAutomationServer::RevokeClassObjects()
{
    if (!m_serving)
        return;
    m_serving = false;
    QDBusConnection bus = Bus();
    // The reverse order of registration: the name goes first, while the object can still answer.
    bus.unregisterService(automation::kBusName);
    bus.unregisterObject(automation::kObjectPath);
}
