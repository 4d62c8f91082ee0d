/*
 * Launches the workshop as a child process with a temporary home and talks to it over a separately
 * named bus connection. The constructor writes the home files and starts the process without
 * waiting. Serving then waits for the bus name and has to succeed before scenarios or other calls
 * are sent. Signal and Ended bring the process down, and HowItEnded reads the error file kept in
 * the home. The remaining functions build scenario text and turn answers and settings files into
 * values that tests can compare.
 */
#include "WorkshopProcess.h"

#include <signal.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>
#include <QThread>

#include "automation/AutomationNames.h"

namespace {

// Generous bounds for a loaded 2-core machine; a healthy run needs a fraction.
constexpr int kStartBoundMs = 120000;
constexpr int kCallBoundMs = 120000;
constexpr int kEndBoundMs = 120000;
// How often the bus is asked whether the program owns its name yet.
constexpr int kPollMs = 20;

// The lines of `text` in their first order, each once; one said more than
// once carries its count (the offscreen platform repeats its notices).
QString Condensed(const QString& text)
{
    // The first pass counts each line and records it in `order` when its count was still 0; the
    // second writes them out. Lines a, b, a give "a (2 times)" and then "b".
    QStringList order;
    QHash<QString, int> times;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        if (times[line]++ == 0)
            order << line;
    QString condensed;
    for (const QString& line : order)
        condensed += times[line] > 1 ? QStringLiteral("%1 (%2 times)\n").arg(line).arg(times[line]) : line + u'\n';
    return condensed;
}

// Recurses through nested arrays. QtDBus hands over a type it has not unpacked as a QDBusArgument,
// which is read in sequence: each asVariant takes one element and moves on, so atEnd ends the
// loop. Such a value that is not an array is shown as its type signature in parentheses.
QString ValueText(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentType() != QDBusArgument::ArrayType)
            return QStringLiteral("(%1)").arg(argument.currentSignature());
        QStringList items;
        argument.beginArray();
        while (!argument.atEnd())
            items << ValueText(argument.asVariant());
        argument.endArray();
        return u'[' + items.join(QStringLiteral(", ")) + u']';
    }
    return value.toString();
}

}  // namespace

WorkshopProcess::WorkshopProcess(const QString& busAddress, const HomeFiles& files)
{
    static int started = 0;
    // connectToBus returns the existing connection when a name is already in use, so each instance
    // takes a new number: "ending-client-1", then "ending-client-2".
    m_busName = QStringLiteral("ending-client-%1").arg(++started);
    m_bus = QDBusConnection::connectToBus(busAddress, m_busName);

    // The test's own environment is the base; the folders, the bus address and the display
    // platform are replaced so that the program uses the temporary home and the given bus.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_home.path());
    m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/Ostrane"));
    m_process.setArguments({QStringLiteral("-INSTRU")});
    // In files: a pipe that nobody reads would hold the program once full.
    m_process.setStandardOutputFile(m_home.filePath(QStringLiteral("output.txt")));
    m_process.setStandardErrorFile(m_home.filePath(QStringLiteral("errors.txt")));
    // A folder that cannot be made, a file that does not open or a short write leaves the process
    // unstarted. m_notStarted then makes Serving return false and is what HowItEnded reports.
    for (const auto& [path, content] : files) {
        const QString where = m_home.filePath(path);
        QFile file(where);
        if (!QDir().mkpath(QFileInfo(where).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
            file.write(content) != content.size()) {
            m_notStarted = QStringLiteral("not started: %1 could not be written").arg(where);
            return;
        }
    }
    m_process.start();
}

WorkshopProcess::~WorkshopProcess()
{
    // The process is gone before m_home, the first member and so the last destroyed, removes the
    // folder holding its output files.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kEndBoundMs);
    }
    QDBusConnection::disconnectFromBus(m_busName);
}

bool WorkshopProcess::Serving()
{
    // The start and the wait for the name have separate bounds, so this can take up to twice
    // kStartBoundMs.
    if (!m_notStarted.isEmpty() || !m_process.waitForStarted(kStartBoundMs) || !m_bus.isConnected())
        return false;
    const QDeadlineTimer deadline(kStartBoundMs);
    while (!deadline.hasExpired()) {
        if (m_bus.interface()->isServiceRegistered(automation::kBusName).value())
            return true;
        // Doubles as the pause between two polls: it returns false after 20 ms while the program
        // runs, and true at once when it ends, which stops the polling early.
        if (m_process.waitForFinished(kPollMs))
            return false;
    }
    return false;
}

QDBusMessage WorkshopProcess::MethodCall(const QString& method, const QVariantList& arguments) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(automation::kBusName, automation::kObjectPath,
                                                       automation::kInterface, method);
    call.setArguments(arguments);
    return call;
}

QVariantList WorkshopProcess::Call(const QString& method, const QVariantList& arguments)
{
    // Blocks until the reply arrives. For runScript that is the end of the scenario, since the
    // service delays that reply.
    const QDBusMessage reply = m_bus.call(MethodCall(method, arguments), QDBus::Block, kCallBoundMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {reply.errorName() + QStringLiteral(": ") + reply.errorMessage()};
    return reply.arguments();
}

QString WorkshopProcess::WriteScenario(const QStringList& logs)
{
    // A new number for each scenario keeps a file that an earlier BeginScenario may still be using
    // from being overwritten.
    const QString path = m_home.filePath(QStringLiteral("scenario%1.xml").arg(++m_scenarios));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<OSTRANE><LOGS>\n");
    // Latin-1 matches the encoding declared in the file's first line; characters outside it are
    // lost.
    for (const QString& log : logs)
        file.write(log.toLatin1() + '\n');
    file.write("</LOGS></OSTRANE>\n");
    // Writes are buffered, so a failure to store them may show only at the flush.
    return file.flush() ? path : QString();
}

QVariantList WorkshopProcess::RunScenario(const QStringList& logs)
{
    const QString path = WriteScenario(logs);
    if (path.isEmpty())
        return {QStringLiteral("the scenario could not be written")};
    return Call(QStringLiteral("runScript"), {path});
}

QDBusPendingCall WorkshopProcess::BeginScenario(const QStringList& logs)
{
    // Returns without waiting, so the caller can signal the program during the run and collect the
    // answer from the pending call later.
    return m_bus.asyncCall(MethodCall(QStringLiteral("runScript"), {WriteScenario(logs)}), kCallBoundMs);
}

void WorkshopProcess::Signal(int number)
{
    // processId is 0 when nothing runs, and kill with 0 would signal the test's own process group.
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), number);
}

bool WorkshopProcess::Ended()
{
    // The state is tested first because waitForFinished returns false for a process that has
    // already ended.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(kEndBoundMs);
}

bool WorkshopProcess::EndedWithStatusZero() const
{
    // Does not wait, so Ended comes first.
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit &&
           m_process.exitCode() == 0;
}

QString WorkshopProcess::HowItEnded() const
{
    QString how;
    if (!m_notStarted.isEmpty())
        return m_notStarted;
    if (m_process.state() != QProcess::NotRunning)
        how = QStringLiteral("still running");
    else if (m_process.exitStatus() == QProcess::CrashExit)
        how = QStringLiteral("killed by signal %1").arg(m_process.exitCode());
    else
        how = QStringLiteral("status %1").arg(m_process.exitCode());
    QFile errors(m_home.filePath(QStringLiteral("errors.txt")));
    // Repeats are condensed before the cut, so the last 8000 characters hold more distinct lines.
    if (errors.open(QIODevice::ReadOnly))
        how += QStringLiteral("; its errors:\n") + Condensed(QString::fromLocal8Bit(errors.readAll())).right(8000);
    return how;
}

QString AnswerText(const QVariantList& answer)
{
    QStringList parts;
    for (const QVariant& value : answer)
        parts << ValueText(value);
    return parts.join(QStringLiteral(", "));
}

QCoreApplication& ProcessTestApplication()
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does. It
    // is needed before a WorkshopProcess, whose constructor asks for the application's folder.
    static int argc = 1;
    static char name[] = "ihm_app_process_tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

std::pair<QString, QByteArray> SettingsOf(const QString& home)
{
    QDirIterator found(home, {QStringLiteral("Infos.env")}, QDir::Files, QDirIterator::Subdirectories);
    if (!found.hasNext())
        return {};
    const QString path = found.next();
    QFile file(path);
    // Skips the home and its slash: with home "/tmp/h", "/tmp/h/config/Infos.env" becomes
    // "config/Infos.env".
    return {path.mid(home.size() + 1), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()};
}

QByteArray StoredText(const QString& text)
{
    // utf16 gives two-byte units, hence the doubled size: "AB" becomes 4 bytes, in the machine's
    // byte order.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QString ScenarioLog(int family, int code, const QString& name, const QString& dataIn)
{
    QString log = QStringLiteral("<Log><COMMANDE><BLOC_DC>%1</BLOC_DC><Num>%2</Num><Nom>%3</Nom></COMMANDE>")
                      .arg(family)
                      .arg(code)
                      .arg(name);
    // A null text leaves the input element out; an empty one that is not null still writes it. The
    // text goes in unescaped, so callers can pass nested elements, as StartProgramLog does.
    if (!dataIn.isNull())
        log += QStringLiteral("<DATA_IN>%1</DATA_IN>").arg(dataIn);
    return log + QStringLiteral("</Log>");
}

QString StartProgramLog(int destination)
{
    return ScenarioLog(31, 8, QStringLiteral("START_PROG"),
                       QStringLiteral("<DEST_CHARGEUR>%1</DEST_CHARGEUR>").arg(destination));
}
