// Headless stand-ins of the compiler, the loader orders, the monitor thread
// and the session parts of the graph, views, frame and dialogs: each records
// what the document asks and answers from a script.
#pragma once

#include "DocTestSupport.h"

#include "doc/DocTargetHosts.h"
#include "doc/DocTargetRecords.h"
#include "dll/DllDC42.h"
#include "fct/FctCompileServices.h"
#include "platform/Sync.h"

#include <array>
#include <deque>
#include <functional>
#include <set>
#include <thread>
#include <utility>

// Each pass is scripted, but the sorting of error codes is real: IsFatalError asks CDllDC42, so a
// scripted result is judged by the same rule as outside the tests.
class FakeCompiler : public IFctCompilerBridge {
public:
    // `fill` gets the compile record as raw bytes, so a test writes its compile output at byte
    // offsets. A default Pass holds an empty function, and calling an empty std::function throws,
    // so it has to be tested before use.
    struct Pass {
        int result = 0;
        std::function<void(std::uint8_t* record)> fill;
    };
    int StartCompile(std::uint32_t command, ProgramTable*, const void*, const void*, const void*, const void*, void*,
                     void* record, int* result, k52::platform::Event* done, bool progress) override;
    void RequestStop() override;
    bool IsFatalError(int code) const override { return CDllDC42::IsFatalError(code) != 0; }
    // Both forms of report meet in ReportErrorWith: ReportError(7) is the same as
    // ReportErrorWith(7, 0), so a test checks one path for both.
    void ReportError(int code) override { ReportErrorWith(code, 0); }
    int ReportErrorWith(int code, std::uint32_t extraText) override;
    std::uint16_t GetFlaggedBlock(const void*) const override { return 0; }

    std::deque<Pass> passes;     // one per pass; none left: 0
    bool hang = false;           // the next pass runs until stopped
    bool slowStop = false;       // a stopped pass ends 50 ms after the request
    // A std::thread that is still joinable when destroyed ends the process, so m_stopper has to be
    // joined before the members go.
    ~FakeCompiler() override;
    FakeCompiler() = default;
    // Lets a test put a fresh compiler in place of the used one. Declaring it also removes the
    // implicit copy operations. Moving into a std::thread that is still joinable calls
    // std::terminate, so this object's own m_stopper has to be joined before it is replaced.
    FakeCompiler& operator=(FakeCompiler&& other) noexcept;
    std::vector<std::uint32_t> commands;
    std::vector<bool> progress;
    // The three extension records of each pass: places 2 and 3, then the device.
    std::vector<std::array<const void*, 3>> extensions;
    std::vector<std::pair<int, std::uint32_t>> reports;
    std::deque<int> reportAnswers;
    bool stopRequested = false;

private:
    // Raw pointers of the same types as StartCompile's `done` and `result`. They own nothing, so
    // the event and the result they point to must outlive a pass that is still pending.
    k52::platform::Event* m_pending = nullptr;
    int* m_pendingResult = nullptr;
    std::thread m_stopper;
};

// Orders with a body that calls Log do no work beyond it: controller and image arguments are
// dropped, and the answer is the one Log gives for the order's name. The public fields below hold
// the script and the captured data, so a test sets or reads them directly.
class FakeOrders : public IDocTargetOrders {
public:
    bool ReadEtat(int destination, int& state, int& result) override;
    // StopTarget and Arret go to Log under separate names, so a test can make one fail and leave
    // the other working.
    bool StopTarget(int destination, int& result) override { return Log("StopTarget", destination, result); }
    bool Arret(int destination, int& result) override { return Log("Arret", destination, result); }
    bool ReadConfProg(int destination, std::uint8_t* image, int& result) override;
    // The image is neither read nor changed, so a test that compares images finds no checksum put
    // there by this order.
    bool CalculChecksum(int destination, std::uint8_t*, const CDevVexa&, int& result) override
    {
        return Log("CalculChecksum", destination, result);
    }
    bool ListMetier(int destination, DocSlotList& list, const CDevVexa&, int& result) override;
    bool EraseSlot(int destination, std::uint16_t type, std::uint16_t versionIndex, int& result) override;
    bool LoadMetier(int destination, const std::uint8_t* table, const CDevVexa&, int& result) override;
    bool ReadTabConf(int destination, DocConfigTable& table, int& result) override;
    bool WriteProgramme(int destination, const std::uint8_t*, bool withBoard, const CDevVexa&,
                        const std::uint8_t*, int& result) override;
    bool WriteHeureEte(int destination, const DocSummerTimeRecord& record, int& result) override;
    bool WriteHeure(int destination, const DocClockRecord& clock, int& result) override;
    bool ReadHeure(int destination, DocClockRecord& clock, int& result) override;
    bool WriteSimuTime(int destination, std::uint8_t factor, int& result) override;
    bool StartMonitoring(int destination, const CDevVexa&, int& result) override
    {
        return Log("StartMonitoring", destination, result);
    }
    bool StopMonitoring(int destination, const CDevVexa*, int& result) override
    {
        // The hook runs before Log, so the orders it provokes are logged ahead of this one.
        // Nothing clears the hook here: if it leads to another StopMonitoring, it runs again, and
        // a hook that must act once has to guard itself.
        if (onStopMonitoring)
            onStopMonitoring();
        return Log("StopMonitoring", destination, result);
    }
    bool InitEtMarche(int destination, int& result) override { return Log("InitEtMarche", destination, result); }
    bool ReadDonnees(int destination, const CDevVexa&, int& result) override
    {
        return Log("ReadDonnees", destination, result);
    }
    bool Ordre74(int destination, int& result) override { return Log("Ordre74", destination, result); }
    bool ModifierLangue(int destination, std::uint8_t language, int& result) override;
    bool SaveToFile(int destination, const QString& path, const CDevVexa&, std::uint8_t language,
                    int& result) override;
    // The zones are returned by value, so a later load that changes metierZones leaves the saved
    // copy as it was. RestoreMetierZones replaces the whole vector, even with an empty one.
    // Neither call is logged, so a test checks them through the contents of metierZones.
    std::vector<std::uint8_t> SaveMetierZones() override { return metierZones; }
    void RestoreMetierZones(const std::vector<std::uint8_t>& zones) override { metierZones = zones; }
    bool StartWriteProgrammeAsync(std::uint8_t* image, const CDevVexa&, bool withBoard,
                                  const std::uint8_t* metierTable, int& status, k52::platform::Event& done) override;
    bool StartReadAndCompareAsync(int destination, std::uint8_t*, const CDevVexa&, bool withBoard, int& status,
                                  k52::platform::Event& done) override;
    bool StartMonitoringAsync(int destination, const CDevVexa&, int& status, k52::platform::Event& done) override;
    int GetProgramTypeIndex() const override { return kTypeIndex; }
    void SetErrorDisplay(bool on) override;
    bool GetErrorDisplay() const override { return errorDisplay; }
    // Logged whatever errorDisplay holds. A line therefore proves that the document asked for the
    // error, not that a user would have seen it; check errorDisplay for that.
    void ShowError(int code) override { log << QStringLiteral("ShowError %1").arg(code); }
    bool ReadDataParam(int destination, ProgramTable&, std::uint8_t*, const CDevVexa&) override;
    void SetMonitoringErrorDisplay(bool on) override;
    void ShowMonitoringError(int code, bool forced) override
    {
        // The flag prints as 1 or 0: a forced error 12 is logged as "ShowMonitoringError 12 1". As
        // in ShowError, the display switch is not consulted.
        log << QStringLiteral("ShowMonitoringError %1 %2").arg(code).arg(forced);
    }

    // Public, so a test can name the expected type index instead of repeating the number that
    // GetProgramTypeIndex returns.
    static constexpr int kTypeIndex = 40;

    QStringList log;
    // The entries are the bare names passed to Log, such as "Arret", and they must match in
    // spelling and case.
    std::set<QString> failing;  // order names that fail
    // What the monitoring library's conversion writes into the instance values.
    std::function<void(ProgramTable&)> convert;
    // Runs inside the stop of the monitoring, as the events a failure's box serves.
    std::function<void()> onStopMonitoring;
    // Runs while the debugging's start waits for the controller.
    std::function<void()> onStartMonitoring;
    int targetState = kDocTargetStopped;
    int readEtatFailure = 0;    // non-zero: ReadEtat fails with this code
    int confProgResult = 0;
    ProgramTableHeader configuration{};  // what ReadConfProg answers
    DocSlotList slotList{};
    DocConfigTable configTable{};
    int writeStatus = 0;
    int compareStatus = 40;
    int monitoringStatus = 0;
    DocClockRecord readClock{};
    // The loader's plug-in zones: what a plug-in load to any destination
    // leaves there (its table's first bytes stand for them).
    static constexpr std::size_t kMetierZoneStandIn = 16;
    std::vector<std::uint8_t> metierZones;
    // Captured.
    std::vector<std::uint8_t> writtenImage;
    // A vector of its own beside metierZones, so restoring the zones after a write does not alter
    // what was captured.
    std::vector<std::uint8_t> writtenMetierZones;
    std::vector<std::uint8_t> loadedMetier;
    DocSummerTimeRecord summerTime{};
    std::vector<DocClockRecord> clocks;
    bool errorDisplay = true;
    bool monitoringErrorDisplay = true;

private:
    // The orders that call this return its bool unchanged and hand on `result` by reference, so
    // both halves of their answer are decided here.
    bool Log(const char* name, int destination, int& result);
};

// The connected controller's identity names an FBD program.
class TargetLoader : public FakeLoader {
public:
    // In log(log) the outer name is the member and the inner one the parameter. The list is
    // borrowed, so it must outlive the loader.
    explicit TargetLoader(QStringList& log) : log(log) {}
    bool ReadIdentiteCible(int destination, DocIdentity& identity, int& status) override;
    // A reference, not a list of its own: lines written through it join the owner's list, so a
    // test can check the order of loader calls and controller orders in one sequence.
    QStringList& log;
    std::uint8_t programType = kDocProgramFbd;
};

// One object serves both monitor interfaces, so whichever one the document uses, it sees the same
// state. There is no lock around the fields: they are meant to be set and read from the test's own
// thread.
class FakeSessionMonitor : public IDocMonitorThread, public IDocSessionMonitor {
public:
    // Reads the same flag that GetStatus reports, so the two cannot disagree. Unlike GetStatus, it
    // does not run onStatusRead.
    bool IsRunning() const override { return status.running; }
    void StopAndWait() override;
    void SetHalted(bool halted) override { this->halted = halted; }
    void SetTargetStopped(bool stopped) override { targetStopped = stopped; }
    DocMonitorStatus GetStatus() override
    {
        // The status is copied after the hook returns, so a hook that clears status.running is
        // seen by this very read and not only by the next one.
        if (onStatusRead)
            onStatusRead();
        return status;
    }
    void SetDestination(int destination) override { this->destination = destination; }
    bool Start(int destination, int period, const CDevVexa*, bool paused) override;
    void Suspend() override { calls << QStringLiteral("Suspend"); }
    void Resume() override { calls << QStringLiteral("Resume"); }
    void ReadRunState() override { calls << QStringLiteral("ReadRunState"); }
    void ReadStoppedScreen() override { calls << QStringLiteral("ReadStoppedScreen"); }
    // Stores the new step and returns the old one: with simuStep at 0, ExchangeSimuStep(5) returns
    // 0 and leaves 5. GetSimuStep reads the value without changing it.
    int ExchangeSimuStep(int step) override { return std::exchange(simuStep, step); }
    int GetSimuStep() override { return simuStep; }
    bool TakeNewData() override;
    // Only the call is noted. The buffer is left untouched, so the bytes a test put there
    // beforehand are still there afterwards.
    void GetData(std::uint8_t*) override { calls << QStringLiteral("GetData"); }
    // The forced record itself is not kept; a test can tell that forcing was asked for, but not
    // with which bytes.
    void Force(const std::vector<std::uint8_t>&) override { calls << QStringLiteral("Force"); }
    void ReleaseAllForced() override { calls << QStringLiteral("ReleaseAllForced"); }
    void Acknowledge() override { calls << QStringLiteral("Acknowledge"); }
    DocClockRecord GetClockToWrite() override { return clockToWrite; }
    std::vector<std::uint8_t> GetStatusBlock() override { return statusBlock; }
    // Keeps the first byte of the record and drops the rest. The pointer is read without a check,
    // so it must name at least one byte.
    void QueueButton(const std::uint8_t* record) override { keys.push_back(record[0]); }
    bool KeyTransferFailed() override { return keyFailed; }
    void SetRefreshPeriod(int period) override { refreshPeriod = period; }
    DocMonitorClock GetClock() override { return clock; }
    // Appends to clockWritten and does not touch clockToWrite or clock. What is set here is
    // therefore not read back by GetClockToWrite or GetClock, which give their own scripted
    // values.
    void SetClockToWrite(const DocMonitorClock& record) override { clockWritten.push_back(record); }

    DocMonitorStatus status;
    // Runs at each status read, before the status is given.
    std::function<void()> onStatusRead;
    std::vector<std::uint8_t> keys;
    bool keyFailed = false;
    int refreshPeriod = 0;
    DocMonitorClock clock{};
    std::vector<DocMonitorClock> clockWritten;
    QStringList calls;
    int destination = 0;
    int simuStep = 0;
    int newData = 0;
    bool halted = false;
    bool targetStopped = false;
    // Seven different values, so a field copied to the wrong place shows up in a comparison.
    DocClockRecord clockToWrite{1, 2, 3, 4, 5, 6, 7};
    std::vector<std::uint8_t> statusBlock;
};

class FakeParamTarget : public IDocParamTarget {
public:
    int GetParamCount() const override { return params; }
    int GetPsCount() const override { return psOutputs; }
    void FillParamBlock(ParamBlock& record) override;
    // Keeps its own copy, so the caller may reuse the record. `applied` stays null until the first
    // update, which lets a test tell "never applied" from "applied with zeros"; a later update
    // replaces the earlier one.
    void UpdateParamValues(const ParamBlock& record) override { applied = std::make_unique<ParamBlock>(record); }
    int params = 0;
    int psOutputs = 0;
    std::unique_ptr<ParamBlock> applied;
};

class FakeMetierDef : public IDocMetierDef {
public:
    std::uint16_t GetType() const override { return type; }
    std::uint8_t GetVersion() const override { return version; }
    std::uint8_t GetIndex() const override { return index; }
    // No library stands behind the definition, so code that asks for one gets null and has to cope
    // with it.
    IDocPluginLibrary* GetLibrary() override { return nullptr; }
    QString GetBinaryPath(const CDevVexa&) override { return binaryPath; }
    void AddEntry(std::uint8_t* entry, std::uint32_t length) override;
    // Fixed, distinct bytes that a test can look for, in order, wherever the descriptor is copied.
    std::array<std::uint8_t, 3> GetSimuDescriptor() override { return {7, 8, 9}; }
    std::uint32_t GetLibraryIndex() const override { return libraryIndex; }
    std::uint16_t type = 0;
    std::uint8_t version = 0;
    std::uint8_t index = 0;
    QString binaryPath;
    std::uint32_t libraryIndex = 0;
    std::vector<std::uint32_t> added;
};

class FakeSessionGraph : public FakeGraph, public IDocSessionGraph {
public:
    // A table set in `external` takes precedence over the one FakeGraph owns. The pointer is
    // borrowed: its owner must keep the table alive while it is set, and putting back null returns
    // to the graph's own table.
    ProgramTable* GetProgramTable() override { return external ? external : FakeGraph::GetProgramTable(); }
    // Succeeds each time and leaves the table as it is; a test that needs new contents has to
    // write them itself.
    bool RebuildProgramTable() override { return Call("RebuildProgramTable"); }
    bool FlattenMacros(int& result) override;
    // Points into the vector's own storage, so resizing or replacing monitoringImage invalidates a
    // pointer the document already holds. Clearing withImage plays a graph without an image.
    std::uint8_t* GetMonitoringImage() override { return withImage ? monitoringImage.data() : nullptr; }
    void RebuildBitMoveMap() override { Call("RebuildBitMoveMap"); }
    std::vector<IDocMetierDef*> CollectMetierDefs() override;
    // The two block queries answer "none" whatever metierDefs or the block lists hold, so they
    // cannot be used to script the presence of a type.
    bool HasBlocksOfType(std::uint16_t) override { return false; }
    int CountBlocksOfType(std::uint16_t) override { return 0; }
    bool ParamsChangedOnline() override { return paramsChanged; }
    void TakeOnlineValuesAsInitial() override;
    void ForgetOnlineValues() override { Call("ForgetOnlineValues"); }
    void NotifyAllViews() override { Call("NotifyAllViews"); }
    void UpdateBlockFromMonitor(BlockInstance& instance, int list, int index) override;
    IDocParamTarget* FindParamTarget(std::uint16_t number, std::uint16_t mask) override;

    // A block instance in slot `slot` with outputs of these states.
    BlockInstance& AddInstance(int slot, std::uint16_t number, std::initializer_list<std::int32_t> outputStates);

    QStringList calls;
    // Filled with 0xAA rather than zero, so bytes that were cleared can be told from bytes that
    // nobody wrote.
    std::vector<std::uint8_t> monitoringImage = std::vector<std::uint8_t>(kDocMonitorDataBytes, 0xAA);
    bool withImage = true;
    std::vector<std::unique_ptr<IDocMetierDef>> metierDefs;
    ProgramTable* external = nullptr;  // a program table of someone else's
    bool paramsChanged = false;
    int flattenResult = 0;
    FakeParamTarget paramTarget;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> paramLookups;
    std::vector<QString> updates;  // "number list index"
    // Set by TakeOnlineValuesAsInitial: whether an undo step was open.
    FakeUndo* undo = nullptr;
    bool tookInsideStep = false;

private:
    // Returns true without exception, which is why callers that pass the answer on cannot be made
    // to fail by script.
    bool Call(const char* name)
    {
        calls << QString::fromLatin1(name);
        return true;
    }
    // Held through unique_ptr so that the objects stay at their addresses when the vectors grow; a
    // BlockInstance reference from an earlier AddInstance would otherwise dangle after a later
    // one.
    std::vector<std::unique_ptr<BlockInstance>> m_instances;
    std::vector<std::unique_ptr<S_CNX>> m_cells;
};

// Calls with an empty body leave no trace in `calls`, so the absence of, say, a RedrawViews line
// proves nothing. Only the logged calls can be tested for order or absence.
class FakeSessionViews : public IDocViews, public IDocSessionViews {
public:
    void EmptyObjectParts() override {}
    void RedrawViews(bool, bool) override {}
    void SetClockDateFormat(int) override {}
    void StopViewTimer() override { calls << QStringLiteral("StopViewTimer"); }
    void SetCrossedOut(CBaseObjet*, bool) override {}
    void UpdateHeaderTexts() override {}
    bool StartViewTimer() override;
    void LeaveParamView() override { calls << QStringLiteral("LeaveParamView"); }
    void SetViewsMode(int mode) override { calls << QStringLiteral("SetViewsMode %1").arg(mode); }
    void HighlightFlaggedBlock(CFctMacroDef*) override { calls << QStringLiteral("Highlight"); }
    void ResetClockPeriod(CIhmProjetDoc&) override { calls << QStringLiteral("ResetClockPeriod"); }
    void ClockAction(int action) override { calls << QStringLiteral("ClockAction %1").arg(action); }
    void MacroViewCopyValues() override {}
    void ResetAfterSession() override { calls << QStringLiteral("ResetAfterSession"); }
    void PostEditFrameMessage(std::uint32_t message, int value) override
    {
        // The message number is printed in decimal: message 0x0401 with value 3 becomes "Post 1025
        // 3".
        calls << QStringLiteral("Post %1 %2").arg(message).arg(value);
    }
    void RedrawWithClones() override { calls << QStringLiteral("RedrawWithClones"); }
    void RedrawBlockLists() override { calls << QStringLiteral("RedrawBlockLists"); }
    bool FrontFaceWantsEveryRefresh() override { return false; }
    void ShowFrontFaceStatus(const std::vector<std::uint8_t>&) override { calls << QStringLiteral("FrontFace"); }
    QStringList calls;
    bool timerOk = true;
};

// `calls` is the list inherited from FakeMainFrame, so session steps and the "current doc" lines
// of SetCurrentDoc stand in one sequence.
class FakeSessionFrame : public FakeMainFrame, public IDocSessionFrame {
public:
    bool HasMainWindow() override { return true; }
    bool PrepareControllerOperation(int operation) override;
    bool DownloadFirmware() override;
    void StartController(int code) override { calls << QStringLiteral("start %1").arg(code); }
    void ShowWorkingMode(int oldMode, int newMode) override
    {
        calls << QStringLiteral("mode %1 to %2").arg(oldMode).arg(newMode);
    }
    void ShowFaceAvantBar(int code) override { calls << QStringLiteral("face bar %1").arg(code); }
    void StopSimulatedClock() override { calls << QStringLiteral("stop clock"); }
    std::set<int> refused;  // controller operations refused
    bool downloadOk = true;
    int downloads = 0;
};

class FakeSessionDialogs : public FakeDialogs, public IDocSessionDialogs {
public:
    bool ShowCompileResults(int result, std::uint16_t, const std::uint8_t*, bool&, bool, int) override
    {
        // Each result is recorded, 0 included, so the size of the list is the number of times the
        // dialog was asked for. The bool passed by reference keeps the caller's value.
        compileResults.push_back(result);
        return true;
    }
    bool AskWriteOptions(DocWriteOptions& options) override;
    bool ConfirmVersionDifferences(const std::vector<DocSlotEntry>& entries) override;
    std::vector<int> compileResults;
    std::function<void(DocWriteOptions&)> chooseOptions;
    bool writeOptionsOk = true;
    std::vector<std::vector<DocSlotEntry>> versionDialogs;
    bool confirmVersions = true;
};

class FakeWaits : public IDocWaits {
public:
    bool WaitWithProgress(k52::platform::Event& done, const QString& text) override;
    bool WaitWithAnimation(k52::platform::Event& done, const QString& text) override;
    bool cancel = false;
    QStringList texts;
};

// The number at the head of each box shown ("38029\n\n38021" gives 38029).
std::vector<int> BoxNumbers(const DocRecordingUi& ui);

class DocTargetTest : public DocTest {
protected:
    // GoogleTest calls only the most derived SetUp and TearDown, so these two have to call
    // DocTest's, or the base services are never installed or never removed.
    void SetUp() override;
    void TearDown() override;
    // A new document with the session fakes and a controller with a 10 ms
    // base cycle and a maximum factor of 5.
    std::unique_ptr<CIhmProjetDoc> NewSessionDocument(int commVariant = 0);
    // The cast is not checked: it is valid only for a document built on a FakeSessionGraph, as
    // NewSessionDocument makes them. A document from DocTest::NewDocument holds a plain FakeGraph,
    // and using it here is undefined behaviour.
    FakeSessionGraph& SessionGraph(CIhmProjetDoc& doc) { return *static_cast<FakeSessionGraph*>(doc.GetDocGraph()); }

    FakeCompiler compiler;
    FakeOrders orders;
    // Must stay below `orders`: members are built in declaration order and destroyed in reverse,
    // so the list this loader refers to exists before it and outlives it.
    TargetLoader targetLoader{orders.log};
    FakeSessionFrame sessionFrame;
    FakeSessionDialogs sessionDialogs;
    FakeSessionViews views;
    FakeWaits waits;
    // A borrowed pointer that the fixture does not delete. It starts as null and is valid only as
    // long as the monitor's owner keeps it.
    FakeSessionMonitor* monitor = nullptr;
    DocTargetServices targetServices;
    QStringList saves;
};
