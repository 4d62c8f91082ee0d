// The workshop started as a program of its own, as a person or the desktop
// starts it: `Ostrane -INSTRU` from the program folder, on the test's private
// session bus and in folders of its own, driven through its automation
// methods and told to end as the desktop tells it.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include <utility>

// Files written into the program's home before it starts: the path under the
// home ("config/K52Comm.ini" is its link settings file), then the content.
using HomeFiles = QList<QPair<QString, QByteArray>>;

class WorkshopProcess {
public:
    // Starts the program on the bus at `busAddress`, its home holding `files`.
    explicit WorkshopProcess(const QString& busAddress, const HomeFiles& files = {});
    ~WorkshopProcess();
    WorkshopProcess(const WorkshopProcess&) = delete;
    WorkshopProcess& operator=(const WorkshopProcess&) = delete;

    // Whether it serves its automation methods: it owns their bus name. False
    // when it ended first or never did.
    bool Serving();
    // A method of the automation interface; its answers, or the error's
    // text as the only element when the call failed.
    QVariantList Call(const QString& method, const QVariantList& arguments = {});
    // Runs a scenario made of these logs (one `<Log>` each) and gives its
    // answer (hr, Cr).
    QVariantList RunScenario(const QStringList& logs);
    // The same, its answer left to come.
    QDBusPendingCall BeginScenario(const QStringList& logs);

    // Sends it a signal, as the desktop's session does at logout (SIGTERM).
    void Signal(int number);
    // Waits for its end; false when it did not end within the bound.
    bool Ended();
    // How it ended: "status N", the signal that killed it or "still
    // running", with what it wrote on its error output (a line said again
    // and again shown once, with its count).
    QString HowItEnded() const;
    bool EndedWithStatusZero() const;

    // Its home folder, with its settings and data folders.
    QString Home() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QDBusConnection m_bus{QString()};
    QString m_busName;
    int m_scenarios = 0;
    // Why the program was not started (a home file that could not be written).
    QString m_notStarted;

    // The scenario's file; empty when it could not be written.
    QString WriteScenario(const QStringList& logs);
    QDBusMessage MethodCall(const QString& method, const QVariantList& arguments) const;
};

// An answer of the automation methods as text, arrays included:
// "0, [12, 30, 8], 0".
QString AnswerText(const QVariantList& answer);

// The test program's application object, created at the first call (its
// program folder is the workshop's); the cases of every file share it.
class QCoreApplication;
QCoreApplication& ProcessTestApplication();

// The settings file that a run wrote in its home: its path under the home
// and its bytes; both empty when there is none.
std::pair<QString, QByteArray> SettingsOf(const QString& home);
// A text as the settings file stores it (UTF-16, without its marker and end).
QByteArray StoredText(const QString& text);

// One log of a scenario: a command of the workshop's command layer.
QString ScenarioLog(int family, int code, const QString& name, const QString& dataIn = {});

// The scenario's command that starts the program at a destination: 3 the
// simulator, 5 the controller (debugging).
QString StartProgramLog(int destination);
