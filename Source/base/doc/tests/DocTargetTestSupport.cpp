/*
 * Fakes for the compiler, the controller orders, the loader, the monitor, the graph, the dialogs
 * and the waits, so that document code can run in a test without a controller. A test presets
 * answers in public fields, runs the document, then checks the recorded calls.
 * DocTargetTest::SetUp installs the fakes through the global service setters, NewSessionDocument
 * builds a document on top of them, and TearDown uninstalls them. The asynchronous orders finish
 * inside the starting call: they store the status, then set the event. Only a hanging compile
 * leaves its event unset until a stop is requested.
 */
#include "DocTargetTestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <cstring>

// Takes the text before the first whitespace of each box as a number, so a box starting "1203
// name" gives 1203. Text that is not a number gives 0, because toInt returns 0 on failure.
std::vector<int> BoxNumbers(const DocRecordingUi& ui)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    std::vector<int> numbers;
    for (const auto& box : ui.boxes)
        numbers.push_back(box.text.section(space, 0, 0).toInt());
    return numbers;
}

// Records the arguments, then plays the next scripted pass. commands, extensions and progress grow
// together, so the same index in all three describes one call.
int FakeCompiler::StartCompile(std::uint32_t command, ProgramTable*, const void*, const void* extension2,
                               const void* extension3, const void* device, void*, void* record, int* result,
                               k52::platform::Event* done, bool withProgress)
{
    commands.push_back(command);
    extensions.push_back({extension2, extension3, device});
    progress.push_back(withProgress);
    // The hang applies to one call and uses up no pass. Neither result nor event is touched here;
    // both pointers are kept for RequestStop and must stay valid until it has signalled.
    if (hang) {
        hang = false;
        m_pending = done;
        m_pendingResult = result;
        return 1;
    }
    // With no pass queued, a default Pass supplies the result.
    Pass pass;
    if (!passes.empty()) {
        pass = passes.front();
        passes.pop_front();
    }
    if (pass.fill)
        pass.fill(static_cast<std::uint8_t*>(record));
    *result = pass.result;
    // The event comes last, since a waiter may read the record and the result as soon as it is
    // set.
    done->Set();
    return 1;
}

// Destroying a joinable std::thread terminates the process, and a slow stop may still be writing
// to the caller's result.
FakeCompiler::~FakeCompiler()
{
    if (m_stopper.joinable())
        m_stopper.join();
}

// Waits for this object's own slow stop before replacing the state. The other object's thread is
// not taken over and stays with its owner.
FakeCompiler& FakeCompiler::operator=(FakeCompiler&& other) noexcept
{
    if (m_stopper.joinable())
        m_stopper.join();
    passes = std::move(other.passes);
    hang = other.hang;
    slowStop = other.slowStop;
    commands = std::move(other.commands);
    progress = std::move(other.progress);
    extensions = std::move(other.extensions);
    reports = std::move(other.reports);
    reportAnswers = std::move(other.reportAnswers);
    stopRequested = other.stopRequested;
    m_pending = other.m_pending;
    m_pendingResult = other.m_pendingResult;
    return *this;
}

// Ends a hanging compile with result 53. With nothing pending, it only sets the flag.
void FakeCompiler::RequestStop()
{
    stopRequested = true;
    if (!m_pending)
        return;
    // The pointers are captured by value, because m_pending is cleared below and the lambda may
    // run later on another thread.
    auto stop = [done = m_pending, result = m_pendingResult, delay = slowStop] {
        if (delay)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        *result = 53;
        done->Set();
    };
    m_pending = nullptr;
    // A slow stop returns to the caller about 50 ms before the compile reports its end; otherwise
    // the event is already set on return.
    if (slowStop)
        m_stopper = std::thread(stop);
    else
        stop();
}

// Records the report and gives the next scripted answer, or kBaseIdOk once the answers have run
// out.
int FakeCompiler::ReportErrorWith(int code, std::uint32_t extraText)
{
    reports.emplace_back(code, extraText);
    if (reportAnswers.empty())
        return kBaseIdOk;
    const int answer = reportAnswers.front();
    reportAnswers.pop_front();
    return answer;
}

// Shared path for orders that can be made to fail by name. Log("ReadHeure", 3, result) adds
// "ReadHeure 3"; if failing holds "ReadHeure", result becomes 1 and the call returns false. The
// entry is written in both cases.
bool FakeOrders::Log(const char* name, int destination, int& result)
{
    log << QStringLiteral("%1 %2").arg(QString::fromLatin1(name)).arg(destination);
    const bool ok = !failing.contains(QString::fromLatin1(name));
    result = ok ? 0 : 1;
    return ok;
}

// Can fail in two ways: through failing, with result 1, or through readEtatFailure, with that
// value as the result. state is left unchanged in both.
bool FakeOrders::ReadEtat(int destination, int& state, int& result)
{
    if (!Log("ReadEtat", destination, result))
        return false;
    if (readEtatFailure) {
        result = readEtatFailure;
        return false;
    }
    state = targetState;
    return true;
}

bool FakeOrders::ReadConfProg(int destination, std::uint8_t* image, int& result)
{
    if (!Log("ReadConfProg", destination, result))
        return false;
    // image must have room for the whole configuration record. The call returns true whatever
    // confProgResult holds, so a test can pair a completed order with an error code.
    std::memcpy(image, &configuration, sizeof configuration);
    result = confProgResult;
    return true;
}

bool FakeOrders::ListMetier(int destination, DocSlotList& list, const CDevVexa&, int& result)
{
    // Filled before the failure check, so the list is delivered even when the order is set to
    // fail.
    list = slotList;
    return Log("ListMetier", destination, result);
}

bool FakeOrders::EraseSlot(int destination, std::uint16_t type, std::uint16_t versionIndex, int& result)
{
    // The version index is logged as four hexadecimal digits: destination 1, type 2 and index 26
    // give "EraseSlot 1 2 001a".
    log << QStringLiteral("EraseSlot %1 %2 %3").arg(destination).arg(type).arg(versionIndex, 4, 16, QChar(u'0'));
    result = 0;
    return true;
}

bool FakeOrders::LoadMetier(int destination, const std::uint8_t* table, const CDevVexa&, int& result)
{
    // Both copies start at the beginning of the table, which must hold at least the longer of the
    // two lengths. StartWriteProgrammeAsync later snapshots metierZones.
    loadedMetier.assign(table, table + kPluginTableBytes);
    metierZones.assign(table, table + kMetierZoneStandIn);
    return Log("LoadMetier", destination, result);
}

bool FakeOrders::ModifierLangue(int destination, std::uint8_t language, int& result)
{
    log << QStringLiteral("ModifierLangue %1 %2").arg(destination).arg(language);
    result = 0;
    return true;
}

// Writes a marker file naming the destination.
bool FakeOrders::SaveToFile(int destination, const QString& path, const CDevVexa&, std::uint8_t language,
                            int& result)
{
    log << QStringLiteral("SaveToFile %1 %2").arg(destination).arg(language);
    QFile file(path);
    // Result 0 needs both a successful open and at least one byte written; a path that cannot be
    // opened gives 1.
    result = file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(destination)) > 0 ? 0 : 1;
    return result == 0;
}

bool FakeOrders::ReadTabConf(int destination, DocConfigTable& table, int& result)
{
    table = configTable;
    return Log("ReadTabConf", destination, result);
}

bool FakeOrders::WriteProgramme(int destination, const std::uint8_t*, bool withBoard, const CDevVexa&,
                                const std::uint8_t*, int& result)
{
    log << QStringLiteral("WriteProgramme %1 board %2").arg(destination).arg(withBoard);
    result = 0;
    // A refusal shows only in the return value; result stays 0.
    return !failing.contains(QStringLiteral("WriteProgramme"));
}

bool FakeOrders::WriteHeureEte(int destination, const DocSummerTimeRecord& record, int& result)
{
    summerTime = record;
    return Log("WriteHeureEte", destination, result);
}

bool FakeOrders::WriteHeure(int destination, const DocClockRecord& clock, int& result)
{
    clocks.push_back(clock);
    return Log("WriteHeure", destination, result);
}

bool FakeOrders::ReadHeure(int destination, DocClockRecord& clock, int& result)
{
    clock = readClock;
    return Log("ReadHeure", destination, result);
}

bool FakeOrders::WriteSimuTime(int destination, std::uint8_t factor, int& result)
{
    log << QStringLiteral("WriteSimuTime %1 %2").arg(destination).arg(factor);
    result = 0;
    return true;
}

bool FakeOrders::StartWriteProgrammeAsync(std::uint8_t* image, const CDevVexa&, bool withBoard,
                                          const std::uint8_t* metierTable, int& status, k52::platform::Event& done)
{
    log << QStringLiteral("StartWriteProgrammeAsync board %1 plugins %2").arg(withBoard).arg(metierTable != nullptr);
    writtenImage.assign(image, image + kDocImageSize);
    // Keeps the zones as they stood when the write started, so a later LoadMetier does not alter
    // what the test compares.
    writtenMetierZones = metierZones;
    status = writeStatus;
    done.Set();
    return true;
}

bool FakeOrders::StartReadAndCompareAsync(int destination, std::uint8_t*, const CDevVexa&, bool withBoard,
                                          int& status, k52::platform::Event& done)
{
    log << QStringLiteral("StartReadAndCompareAsync %1 board %2").arg(destination).arg(withBoard);
    status = compareStatus;
    done.Set();
    return true;
}

bool FakeOrders::StartMonitoringAsync(int destination, const CDevVexa&, int& status, k52::platform::Event& done)
{
    log << QStringLiteral("StartMonitoringAsync %1").arg(destination);
    // The hook runs before the status is read, so it can still change monitoringStatus for this
    // same call.
    if (onStartMonitoring)
        onStartMonitoring();
    status = monitoringStatus;
    done.Set();
    return true;
}

void FakeOrders::SetErrorDisplay(bool on)
{
    errorDisplay = on;
    log << QStringLiteral("SetErrorDisplay %1").arg(on);
}

void FakeOrders::SetMonitoringErrorDisplay(bool on)
{
    monitoringErrorDisplay = on;
    log << QStringLiteral("SetMonitoringErrorDisplay %1").arg(on);
}

// Lets convert edit the table before the failure check. The order's result code is local and
// dropped, so the caller sees only the return value.
bool FakeOrders::ReadDataParam(int destination, ProgramTable& table, std::uint8_t*, const CDevVexa&)
{
    int result = 0;
    if (convert)
        convert(table);
    return Log("ReadDataParam", destination, result);
}

bool TargetLoader::ReadIdentiteCible(int destination, DocIdentity& identity, int& status)
{
    log << QStringLiteral("ReadIdentiteCible %1").arg(destination);
    FakeLoader::ReadIdentiteCible(destination, identity, status);
    // Must follow the base call, which fills the identity; the type set by the test then replaces
    // the one in that answer.
    identity[FakeOrders::kTypeIndex] = programType;
    return readOk;
}

void FakeSessionMonitor::StopAndWait()
{
    calls << QStringLiteral("StopAndWait");
    status.running = false;
}

bool FakeSessionMonitor::Start(int destination, int period, const CDevVexa*, bool paused)
{
    calls << QStringLiteral("Start %1 %2 %3").arg(destination).arg(period).arg(paused);
    status.running = true;
    return true;
}

// Counts down the preset arrivals: newData of 2 gives true, true, then false.
bool FakeSessionMonitor::TakeNewData()
{
    if (newData == 0)
        return false;
    --newData;
    return true;
}

void FakeParamTarget::FillParamBlock(ParamBlock& record)
{
    // Gives each entry a distinct value, 100 for the first and 101 for the next, so a mixed-up
    // index shows.
    for (int i = 0; i < kParamBlockEntries; ++i)
        record.Entries[i].Val = 100 + i;
}

void FakeMetierDef::AddEntry(std::uint8_t*, std::uint32_t length)
{
    added.push_back(length);
}

bool FakeSessionGraph::FlattenMacros(int& result)
{
    calls << QStringLiteral("FlattenMacros");
    result = flattenResult;
    return true;
}

// The pointers are borrowed; metierDefs keeps ownership.
std::vector<IDocMetierDef*> FakeSessionGraph::CollectMetierDefs()
{
    std::vector<IDocMetierDef*> defs;
    for (auto& def : metierDefs)
        defs.push_back(def.get());
    return defs;
}

void FakeSessionGraph::TakeOnlineValuesAsInitial()
{
    calls << QStringLiteral("TakeOnlineValuesAsInitial");
    // Captures whether an undo step was open at the moment of the call, which could not be told
    // afterwards. Without an undo object it is false.
    tookInsideStep = undo && undo->open;
}

void FakeSessionGraph::UpdateBlockFromMonitor(BlockInstance& instance, int list, int index)
{
    updates.push_back(QStringLiteral("%1 %2 %3").arg(instance.Id_IHM).arg(list).arg(index));
}

IDocParamTarget* FakeSessionGraph::FindParamTarget(std::uint16_t number, std::uint16_t mask)
{
    paramLookups.emplace_back(number, mask);
    return &paramTarget;
}

// Puts a zeroed block in the table with one output cell per given state. States {5, 7} give Nb_s
// 2, with Etat 5 behind S_FCT[0] and 7 behind S_FCT[1]. The slot and the number of states must fit
// their arrays.
BlockInstance& FakeSessionGraph::AddInstance(int slot, std::uint16_t number,
                                             std::initializer_list<std::int32_t> outputStates)
{
    auto instance = std::make_unique<BlockInstance>();
    std::memset(instance.get(), 0, sizeof(BlockInstance));
    instance->Id_IHM = number;
    for (std::int32_t state : outputStates) {
        auto cell = std::make_unique<S_CNX>();
        std::memset(cell.get(), 0, sizeof(S_CNX));
        cell->Etat = state;
        instance->S_FCT[instance->Nb_s++].Cnx = cell.get();
        m_cells.push_back(std::move(cell));
    }
    // The table and the outputs hold raw pointers, while m_instances and m_cells own the objects.
    // Moving a unique_ptr leaves the object's address unchanged, so these pointers stay valid.
    table->Instances[slot] = instance.get();
    m_instances.push_back(std::move(instance));
    return *m_instances.back();
}

bool FakeSessionViews::StartViewTimer()
{
    calls << QStringLiteral("StartViewTimer");
    return timerOk;
}

bool FakeSessionFrame::PrepareControllerOperation(int operation)
{
    calls << QStringLiteral("prepare %1").arg(operation);
    return !refused.contains(operation);
}

bool FakeSessionFrame::DownloadFirmware()
{
    ++downloads;
    calls << QStringLiteral("download firmware");
    return downloadOk;
}

bool FakeSessionDialogs::AskWriteOptions(DocWriteOptions& options)
{
    // The options are edited even when the dialog is set to answer false.
    if (chooseOptions)
        chooseOptions(options);
    return writeOptionsOk;
}

bool FakeSessionDialogs::ConfirmVersionDifferences(const std::vector<DocSlotEntry>& entries)
{
    versionDialogs.push_back(entries);
    return confirmVersions;
}

// A cancelled wait returns at once and leaves the event alone, so the work may still be pending.
// Otherwise this blocks until the event is set, which for a hanging compile takes a RequestStop.
bool FakeWaits::WaitWithProgress(k52::platform::Event& done, const QString& text)
{
    texts << text;
    if (cancel)
        return false;
    done.Wait();
    return true;
}

bool FakeWaits::WaitWithAnimation(k52::platform::Event& done, const QString& text)
{
    return WaitWithProgress(done, text);
}

void DocTargetTest::SetUp()
{
    DocTest::SetUp();
    services.mainFrame = &sessionFrame;
    services.dialogs = &sessionDialogs;
    services.loader = &targetLoader;
    services.waits = &waits;
    // The caller owns the new monitor; the fixture keeps a plain pointer to the latest one so that
    // tests can script it.
    services.makeMonitor = [this] {
        auto made = std::make_unique<FakeSessionMonitor>();
        monitor = made.get();
        return made;
    };
    SetDocServices(services);
    SetFctCompilerBridge(&compiler);
    targetServices.orders = &orders;
    targetServices.save = [this](CIhmProjetDoc&) {
        saves << QStringLiteral("save");
        // Also logged among the orders, so a test can check whether the save came before or after
        // a given order.
        orders.log << QStringLiteral("save");
        return true;
    };
    SetDocTargetServices(targetServices);
}

// Withdraws the target services and the compiler bridge, which point at members of this fixture,
// before the base class tears down.
void DocTargetTest::TearDown()
{
    SetDocTargetServices({});
    SetFctCompilerBridge(nullptr);
    DocTest::TearDown();
}

std::unique_ptr<CIhmProjetDoc> DocTargetTest::NewSessionDocument(int commVariant)
{
    auto undo = std::make_unique<FakeUndo>();
    // Taken before the undo object moves into the document, so the graph can look at its open
    // step.
    FakeUndo* undoPtr = undo.get();
    auto graph = std::make_unique<FakeSessionGraph>();
    graph->undo = undoPtr;
    auto doc = std::make_unique<CIhmProjetDoc>(std::move(graph), std::move(undo));
    EXPECT_TRUE(doc->OnNewDocument());
    auto controller = MakeDocController("VX12", 12);
    controller->Record().Temps.IncrementCycleBaseK7 = 10;
    controller->Record().Temps.RatioMaxCycle = 5;
    controller->SetCommVariant(commVariant);
    doc->SetController(std::move(controller));
    doc->SetViews(&views);
    doc->GetProgramTable()->Header.Cycle = 2;
    // What the controller answers is the document's own configuration.
    orders.configuration = doc->GetProgramTable()->Header;
    // monitor is set only once makeMonitor has run.
    if (monitor)
        monitor->status.firstData = true;
    return doc;
}
