/*
 * Carries out the bus methods that drive the workshop. Each slot checks its caller, acts through
 * the workshop, the discovery or the scenario executor, and reports hr with its outputs. Scenario
 * runs and controller calls from the bus answer later: their messages wait in m_pendingRuns and
 * m_pendingControllerCalls until the work ends or AbandonRuns answers them. An entry leaves its
 * list before its reply is sent, so each call is answered once.
 */
#include "automation/InstruComServeur.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "automation/AutomationNames.h"
#include "connexion/IdentiteCible.h"
#include "dll/DllK52DC46.h"
#include "instru/cmd/InstruCmdBase.h"
#include "instru/exec/InstruExec.h"
#include "platform/CodePage1252Qt.h"

using namespace automation;

namespace {

constexpr int kClockBytes = 14;
// The last of the 14 clock values, and the one ReadClock takes as signed.
constexpr int kDeriveIndex = 13;
constexpr std::uint32_t kIdentityDestination = 5;
// Two runs of nine bytes in the identity record, 80 to 88 and 299 to 307, which make the 18 values
// of getVIR.
constexpr int kVersionsFirst = 80;
constexpr int kVersionsSecond = 299;
constexpr int kVersionsCount = 9;
// The loader answers in blocks larger than the clock: room for any of them.
constexpr std::size_t kClockBuffer = 64;

// The executor's completion comes on its worker: it finds the object that is
// waiting through this, cleared when the object goes.
std::atomic<CInstruComServeur*> g_waiting{nullptr};

// An owner that cannot be found gives -1, which does not match the id from getuid, so the caller
// is refused. The 64-bit result keeps the largest 32-bit id distinct from -1.
qint64 BusUid(const QDBusConnection& connection, const QString& service)
{
    QDBusConnectionInterface* bus = connection.interface();
    if (!bus)
        return -1;
    const QDBusReply<uint> uid = bus->serviceUid(service);
    return uid.isValid() ? qint64(uid.value()) : -1;
}

// Sets both results from one outcome so that they agree: a failure with kCrFailed returns 1 and
// sets Cr to -2, a success returns 0 and sets Cr to 0.
int Answer(bool done, int& cr, int failure)
{
    cr = done ? kCrDone : failure;
    return done ? kOk : kFalse;
}

}  // namespace

int ScenarioResultToCr(int executorResult)
{
    switch (executorResult) {
    case CInstruExec::Clean:
        return kCrDone;
    case CInstruExec::NotReadable:
        return kCrNotOpened;
    case CInstruExec::StepFailed:
        return kCrFailed;
    default:
        // Any other executor result, including one added later, is reported as -3.
        return kCrInternal;
    }
}

CInstruComServeur::CInstruComServeur(IAutomationWorkshop& workshop, IAutomationDiscovery& discovery, QObject* parent)
    : QObject(parent), m_workshop(workshop), m_discovery(discovery), m_uidOf(BusUid), m_ownUid(qint64(::getuid()))
{
    // QtDBus can carry the integer lists of the clock and version methods only once their type is
    // registered.
    qDBusRegisterMetaType<QList<int>>();
    g_waiting.store(this);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CInstruComServeur::AbandonRuns);
}

CInstruComServeur::~CInstruComServeur()
{
    // Clears the pointer only if it still names this object, so that a newer instance keeps
    // receiving completions. The local copy is needed because a failed exchange overwrites the
    // expected value.
    CInstruComServeur* self = this;
    g_waiting.compare_exchange_strong(self, nullptr);
    AbandonRuns();
}

bool CInstruComServeur::CallerAllowed()
{
    // Direct calls from within the process have no bus sender to check and are let through.
    if (!calledFromDBus())
        return true;
    if (m_uidOf(connection(), message().service()) == m_ownUid)
        return true;
    // The error is the whole reply: QtDBus does not send the slot's return value after it, so the
    // kFalse that callers return here stays local.
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only the workshop's own user may drive it."));
    return false;
}

void CInstruComServeur::AbandonRuns()
{
    // The list is emptied before anything is sent, so a run that completes afterwards finds no
    // call left to answer.
    for (const PendingRun& run : std::exchange(m_pendingRuns, {}))
        run.connection.send(run.call.createReply(QVariantList{kFalse, kCrEnded}));
    // Each controller call brings its own ending, because the replies differ in shape: getTime and
    // getVIR have a list between hr and Cr.
    for (const PendingControllerCall& pending : std::exchange(m_pendingControllerCalls, {}))
        pending.call.connection.send(pending.call.call.createReply(pending.ended));
}

void CInstruComServeur::RunEnded(std::uint32_t, std::intptr_t)
{
    const CInstruExec* executor = CInstruExec::Get();
    // The result is read on the worker and travels with the queued call, so AnswerRuns does not
    // ask the executor again.
    const int result = executor ? executor->GetResult() : CInstruExec::CouldNotStart;
    CInstruComServeur* waiting = g_waiting.load();
    if (!waiting)
        return;
    // Never waits for the window: the answer is queued to its thread.
    QMetaObject::invokeMethod(waiting, [waiting, result] { waiting->AnswerRuns(result); }, Qt::QueuedConnection);
}

void CInstruComServeur::AnswerRuns(int executorResult)
{
    const int cr = ScenarioResultToCr(executorResult);
    for (const PendingRun& run : std::exchange(m_pendingRuns, {}))
        run.connection.send(run.call.createReply(QVariantList{cr == kCrDone ? kOk : kFalse, cr}));
}

int CInstruComServeur::runScript(const QString& inputFicScenario, int& Cr)
{
    if (!CallerAllowed())
        return kFalse;
    CInstruExec* executor = CInstruExec::Get();
    if (!executor)
        return Answer(false, Cr, kCrInternal);
    // Checked before the file is set, so a refused call does not change the scenario file of a run
    // in progress.
    if (executor->GetState() != CInstruExec::Idle)
        return Answer(false, Cr, kCrAlreadyRunning);
    executor->SetScenarioFile(inputFicScenario);
    if (executor->Start(&CInstruComServeur::RunEnded, 0) != CInstruExec::Clean)
        return Answer(false, Cr, kCrAlreadyRunning);
    // The answer waits for the run's end; the thread stays free for other calls.
    if (calledFromDBus()) {
        setDelayedReply(true);
        // Adding the call after Start is in time even for a run that ends at once, because
        // RunEnded queues AnswerRuns to this thread, which is still inside this method.
        m_pendingRuns.push_back({connection(), message()});
    }
    // A bus caller does not receive these values, its reply being delayed. For a direct caller
    // they mean that the run has started, not that it succeeded.
    Cr = kCrDone;
    return kOk;
}

int CInstruComServeur::openProgram(const QString& inputFicProgram, int& Cr)
{
    if (!CallerAllowed())
        return kFalse;
    QFile file(inputFicProgram);
    // Opening the file is only a probe: a folder, a missing file or an unreadable one answers -1
    // without involving the workshop.
    if (!QFileInfo(inputFicProgram).isFile() || !file.open(QIODevice::ReadOnly))
        return Answer(false, Cr, kCrNotOpened);
    file.close();
    return Answer(m_workshop.OpenProgram(QFileInfo(inputFicProgram).absoluteFilePath()), Cr, kCrNotOpened);
}

int CInstruComServeur::closeSoftware()
{
    if (!CallerAllowed())
        return kFalse;
    // The client gets its answer before the window starts closing.
    if (calledFromDBus()) {
        // Marks the reply as handled here, so QtDBus does not send a second one from the return
        // value.
        setDelayedReply(true);
        connection().send(message().createReply(QVariantList{kOk}));
    }
    // Queued, so this slot has returned before the workshop starts to close around it.
    QMetaObject::invokeMethod(this, [this] { m_workshop.CloseWorkshop(); }, Qt::QueuedConnection);
    return kOk;
}

int CInstruComServeur::setWorkingDirectory(const QString& directoryPath, int& Cr)
{
    if (!CallerAllowed())
        return kFalse;
    // The current folder belongs to the whole process, so it also decides how a later openProgram
    // resolves a relative path.
    const bool set = !directoryPath.isEmpty() && QFileInfo(directoryPath).isDir() && QDir::setCurrent(directoryPath);
    return Answer(set, Cr, kCrNoFolder);
}

int CInstruComServeur::getValueCnx(const QString& nameLien, int& value, int& Cr)
{
    value = 0;
    if (!CallerAllowed())
        return kFalse;
    std::int32_t read = 0;
    // No document, no such link and a refused read all become Cr -2 with value 0, so only Cr tells
    // a failure from a link whose value is 0.
    const bool found = m_workshop.ReadLink(nameLien, read) == IAutomationWorkshop::LinkAnswer::Done;
    value = found ? read : 0;
    return Answer(found, Cr, kCrFailed);
}

int CInstruComServeur::setValueCnx(const QString& nameLien, int forcage, int value, int& Cr)
{
    if (!CallerAllowed())
        return kFalse;
    // Only 0 to 3 reach ForceLink; 4 or -1 answers Cr -2 without touching the link.
    if (forcage < 0 || forcage > 3)
        return Answer(false, Cr, kCrFailed);
    return Answer(m_workshop.ForceLink(nameLien, forcage, value) == IAutomationWorkshop::LinkAnswer::Done, Cr,
                  kCrFailed);
}

int CInstruComServeur::getTableOstrane(QByteArray& table, int& size)
{
    table.clear();
    size = 0;
    if (!CallerAllowed())
        return kFalse;
    if (!m_discovery.RequestTable(table)) {
        // Drops whatever a failed request may have left, so the table and its size are both empty.
        table.clear();
        return kFalse;
    }
    size = int(table.size());
    return kOk;
}

int CInstruComServeur::sendSearch(const QString& label, int& Cr)
{
    if (!CallerAllowed())
        return kFalse;
    return Answer(m_discovery.SendSearchLabel(k52::platform::EncodeCp1252(label)), Cr, kCrFailed);
}

int CInstruComServeur::sendNotify()
{
    if (!CallerAllowed())
        return kFalse;
    return m_discovery.SendNotify() ? kOk : kFalse;
}

int CInstruComServeur::launchDiagnostic(int& Cr)
{
    if (!CallerAllowed())
        return kFalse;
    if (!calledFromDBus())
        return Diagnose(Cr);
    return AnswerAfterController(
        [this] {
            // A local result is needed: by the time this runs, the slot has returned and its Cr
            // reference is no longer valid.
            int cr = kCrDone;
            const int hr = Diagnose(cr);
            return Reply{hr, cr};
        },
        {kFalse, kCrEnded}, Cr);
}

int CInstruComServeur::AnswerAfterController(std::function<Reply()> wait, Reply ended, int& Cr)
{
    // The controller is waited on in the window's loop: the bus is served
    // meanwhile, and the caller is answered when the wait ends. One still
    // running when the caller's time is nearly up is given up, so that it
    // ends at once, as failed: nothing of it runs on after the answer to
    // hold the loader or the window from the caller's next call.
    setDelayedReply(true);
    const quint64 serial = m_nextControllerCall++;
    // Recorded before the work is queued, so AnswerControllerCall and the timer can find the call
    // by its serial.
    m_pendingControllerCalls.push_back({serial, {connection(), message()}, std::move(ended)});
    auto expired = [this, serial] {
        // The timer is not cancelled when a call is answered. If call 1 ends after 3 s and call 2
        // is under way when call 1's 20 s run out, serial 1 is no longer pending and call 2 is
        // left alone.
        if (ControllerCallPending(serial))
            m_discovery.GiveUpControllerCall();
    };
    if (m_answerTimer)
        m_answerTimer(kControllerAnswerMs, expired);
    else
        QTimer::singleShot(kControllerAnswerMs, this, expired);
    // The wait runs to its end before AnswerControllerCall is entered. If the application's end
    // has already answered the call meanwhile, the serial is not found and the late result is
    // dropped.
    QMetaObject::invokeMethod(
        this, [this, serial, wait = std::move(wait)] { AnswerControllerCall(serial, wait()); }, Qt::QueuedConnection);
    Cr = kCrDone;
    return kOk;
}

bool CInstruComServeur::ControllerCallPending(quint64 serial) const
{
    return std::any_of(m_pendingControllerCalls.begin(), m_pendingControllerCalls.end(),
                       [serial](const PendingControllerCall& call) { return call.serial == serial; });
}

void CInstruComServeur::AnswerControllerCall(quint64 serial, const Reply& reply)
{
    const auto pending =
        std::find_if(m_pendingControllerCalls.begin(), m_pendingControllerCalls.end(),
                     [serial](const PendingControllerCall& call) { return call.serial == serial; });
    if (pending == m_pendingControllerCalls.end())
        return;
    // Copied first, because erasing the entry invalidates the iterator.
    const PendingRun call = pending->call;
    m_pendingControllerCalls.erase(pending);
    call.connection.send(call.call.createReply(reply));
}

int CInstruComServeur::Diagnose(int& Cr)
{
    // No method shows a message: a controller that does not answer is told
    // by the result alone.
    CDllK52DC46* loader = m_workshop.LoaderWithoutDocument();
    // Unlike the clock and version methods, the diagnostic runs without a loader too. The optional
    // sits outside the condition so that the error boxes stay off until LaunchDiagnostic has
    // returned.
    std::optional<CInstruErrorDisplayOff> silent;
    if (loader)
        silent.emplace(*loader);
    return Answer(m_discovery.LaunchDiagnostic(), Cr, kCrInternal);
}

int CInstruComServeur::setTime(const QList<int>& clock, int destination, int& Cr)
{
    if (!CallerAllowed())
        return kFalse;
    // WriteClock reads 14 entries by index, so another length must stop here: a bus caller gets an
    // error reply, a direct one Cr -3.
    if (clock.size() != kClockBytes) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("The clock has 14 values."));
        return Answer(false, Cr, kCrInternal);
    }
    if (!calledFromDBus())
        return WriteClock(clock, destination, Cr);
    return AnswerAfterController(
        [this, clock, destination] {
            int cr = kCrDone;
            const int hr = WriteClock(clock, destination, cr);
            return Reply{hr, cr};
        },
        {kFalse, kCrEnded}, Cr);
}

int CInstruComServeur::WriteClock(const QList<int>& clock, int destination, int& Cr)
{
    CDllK52DC46* loader = m_workshop.LoaderWithoutDocument();
    if (!loader)
        return Answer(false, Cr, kCrInternal);
    std::array<std::uint8_t, kClockBuffer> block{};
    // Only the low 8 bits are kept: 300 becomes 44, and -5 becomes 251, which ReadClock turns back
    // into -5 at index 13.
    for (int i = 0; i < kClockBytes; ++i)
        block[std::size_t(i)] = std::uint8_t(clock.at(i) & 0xFF);
    std::int32_t code = 0;
    // No method shows a message: the bridge's error boxes are off for the call.
    const CInstruErrorDisplayOff silent(*loader);
    return Answer(loader->WriteHeure(std::uint32_t(destination), block.data(), &code) != 0, Cr, kCrInternal);
}

int CInstruComServeur::getTime(int destination, QList<int>& clock, int& Cr)
{
    clock.clear();
    if (!CallerAllowed())
        return kFalse;
    if (!calledFromDBus())
        return ReadClock(destination, clock, Cr);
    return AnswerAfterController(
        [this, destination] {
            QList<int> read;
            int cr = kCrDone;
            const int hr = ReadClock(destination, read, cr);
            // The order follows the slot's signature: hr, the list, then Cr. fromValue keeps the
            // list as one argument.
            return Reply{hr, QVariant::fromValue(read), cr};
        },
        {kFalse, QVariant::fromValue(QList<int>()), kCrEnded}, Cr);
}

int CInstruComServeur::ReadClock(int destination, QList<int>& clock, int& Cr)
{
    CDllK52DC46* loader = m_workshop.LoaderWithoutDocument();
    if (!loader)
        return Answer(false, Cr, kCrInternal);
    std::array<std::uint8_t, kClockBuffer> block{};
    std::int32_t code = 0;
    const CInstruErrorDisplayOff silent(*loader);
    // Tested before the list is filled, so a failed read leaves the clock empty.
    if (loader->ReadHeure(std::uint32_t(destination), block.data(), &code) == 0)
        return Answer(false, Cr, kCrInternal);
    // A byte of 251 reads as -5 at index 13 and as 251 at the other positions.
    for (int i = 0; i < kClockBytes; ++i)
        clock << (i == kDeriveIndex ? int(std::int8_t(block[std::size_t(i)])) : int(block[std::size_t(i)]));
    return Answer(true, Cr, kCrInternal);
}

int CInstruComServeur::getVIR(QList<int>& versions, int& Cr)
{
    versions.clear();
    if (!CallerAllowed())
        return kFalse;
    if (!calledFromDBus())
        return ReadVersions(versions, Cr);
    return AnswerAfterController(
        [this] {
            QList<int> read;
            int cr = kCrDone;
            const int hr = ReadVersions(read, cr);
            return Reply{hr, QVariant::fromValue(read), cr};
        },
        {kFalse, QVariant::fromValue(QList<int>()), kCrEnded}, Cr);
}

int CInstruComServeur::ReadVersions(QList<int>& versions, int& Cr)
{
    CDllK52DC46* loader = m_workshop.LoaderWithoutDocument();
    if (!loader)
        return Answer(false, Cr, kCrInternal);
    IdentiteRecord identity{};
    std::int32_t code = 0;
    const CInstruErrorDisplayOff silent(*loader);
    if (loader->ReadIdentiteCible(kIdentityDestination, identity.data(), &code) == 0)
        return Answer(false, Cr, kCrInternal);
    // The order is fixed for clients: entry 0 is byte 80, entry 9 is byte 299 and entry 17 is byte
    // 307.
    for (const int first : {kVersionsFirst, kVersionsSecond})
        for (int i = 0; i < kVersionsCount; ++i)
            versions << int(identity[std::size_t(first + i)]);
    return Answer(true, Cr, kCrInternal);
}
