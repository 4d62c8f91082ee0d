/*
 * Builds scenario XML from Log elements, writes it to a temporary folder and runs it through an
 * executor, while the frame records each message sent to it. A test joins LogOf results with
 * ScenarioText, saves them with Write and passes the returned path to RunScenario, which waits for
 * the end before it reads the result.
 */
#include "ScenarioFixture.h"

#include <QFile>

std::optional<long> RecordingFrame::SendScripted(unsigned message, std::intptr_t lParam) {
    {
        const std::lock_guard lock(m_mutex);
        m_sends.push_back({message, lParam, m_clock ? m_clock->ms.load() : 0});
    }
    // The lock is released by now, so a handler may call Sends without deadlocking on the
    // non-recursive mutex.
    if (handler)
        return handler(message, lParam);
    return 0L;
}

std::vector<RecordedSend> RecordingFrame::Sends() const {
    const std::lock_guard lock(m_mutex);
    return m_sends;
}

QString ScenarioText(const std::vector<QString>& logs) {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<OSTRANE><LOGS>\n");
    for (const QString& log : logs)
        text += log + QLatin1Char('\n');
    return text + QStringLiteral("</LOGS></OSTRANE>\n");
}

QString LogOf(int family, int code, const QString& name, const QString& dataIn) {
    QString log = QStringLiteral("<Log><COMMANDE><BLOC_DC>%1</BLOC_DC><Num>%2</Num><Nom>%3</Nom></COMMANDE>")
                      .arg(family)
                      .arg(code)
                      .arg(name);
    // A null dataIn leaves the section out; an empty one still writes it.
    if (!dataIn.isNull())
        log += QStringLiteral("<DATA_IN>%1</DATA_IN>").arg(dataIn);
    return log + QStringLiteral("</Log>");
}

QString ScenarioFolder::Write(const QString& name, const QString& text) {
    QFile file(Path(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toLatin1());
    return Path(name);
}

QString ScenarioFolder::Path(const QString& name) const { return m_dir.filePath(name); }

namespace {
void Completed(std::uint32_t count, std::intptr_t user) {
    auto* outcome = reinterpret_cast<RunOutcome*>(user);
    outcome->count = count;
    outcome->calledBack = true;
}
}  // namespace

RunOutcome RunScenario(CInstruExec& executor, const QString& path) {
    RunOutcome outcome;
    executor.SetScenarioFile(path);
    // Completed writes into outcome on this stack, so a started run must be waited for before
    // returning; a refused start leaves result at -1.
    if (executor.Start(&Completed, reinterpret_cast<std::intptr_t>(&outcome)) != 0)
        return outcome;
    executor.WaitForEnd();
    outcome.result = executor.GetResult();
    return outcome;
}
