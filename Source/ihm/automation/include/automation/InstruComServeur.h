// The automation service's object on the bus: thirteen methods, each
// answering hr (0 S_OK, 1 S_FALSE) first, then its outputs. Served on the
// user-interface thread; only a caller running as this process's user is
// served, any other gets AccessDenied before anything runs.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>

#include "automation/AutomationTargets.h"

class CInstruComServeur : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "OstraneLib.IInstruComServeur")
public:
    // The user id of the process that owns a bus name; -1 when unknown.
    using UidLookup = std::function<qint64(const QDBusConnection& connection, const QString& service)>;

    CInstruComServeur(IAutomationWorkshop& workshop, IAutomationDiscovery& discovery, QObject* parent = nullptr);
    ~CInstruComServeur() override;

    void SetUidLookup(UidLookup lookup) { m_uidOf = std::move(lookup); }
    void SetOwnUid(qint64 uid) { m_ownUid = uid; }
    // How long a bus caller's call that waits on the controller (the
    // diagnostic, the clock and identity reads, the clock's write) may run
    // before it is given up, so that its answer comes within the bus's own
    // time-out for a call (25 s).
    static constexpr int kControllerAnswerMs = 20000;
    // Calls `expired` once `ms` have passed: a timer of the window's loop,
    // unless a test gives a clock of its own.
    using AnswerTimer = std::function<void(int ms, std::function<void()> expired)>;
    void SetControllerAnswerTimer(AnswerTimer timer) { m_answerTimer = std::move(timer); }
    // Answers every run and controller call still waiting with -4 (the
    // application ends).
    void AbandonRuns();

public Q_SLOTS:
    int runScript(const QString& inputFicScenario, int& Cr);
    int openProgram(const QString& inputFicProgram, int& Cr);
    int closeSoftware();
    int setWorkingDirectory(const QString& directoryPath, int& Cr);
    int getValueCnx(const QString& nameLien, int& value, int& Cr);
    int setValueCnx(const QString& nameLien, int forcage, int value, int& Cr);
    int getTableOstrane(QByteArray& table, int& size);
    int sendSearch(const QString& label, int& Cr);
    int sendNotify();
    int launchDiagnostic(int& Cr);
    int setTime(const QList<int>& clock, int destination, int& Cr);
    int getTime(int destination, QList<int>& clock, int& Cr);
    int getVIR(QList<int>& versions, int& Cr);

private:
    bool CallerAllowed();
    static void RunEnded(std::uint32_t commandsRun, std::intptr_t user);
    void AnswerRuns(int executorResult);
    // A reply's arguments: hr, then the method's outputs.
    using Reply = QVariantList;
    // Answers the bus caller with what `wait` gives, once it has run in the
    // window's loop; `ended` is the answer should the application end first.
    int AnswerAfterController(std::function<Reply()> wait, Reply ended, int& Cr);
    bool ControllerCallPending(quint64 serial) const;
    // Answers the controller call `serial` with `reply`, once.
    void AnswerControllerCall(quint64 serial, const Reply& reply);
    // The methods' work on the controller, with the loader's error boxes off.
    int Diagnose(int& Cr);
    int WriteClock(const QList<int>& clock, int destination, int& Cr);
    int ReadClock(int destination, QList<int>& clock, int& Cr);
    int ReadVersions(QList<int>& versions, int& Cr);

    IAutomationWorkshop& m_workshop;
    IAutomationDiscovery& m_discovery;
    UidLookup m_uidOf;
    qint64 m_ownUid;
    // The runs' calls, answered on the connection they came by.
    struct PendingRun {
        QDBusConnection connection;
        QDBusMessage call;
    };
    std::vector<PendingRun> m_pendingRuns;
    // The bus's calls waiting on the controller, not yet answered, by serial.
    struct PendingControllerCall {
        quint64 serial;
        PendingRun call;
        Reply ended;
    };
    std::vector<PendingControllerCall> m_pendingControllerCalls;
    quint64 m_nextControllerCall = 1;
    AnswerTimer m_answerTimer;
};

// runScript's Cr for the executor's end result.
int ScenarioResultToCr(int executorResult);
