/*
 * Runs the emulator as a child process and reads back its output and its request log. The
 * constructor only launches it; Device() waits for the line that names the terminal. Standard
 * output gathers in m_output, shared by Device() and Said(), so neither loses what the other read.
 */
#include "EmulatorOnTerminal.h"

#include "WorkshopProcess.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Generous for a loaded 2-core machine; a healthy start needs a fraction.
constexpr int kBoundMs = 300000;
constexpr int kStopBoundMs = 30000;

}  // namespace

EmulatorOnTerminal::EmulatorOnTerminal(const QStringList& arguments)
{
    // The emulator may be a fixture's member, made before the fixture's own
    // constructor makes the test's application.
    m_process.start(ProcessTestApplication().applicationDirPath() + QStringLiteral("/k52emu"), arguments);
}

EmulatorOnTerminal::~EmulatorOnTerminal()
{
    m_process.terminate();
    if (!m_process.waitForFinished(kStopBoundMs))
        m_process.kill();
    // Collects the process after a kill; returns at once if it has already ended.
    m_process.waitForFinished();
}

QStringList EmulatorOnTerminal::Logged(const QStringList& arguments, const QString& logPath)
{
    return arguments + QStringList{QStringLiteral("--log"), logPath};
}

void EmulatorOnTerminal::Stop()
{
    m_process.kill();
    m_process.waitForFinished(kStopBoundMs);
}

QString EmulatorOnTerminal::Device()
{
    static const QRegularExpression serving(QStringLiteral("k52emu serving (\\S+)\n"));
    if (!m_process.waitForStarted(kBoundMs))
        return {};
    for (;;) {
        // The pattern needs the newline, so a path cut between two reads is never returned half.
        if (const auto found = serving.match(QString::fromUtf8(m_output)); found.hasMatch())
            return found.captured(1);
        // The bound holds for each wait, not for the whole loop.
        if (m_process.state() != QProcess::Running || !m_process.waitForReadyRead(kBoundMs))
            return {};
        m_output += m_process.readAllStandardOutput();
    }
}

QString EmulatorOnTerminal::Said()
{
    // Standard output is told again in full at each call, errors only once, as they are not kept.
    m_output += m_process.readAllStandardOutput();
    return QString::fromUtf8(m_output) + QString::fromUtf8(m_process.readAllStandardError());
}

QList<LoggedRequest> ReadRequestLog(const QString& logPath)
{
    QList<LoggedRequest> requests;
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return requests;
    // The emulator's own lines: {"connection":1,"kind":"write","code":16,
    // "address":28672,"count":2,"payload":"0a00",...}
    static const QRegularExpression fields(
        QStringLiteral("\"kind\":\"(\\w+)\".*\"address\":(\\d+),\"count\":(\\d+),\"payload\":\"([0-9a-f]*)\""));
    for (const QByteArray& line : log.readAll().split('\n')) {
        // A line still being written, cut before the payload's closing quote, is skipped; a later
        // reading finds it whole.
        const QRegularExpressionMatch found = fields.match(QString::fromLatin1(line));
        if (!found.hasMatch())
            continue;
        // The payload "0a00" becomes the two bytes 0x0A and 0x00.
        requests.append({found.captured(1).toLatin1(), found.captured(2).toUInt(), found.captured(3).toInt(),
                         QByteArray::fromHex(found.captured(4).toLatin1())});
    }
    return requests;
}
