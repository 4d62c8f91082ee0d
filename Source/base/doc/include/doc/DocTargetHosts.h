// What the document's controller operations (compile, write, compare) and
// its simulation and debugging sessions ask of the rest of the workshop: the
// loader bridge, the monitor thread, and the parts of the graph, views, frame
// and dialogs that only these operations use. The compiler bridge is the one
// the macro check uses (fct/FctCompileServices.h).
//
// The loader orders are a process service (DocTargetServices).
// The graph, the views, the main frame, the dialogs and the monitor thread of
// DocHosts.h offer the extra operations below when their subsystem implements
// them; an object that does not is "not there" for these operations.
#pragma once

#include "doc/DocHosts.h"

#include "BlockInstance.h"
#include "LoaderExchangeArea.h"
#include "ProgramTable.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDevVexa;
class CFctMacroDef;
class CIhmProjetDoc;

namespace k52::platform {
class Event;
}

// Loader destinations.
inline constexpr int kDocDestController = 1;
inline constexpr int kDocDestSimulator = 3;
inline constexpr int kDocDestMonitor = 5;

// Sizes of the records exchanged with the loader.
inline constexpr std::size_t kDocSlotListBytes = 2178;
inline constexpr std::size_t kDocSlotEntryBytes = 8;
inline constexpr std::size_t kDocMonitorDataBytes = 92160;

using DocSlotList = std::array<std::uint8_t, kDocSlotListBytes>;
using DocSlotEntry = std::array<std::uint8_t, kDocSlotEntryBytes>;
// The controller's plug-in slot list as the loader lays it out: the entry
// count in byte 0, the entries from byte 4 (type, first slot, version,
// release, slot count). The count comes from the controller: it is bounded
// by what the list can hold.
inline constexpr std::size_t kDocSlotListHeader = 4;
std::size_t SlotListCount(const DocSlotList& list);
DocSlotEntry SlotListEntry(const DocSlotList& list, std::size_t index);
inline std::uint16_t SlotEntryType(const DocSlotEntry& entry)
{
    return static_cast<std::uint16_t>(entry[0] | (entry[1] << 8));
}
using DocConfigTable = std::array<std::uint8_t, kConfigurationTableBytes>;
using DocSummerTimeRecord = std::array<std::uint8_t, 14>;
using DocClockRecord = std::array<std::uint8_t, 7>;
// The simulated controller's clock as the monitor thread exchanges it:
// second, minute, hour, weekday (Monday 0), day, month, year - 2000, then
// bytes the workshop passes through.
using DocMonitorClock = std::array<std::uint8_t, 14>;

// The loader orders of the document's session. Each returns false on
// failure; the loader bridge shows its own error text while its error
// display is on. The daughter-board image and the label table go with a
// transfer when `withBoard` is set.
class IDocTargetOrders {
public:
    virtual ~IDocTargetOrders() = default;
    virtual bool ReadEtat(int destination, int& state, int& result) = 0;
    virtual bool StopTarget(int destination, int& result) = 0;
    virtual bool Arret(int destination, int& result) = 0;
    virtual bool ReadConfProg(int destination, std::uint8_t* image, int& result) = 0;
    virtual bool CalculChecksum(int destination, std::uint8_t* image, const CDevVexa& controller, int& result) = 0;
    virtual bool ListMetier(int destination, DocSlotList& list, const CDevVexa& controller, int& result) = 0;
    virtual bool EraseSlot(int destination, std::uint16_t type, std::uint16_t versionIndex, int& result) = 0;
    virtual bool LoadMetier(int destination, const std::uint8_t* table, const CDevVexa& controller, int& result) = 0;
    virtual bool ReadTabConf(int destination, DocConfigTable& table, int& result) = 0;
    virtual bool WriteProgramme(int destination, const std::uint8_t* image, bool withBoard,
                                const CDevVexa& controller, const std::uint8_t* metierTable, int& result) = 0;
    virtual bool WriteHeureEte(int destination, const DocSummerTimeRecord& record, int& result) = 0;
    virtual bool WriteHeure(int destination, const DocClockRecord& clock, int& result) = 0;
    virtual bool ReadHeure(int destination, DocClockRecord& clock, int& result) = 0;
    virtual bool WriteSimuTime(int destination, std::uint8_t factor, int& result) = 0;
    virtual bool StartMonitoring(int destination, const CDevVexa& controller, int& result) = 0;
    virtual bool StopMonitoring(int destination, const CDevVexa* controller, int& result) = 0;
    virtual bool InitEtMarche(int destination, int& result) = 0;
    virtual bool ReadDonnees(int destination, const CDevVexa& controller, int& result) = 0;
    virtual bool Ordre74(int destination, int& result) = 0;
    // The panel language of what the loader holds for a destination.
    virtual bool ModifierLangue(int destination, std::uint8_t language, int& result) = 0;
    // Writes what the loader holds for a file destination (6 the controller
    // image file, 7 the XML application file) into a file.
    virtual bool SaveToFile(int destination, const QString& path, const CDevVexa& controller, std::uint8_t language,
                            int& result) = 0;
    // The loader's plug-in directory and slot table, which a program write
    // packs against as the last plug-in listing or load left them (empty
    // without a loader), and to put them back after orders for another
    // destination rebuilt them.
    virtual std::vector<std::uint8_t> SaveMetierZones() = 0;
    virtual void RestoreMetierZones(const std::vector<std::uint8_t>& zones) = 0;

    // The long operations on loader workers; false when the worker did not
    // start. `status` and the buffers must stay valid until `done` is set.
    virtual bool StartWriteProgrammeAsync(std::uint8_t* image, const CDevVexa& controller, bool withBoard,
                                          const std::uint8_t* metierTable, int& status,
                                          k52::platform::Event& done) = 0;
    virtual bool StartReadAndCompareAsync(int destination, std::uint8_t* image, const CDevVexa& controller,
                                          bool withBoard, int& status, k52::platform::Event& done) = 0;
    virtual bool StartMonitoringAsync(int destination, const CDevVexa& controller, int& status,
                                      k52::platform::Event& done) = 0;

    // The loader bridge's error display, and its text of a code shown with
    // the display forced on for the call.
    // Index of the program-type byte in the identity.
    virtual int GetProgramTypeIndex() const = 0;
    virtual void SetErrorDisplay(bool on) = 0;
    virtual bool GetErrorDisplay() const = 0;
    virtual void ShowError(int code) = 0;

    // The monitoring bridge: the instance values from a data image, its error
    // display and its text of a code.
    virtual bool ReadDataParam(int destination, ProgramTable& program, std::uint8_t* data,
                               const CDevVexa& controller) = 0;
    virtual void SetMonitoringErrorDisplay(bool on) = 0;
    virtual void ShowMonitoringError(int code, bool forced) = 0;
};

// The communication settings of the program's daughter-board image that the
// compile and the write check before anything is sent.
struct DocMailSettings {
    std::array<bool, 8> messageKinds{};  // messages of kind n are defined
    bool senderSelected = false;
    std::uint8_t smtpAddressFirst = 0;
    bool senderRecordValid = true;
    std::uint8_t ftpHostFirst = 0;
};

// The write options and their defaults (the defaults also hold in silent
// mode, where the dialog is not shown).
struct DocWriteOptions {
    bool protect = false;
    QString password;
    bool saveFirst = true;
    bool monitoring = false;
    bool run = false;
    bool syncClock = true;
    bool resetDataLogs = false;
    bool withLabel = false;
    // Shown to the user, not chosen.
    bool dataLogResetOffered = false;
    bool frontPanelRestricted = false;
};

// A plug-in library of the program as the write and the simulation see it.
class IDocMetierDef {
public:
    virtual ~IDocMetierDef() = default;
    virtual std::uint16_t GetType() const = 0;
    // Version and index as the controller's slot list holds them.
    virtual std::uint8_t GetVersion() const = 0;
    virtual std::uint8_t GetIndex() const = 0;
    virtual IDocPluginLibrary* GetLibrary() = 0;
    // The binary for a firmware family; empty when the library names none.
    virtual QString GetBinaryPath(const CDevVexa& controller) = 0;
    // The library fills the rest of its table entry, whose binary (of that
    // length) is in place from byte 6.
    virtual void AddEntry(std::uint8_t* entry, std::uint32_t binaryLength) = 0;
    // Three bytes of the library's simulation descriptor.
    virtual std::array<std::uint8_t, 3> GetSimuDescriptor() = 0;
    // The index under which the library's simulation routine is registered
    // with the shared simulator interface (K52dc37_Routine resolves it);
    // never an address.
    virtual std::uint32_t GetLibraryIndex() const = 0;
};

// A block as the command layer's parameter change sees it.
class IDocParamTarget {
public:
    virtual ~IDocParamTarget() = default;
    virtual int GetParamCount() const = 0;
    virtual int GetPsCount() const = 0;
    // Fills the record with the block's own entries and current values.
    virtual void FillParamBlock(ParamBlock& record) = 0;
    virtual void UpdateParamValues(const ParamBlock& record) = 0;
};

// The program graph's compile and session services.
class IDocSessionGraph {
public:
    virtual ~IDocSessionGraph() = default;
    // Recreates the program table and rebuilds the instance table.
    virtual bool RebuildProgramTable() = 0;
    // Flattens the macros for the compiler; may set a result of its own.
    virtual bool FlattenMacros(int& result) = 0;
    // The 92160-byte monitoring image of the instance table, or null.
    virtual std::uint8_t* GetMonitoringImage() = 0;
    virtual void RebuildBitMoveMap() = 0;
    virtual std::vector<IDocMetierDef*> CollectMetierDefs() = 0;
    virtual bool HasBlocksOfType(std::uint16_t type) = 0;
    // The blocks of a type, those inside macros included.
    virtual int CountBlocksOfType(std::uint16_t type) = 0;
    virtual bool ParamsChangedOnline() = 0;
    virtual void TakeOnlineValuesAsInitial() = 0;
    // Forgets the on-line values; every block refreshes its caption and every
    // macro definition clears its pin cells.
    virtual void ForgetOnlineValues() = 0;
    virtual void NotifyAllViews() = 0;
    // A block refreshed from the monitor: list 0 outputs, 1 inputs; pin 255
    // for none.
    virtual void UpdateBlockFromMonitor(BlockInstance& instance, int list, int index) = 0;
    virtual IDocParamTarget* FindParamTarget(std::uint16_t number, std::uint16_t mask) = 0;
};

// The views and frames of a document, for the sessions.
class IDocSessionViews {
public:
    virtual ~IDocSessionViews() = default;
    // The 100 ms timer (id 2) of the main edit view; false when it could not
    // be made (true without a view).
    virtual bool StartViewTimer() = 0;
    // The edit frame leaves a parameter view for the program view.
    virtual void LeaveParamView() = 0;
    // The main edit, supervision and macro views take the mode and relayout.
    virtual void SetViewsMode(int mode) = 0;
    // The views frame in red the blocks the compiler flagged: those of a
    // macro definition compiled on its own, or the program's when null.
    virtual void HighlightFlaggedBlock(CFctMacroDef* definition) = 0;
    // The simulated-clock window: a period from now to 7 days later, then
    // one of the clock actions below.
    virtual void ResetClockPeriod(CIhmProjetDoc& document) = 0;
    static constexpr int kClockStart = 1;
    static constexpr int kClockStopReset = 3;
    static constexpr int kClockStopTimers = 6;
    virtual void ClockAction(int action) = 0;
    virtual void MacroViewCopyValues() = 0;
    // The lists of the program's blocks show their current values anew.
    virtual void RedrawBlockLists() = 0;
    // After a session: views relaid out, front face cleared, edition bars.
    virtual void ResetAfterSession() = 0;
    virtual void PostEditFrameMessage(std::uint32_t message, int value) = 0;
    virtual void RedrawWithClones() = 0;
    // The front-face view: whether it wants every refresh, and a status block
    // shown on it.
    virtual bool FrontFaceWantsEveryRefresh() = 0;
    virtual void ShowFrontFaceStatus(const std::vector<std::uint8_t>& status) = 0;
};

// The main frame, for the controller operations.
class IDocSessionFrame {
public:
    virtual ~IDocSessionFrame() = default;
    virtual bool HasMainWindow() = 0;
    // Whether the frame agrees to controller operation n (5 compare, 9 write,
    // 14 debug).
    virtual bool PrepareControllerOperation(int operation) = 0;
    virtual bool DownloadFirmware() = 0;
    virtual void StartController(int code) = 0;
    // The frame follows a mode the document entered by itself (a write
    // that goes on debugging): bars, menus, front face.
    virtual void ShowWorkingMode(int oldMode, int newMode) = 0;
    virtual void ShowFaceAvantBar(int code) = 0;
    virtual void StopSimulatedClock() = 0;
};

// The dialogs of the controller operations.
class IDocSessionDialogs {
public:
    virtual ~IDocSessionDialogs() = default;
    // The compile results; true on OK, with the check box in `hide`.
    // `resetInitCount` blocks of type 42 are in the program.
    virtual bool ShowCompileResults(int result, std::uint16_t factor, const std::uint8_t* record, bool& hide,
                                    bool withType29, int resetInitCount) = 0;
    virtual bool AskWriteOptions(DocWriteOptions& options) = 0;
    // The controller's slot entries whose version differs from the program's.
    virtual bool ConfirmVersionDifferences(const std::vector<DocSlotEntry>& entries) = 0;
};

// The status words of the monitor thread that the document reads.
struct DocMonitorStatus {
    bool running = false;
    bool linkUp = false;
    bool dataValid = false;
    bool loaderStatusPresent = false;
    bool lastDataSeen = false;
    bool forcingList = false;
    bool firstData = false;
    int targetState = kDocTargetStopped;
    int loaderStatus = 0;
    int secondStatus = 0;
    int errorCode = 0;
    int monitoringCode = 0;
};

// The monitor thread's operations used by the sessions.
class IDocSessionMonitor {
public:
    virtual ~IDocSessionMonitor() = default;
    virtual DocMonitorStatus GetStatus() = 0;
    virtual void SetDestination(int destination) = 0;
    virtual bool Start(int destination, int period, const CDevVexa* controller, bool paused) = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual void ReadRunState() = 0;
    // The simulated target was just stopped while the monitor is halted (a
    // power cut): the simulator runs its panel once more, the program
    // stopped, and its screen is read, so that the front face shows the
    // controller as the stop left it, its outputs off.
    virtual void ReadStoppedScreen() = 0;
    // Atomic: the pending simulation step (0 none, 1 processing, 2 stop)
    // exchanged for a new value; the previous one.
    virtual int ExchangeSimuStep(int step) = 0;
    virtual int GetSimuStep() = 0;
    // Atomic: decrements the new-data counter when non-zero; false at zero.
    virtual bool TakeNewData() = 0;
    virtual void GetData(std::uint8_t* image) = 0;
    virtual void Force(const std::vector<std::uint8_t>& request) = 0;
    // A release-all forcing request (kind 4).
    virtual void ReleaseAllForced() = 0;
    virtual void Acknowledge() = 0;
    // The clock to write into a simulated target.
    virtual DocClockRecord GetClockToWrite() = 0;
    virtual std::vector<std::uint8_t> GetStatusBlock() = 0;
    // The front panel's keys: the first byte of an 8-byte record queued for
    // the target, and whether the last key transfer failed (no more keys go
    // then).
    virtual void QueueButton(const std::uint8_t* record) = 0;
    virtual bool KeyTransferFailed() = 0;
    // The refresh period in tenths of a second.
    virtual void SetRefreshPeriod(int period) = 0;
    // The clock last read from the target, and one to write at the next cycle.
    virtual DocMonitorClock GetClock() = 0;
    virtual void SetClockToWrite(const DocMonitorClock& clock) = 0;
};

// The process's services of the controller operations (not owned).
struct DocTargetServices {
    IDocTargetOrders* orders = nullptr;
    // The daughter-board settings of a document; none: nothing defined.
    std::function<DocMailSettings(CIhmProjetDoc&)> mailSettings;
    // The save before a write; none: the document's own save to its path.
    std::function<bool(CIhmProjetDoc&)> save;
    // The project path into the first 128 bytes of an image; none: nothing.
    std::function<void(CIhmProjetDoc&, std::uint8_t*)> writeProjectPath;
    // The description of the connected controller built from its identity;
    // none, or null from it: the document's own description.
    std::function<std::unique_ptr<CDevVexa>(const DocIdentity&)> describeTarget;
    // The PC's local time; none: the system clock.
    std::function<QDateTime()> now;
    // The image buffer of the loader bridge of the current session
    // (92160 bytes); none, or null from it: none.
    std::function<std::uint8_t*()> loaderImage;
};

void SetDocTargetServices(const DocTargetServices& services);
// The extra operations of a document's graph, views and monitor thread, and
// of the process's main frame and dialogs; null when they do not offer them.
IDocSessionGraph* GetSessionGraph(const CIhmProjetDoc& document);
IDocSessionViews* GetSessionViews(const CIhmProjetDoc& document);
IDocSessionMonitor* GetSessionMonitor(const CIhmProjetDoc& document);
IDocSessionFrame* GetSessionFrame();
IDocSessionDialogs* GetSessionDialogs();
const DocTargetServices& GetDocTargetServices();

// The shared wait of a worker: wait `first` for the event, then the host's
// wait dialog until the event is set or the user cancels. True only when the
// event was set (a dialog closed otherwise counts as a cancel, after which the
// caller still waits for the worker); without a wait host it waits for the
// event.
bool WaitForWorker(k52::platform::Event& done, int firstMilliseconds, const QString& text, bool animated);
