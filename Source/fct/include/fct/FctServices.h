// What a block asks of the rest of the workshop: the model library, the
// active project document with its block list and monitor, the monitoring
// bridge, the parameter dialog, the command trace and the shell. Each is a
// small interface that its own subsystem fills in; the process holds one of
// each (not owned), and a missing one means "not there": no document, no
// trace, no bridge.
#pragma once

#include "BlockInstance.h"
#include "BlockModelRecord.h"
#include "platform/Picture.h"

#include <QDate>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class CBaseBuffer;
class CBaseObjet;
class CDevVexa;
class CFctBase;
class CFctLabelTable;
class CProgCarteFille;
struct ProgramTable;
class CFctModeFonc;
class IFctDocument;
class IFctPictureStore;
struct FctMetierPage;

// Working modes of a document.
inline constexpr int kFctModeDebug = 1;
inline constexpr int kFctModeSimulation = 2;
inline constexpr int kFctModeEdition = 3;
// Program type of an FBD program.
inline constexpr int kFctProgramFbd = 2;

// The monitor thread's data image; asking for part 1 copies all of it.
inline constexpr std::size_t kFctMonitorImageSize = 92160;
inline constexpr int kFctMonitorImageWhole = 1;

// Force record: width code, mode, auxiliary word (MSB first), value bytes.
using FctForceRecord = std::array<std::uint8_t, 8>;

// Loader status that stops forcing.
inline constexpr int kFctLoaderStatusForcingRefused = 61;

// The model-library bridge: fills a zeroed record for a type; 1 done.
class IFctModelSource {
public:
    virtual ~IFctModelSource() = default;
    virtual int GetModele(std::uint16_t type, BlockModelRecord* buffer) = 0;
    // Registers a model record built in the workshop (a macro's) under its
    // type, and removes the one of a type; 1 done. A source that cannot
    // register models refuses.
    virtual int AddModele(const BlockModelRecord* /*record*/) { return 0; }
    virtual int RemoveModele(std::uint16_t /*type*/) { return 0; }
};

// The document's monitor thread object.
class IFctMonitor {
public:
    virtual ~IFctMonitor() = default;
    // Records the request in the trace and, while forcing is allowed, sends
    // it; false when the person gave the forcing up on its way.
    virtual bool Force(const FctForceRecord& record) = 0;
    virtual void GetData(std::uint8_t* image, int part) = 0;
    virtual void SetData(const std::uint8_t* image, int part) = 0;
    virtual bool IsForcingEnabled() const = 0;
    virtual int GetLastLoaderStatus() const = 0;
};

// The monitoring bridge (CDllDC43); its answers are those of the library.
class IFctMonitoringBridge {
public:
    virtual ~IFctMonitoringBridge() = default;
    virtual int WriteParam(int destination, BlockInstance** instanceTable, std::uint8_t* image,
                           std::uint16_t* status, const void* controller) = 0;
    virtual int ReadImageValue(std::uint8_t output, int imageIndex, int kind, std::int32_t* value) = 0;
    virtual int WriteImageValue(std::uint8_t output, int imageIndex, int kind, std::int32_t value) = 0;
};

// A list of blocks (CFctGestFonction): the program's list, a macro's inner
// list or a macro definition's list.
class IFctBlockList {
public:
    virtual ~IFctBlockList() = default;
    // Kind code of the list object: 0x20000017 for a macro definition.
    virtual std::uint32_t GetListKind() const = 0;
    // The document the list belongs to, or null.
    virtual IFctDocument* GetDocument() = 0;
    // The first block whose number matches under the mask (16 bits), or null.
    virtual CFctBase* FindFonction(std::uint16_t number, std::uint16_t mask) = 0;
    // The same, skipping one block.
    virtual CFctBase* FindOtherFonction(std::uint16_t number, std::uint16_t mask, const CFctBase* except) = 0;
    // The block whose input `*index` has that cell, or null.
    virtual CFctBase* FindByInputCell(const E_CNX* cell, int* index) = 0;
    virtual CFctBase* FindByOutputRecord(const S_CNX* record, int* index) = 0;
    virtual CFctBase* FindByPsRecord(const PS_CNX* record, int* index) = 0;
    // Gives a removed plug-in block's controller slots back when it was the
    // last of its type.
    virtual void ReleasePluginSlot(CFctBase* block) = 0;
    virtual void SetIoKind(int bank, int index, int value) = 0;
    virtual void SetIoKindExt(int bank, int index, int value) = 0;
    // The 2-bit acquisition mode of physical input `index` of a bank.
    virtual void SetInputMode(int /*bank*/, int /*index*/, int /*mode*/) {}
    // The 2048 instance slots of the program table, or null.
    virtual BlockInstance** GetInstanceTable() = 0;
    // Takes a block out of the list (not deleted), giving its type use back.
    virtual void RemoveFonction(CBaseObjet* object) = 0;
    // The program table the compiler reads, or null.
    virtual ProgramTable* GetProgramTable() const { return nullptr; }
};

// The active project document, as blocks see it.
class IFctDocument {
public:
    virtual ~IFctDocument() = default;
    virtual int GetMode() const = 0;
    virtual int GetProgramType() const = 0;
    // The usage records of the block types, or null.
    virtual CFctModeFonc* GetModeFonc() = 0;
    virtual void SetCompiledImageStale() = 0;
    virtual bool IsImporting() const = 0;
    virtual bool IsBusy() const = 0;
    virtual bool SetBusy(bool busy) = 0;
    // The program's block list (the graph's), or null.
    virtual IFctBlockList* GetBlockList() = 0;
    virtual void SetParamsSent(bool sent) = 0;
    virtual void ProcessMonitorData() = 0;
    // Releases every forced value and marks the monitored values stale.
    virtual void InvalidateMonitorValues(int destination) = 0;
    // Redraws the views without invalidation or new layout.
    virtual void RedrawViews() = 0;
    // Rebuilds the edit frame's analogue-input sliders (nothing without frame).
    virtual void RebuildAnalogInputSliders() = 0;
    // Refreshes the edit frame's block list view when it is the active view.
    virtual void RefreshBlockListView() = 0;
    virtual IFctMonitor* GetMonitor() = 0;
    // The image buffer of the document session's loader bridge
    // (kFctMonitorImageSize bytes), or null.
    virtual std::uint8_t* GetLoaderImageBuffer() = 0;
    // The controller record handed to the monitoring bridge.
    virtual const void* GetControllerRecord() = 0;
    // The program's cycle in ms: the controller's base cycle times the
    // program's cycle factor; 0 without a controller.
    virtual std::uint32_t GetProgramCycleMs() const { return 0; }

    // --- What the palette and the wizards ask of their document.
    // Marks the document as doing a batch update (views wait until it ends).
    virtual void SetBatchUpdating(bool /*on*/) {}

    // --- What block lists ask of their document. The defaults answer as a
    // document without controller, pictures or macro view would.
    virtual void OnProgramChanged() {}
    virtual void SetModifiedFlag() {}
    // Performance category of the controller, 1 without one.
    virtual int GetPerfCategory() const { return 1; }
    virtual int GetFreeSlotsMetier() const { return 0; }
    // Reserves n plug-in slots; false, and nothing reserved, unless n are free.
    virtual bool ReserveSlotsMetier(int /*n*/) { return false; }
    virtual void ReleaseSlotsMetier(int /*n*/) {}
    // The stored form of a macro password (its own inverse).
    virtual std::uint16_t ScrambleProgramPassword(std::uint16_t value) const { return value; }
    // The byte of the controller's description that selects a plug-in binary.
    virtual std::uint8_t GetDeviceDescriptionByte() const { return 0; }
    // Whether the controller still declares the plug-in function (type, index).
    virtual bool FindMetierType(std::uint16_t /*type*/, std::uint8_t /*index*/) { return true; }
    // The macro definition shown in the document's macro view, or null.
    virtual IFctBlockList* GetEditedMacroDef() { return nullptr; }
    // The document's shared pictures, or null.
    virtual IFctPictureStore* GetPictureStore() { return nullptr; }
    // Raises the document's plug-in instance counter and answers it.
    virtual std::uint32_t IncrementPluginInstanceCounter() { return 0; }
    // Set while the edit view turns a selection into a macro.
    virtual bool IsBuildingMacro() const { return false; }
    // The date format of the controller's display: 0 "DD.MM.YY", 1
    // "MM.DD.YY", 2 "YY.MM.DD" (any other reads as 0).
    virtual int GetDateFormat() const { return 0; }
    // Whether the document's controller declares that characteristic
    // ("HARD_CLOCK", ...); none without a controller.
    virtual bool HasControllerCapability(const QString& /*name*/) const { return false; }

    // --- What network, Modbus, event and data-logging blocks use; none
    // without a label table, configuration or controller.
    virtual CFctLabelTable* GetLabelTable() { return nullptr; }
    virtual CProgCarteFille* GetCarteFille() { return nullptr; }
    virtual const CDevVexa* GetControllerDescription() const { return nullptr; }
};

// A shared picture of a document (its picture store's entry).
class IFctPictureEntry {
public:
    virtual ~IFctPictureEntry() = default;
    virtual std::uint32_t GetPictureId() const = 0;
    virtual QString GetPictureName() const = 0;
    virtual void AddUser(CBaseObjet* user) = 0;
    virtual void RemoveUser(CBaseObjet* user) = 0;
    // Whether the picture file exists; otherwise shows 37095 with its path.
    virtual bool CheckFileExists() = 0;
    // The entry's own record: name, id and the file's size and bytes.
    virtual void Serialize(CBaseBuffer& stream) = 0;
    // The picture scaled to 43 x 43 for a block.
    virtual k52::platform::PictureHandle MakeBlockBitmap() = 0;
};

// The document's picture store.
class IFctPictureStore {
public:
    virtual ~IFctPictureStore() = default;
    virtual IFctPictureEntry* FindByNameAndId(const QString& name, std::uint32_t id) = 0;
    // A new entry, not yet in the store, that reads its record from a stream.
    virtual std::unique_ptr<IFctPictureEntry> CreateEntry() = 0;
    // Takes the entry into the store.
    virtual IFctPictureEntry* AddEntry(std::unique_ptr<IFctPictureEntry> entry) = 0;
    // The entry sharing what the image file holds now, else a new entry of
    // the file (without a picture when the file is no image); null when the
    // store cannot read files.
    virtual IFctPictureEntry* FindOrLoad(const QString& /*fileName*/) { return nullptr; }
};

// What a block list asks of a plug-in block (family 0x1002).
class IFctPluginBlock {
public:
    virtual ~IFctPluginBlock() = default;
    // Slots its library declares for a performance category.
    virtual int GetSlotCount(int perfCategory) = 0;
    virtual bool HoldsSlots() const = 0;
    virtual void SetHoldsSlots(bool holds) = 0;
    // Lets the block take its channel number (insertion context).
    virtual void TakeChannelNumber(int context) = 0;
    virtual bool WantsConfigureAtPlacement() = 0;
    // The instance key: the low byte of the first parameter value.
    virtual std::uint8_t GetInstanceKey() const = 0;
    // The library's binary file for a controller byte; empty when none.
    virtual QString GetBinaryFile(std::uint8_t deviceByte) = 0;
    // Checks the parameters with the library before removal; 0 accepted.
    virtual int CheckParamsWithDll() = 0;
};

// The plug-in library manager: the library that claims a block type.
class IFctPluginManager {
public:
    virtual ~IFctPluginManager() = default;
    // An opaque library handle, or null when no library claims the type.
    virtual void* FindByType(std::uint16_t type) = 0;
};

// The block graphics of the diagram editor, as blocks reach them.
class IFctGraphics {
public:
    virtual ~IFctGraphics() = default;
    // Tells every block graphic of the block (code, argument), then the main frame.
    virtual void NotifyBlockViews(CFctBase* block, int code, int argument) = 0;
    // Whether the block's first block graphic has a connection point of that
    // group and index that still carries links.
    virtual bool PinHasLinks(CFctBase* block, int group, int index) = 0;
    // The connection point (group, index) of every block graphic of the
    // block is deleted; the later points of the group close the gap.
    virtual void DeletePinConnexions(CFctBase* /*block*/, int /*group*/, int /*index*/) {}
};

// Pages of a block's dialogs. A parameter page exchanges the parameter block,
// a value page the output value block and the parameter block.
class IFctPage {
public:
    virtual ~IFctPage() = default;
    virtual void SetFonction(CFctBase* block) = 0;
    virtual void LoadParams(ParamBlock block) = 0;
    virtual void StoreParams(ParamBlock& block) = 0;
    virtual void LoadValues(OutputValueBlock block) = 0;
    virtual void StoreValues(OutputValueBlock& block) = 0;
    // The state the page stores its values in (kPageStateCopy when a page
    // loaded for one block is applied to another); pages without states ignore it.
    virtual void SetState(int /*state*/) {}
};

// The pages a block hands to its dialog: up to five and their count.
struct ParamPageSet {
    static constexpr int kMaxPages = 5;
    IFctPage* pages[kMaxPages] = {};
    std::uint8_t count = 0;
};

// The block parameter dialog (common page, then the block's pages).
class IFctParamDialog {
public:
    virtual ~IFctParamDialog() = default;
    virtual int RunForBlock(CFctBase* block, const QString& title, ParamPageSet& pages) = 0;
    virtual int RunPagesOnly(CFctBase* block, const QString& title, ParamPageSet& pages) = 0;
    virtual bool IsCommentChanged(CFctBase* block) = 0;
    virtual void ApplyComment(CFctBase* block) = 0;
    virtual bool GetAutoInsert() const = 0;
    virtual bool GetShowComment() const = 0;
    virtual bool GetShowBlockNumber() const = 0;
    // The pages of a plug-in extension block alone, under the first tab
    // "Paramètres" and without help; as the pages alone without that.
    virtual int RunMetierPages(CFctBase* block, const QString& title, ParamPageSet& pages)
    {
        return RunPagesOnly(block, title, pages);
    }
    // The dialog of a plug-in block whose library brings its own page.
    virtual int RunForBlockWithLibraryPage(CFctBase* /*block*/, const QString& /*title*/,
                                           const FctMetierPage& /*page*/)
    {
        return 0;
    }
};

// A unit of the command trace.
class IFctTraceUnit {
public:
    virtual ~IFctTraceUnit() = default;
    virtual void WriteUShort(int kind, int code, std::uint16_t value, const char* name) = 0;
    virtual void WriteFctMetDesParam(const ParamBlock& block) = 0;
    // One step of the unit: what was done (kind) and its code.
    virtual void TraceStep(int /*kind*/, int /*code*/) {}
    // A text element of the unit under its tag.
    virtual void WriteText(int /*kind*/, int /*code*/, const QString& /*text*/, const char* /*name*/) {}
};

// The command trace: a unit when that kind is recorded, else null.
class IFctTrace {
public:
    virtual ~IFctTrace() = default;
    virtual IFctTraceUnit* OpenUnit(int kind) = 0;
    virtual void CloseUnit(IFctTraceUnit* unit) = 0;
};
inline constexpr int kFctTraceUserCommand = 5;
// The section that carries a command's input.
inline constexpr int kFctTraceDataIn = 6;
// The section that carries a command's result.
inline constexpr int kFctTraceReport = 8;

// What the shell gives blocks: the wait cursor, today's date, dialogs.
// Texts by number and the message routine are those of the object model.
class IFctHost {
public:
    virtual ~IFctHost() = default;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    virtual QDate Today() const = 0;
    virtual std::unique_ptr<IFctParamDialog> CreateParamDialog() = 0;
    // The generic page over a plug-in library's parameter description
    // (17368 bytes); null when the shell has none.
    virtual std::unique_ptr<IFctPage> CreateMetierPage(const std::uint8_t* /*infos*/) { return nullptr; }
};

// Process-wide services (not owned; null when absent).
void SetFctModelSource(IFctModelSource* source);
IFctModelSource* GetFctModelSource();
void SetActiveProjetDoc(IFctDocument* document);
IFctDocument* GetActiveProjetDoc();
void SetFctMonitoringBridge(IFctMonitoringBridge* bridge);
IFctMonitoringBridge* GetFctMonitoringBridge();
void SetFctTrace(IFctTrace* trace);
IFctTrace* GetFctTrace();
void SetFctHost(IFctHost* host);
IFctHost* GetFctHost();
void SetFctGraphics(IFctGraphics* graphics);
IFctGraphics* GetFctGraphics();
void SetFctPluginManager(IFctPluginManager* manager);
IFctPluginManager* GetFctPluginManager();

// The active document's working mode; edition without a document.
int GetActiveDocMode();
// Today's date from the host, else the system's.
QDate FctToday();

// The wait cursor for a scope.
class CFctWaitCursor {
public:
    CFctWaitCursor();
    ~CFctWaitCursor();
    CFctWaitCursor(const CFctWaitCursor&) = delete;
    CFctWaitCursor& operator=(const CFctWaitCursor&) = delete;
};

// A trace unit that is closed on every way out of its scope.
class CFctTraceScope {
public:
    explicit CFctTraceScope(int kind);
    ~CFctTraceScope();
    CFctTraceScope(const CFctTraceScope&) = delete;
    CFctTraceScope& operator=(const CFctTraceScope&) = delete;
    IFctTraceUnit* get() const { return m_unit; }

private:
    IFctTrace* m_trace = nullptr;
    IFctTraceUnit* m_unit = nullptr;
};

// A user command's unit of the trace, which a scenario replays: opened with
// the command's number, closed with the scope.
class CFctUserCommandTrace : public CFctTraceScope {
public:
    explicit CFctUserCommandTrace(int command) : CFctTraceScope(kFctTraceUserCommand)
    {
        if (IFctTraceUnit* unit = get())
            unit->TraceStep(kFctTraceUserCommand, command);
    }
    // The command's result, which the replay compares.
    void Report(int result) const
    {
        if (IFctTraceUnit* unit = get())
            unit->TraceStep(kFctTraceReport, result);
    }
};

// Process-wide switches, each with a guard that clears it for a scope.
// Show block numbers: block number labels are shown (initially on).
bool GetShowBlockNumbers();
void SetShowBlockNumbers(bool on);
// The interactive flag: the usage limits of block types are enforced and
// plug-in placement dialogs shown (initially on; off while loading).
bool IsInstanceLimitCheckOn();
void SetInstanceLimitCheck(bool on);
// Slot accounting: plug-in blocks reserve and give back controller slots
// (initially on).
bool IsSlotCountingOn();
void SetSlotCounting(bool on);
// Puts every switch and service back to its initial state, for tests.
void ResetFctProcessState();

class DisableControlNbMaxInstancesReached {
public:
    DisableControlNbMaxInstancesReached();
    ~DisableControlNbMaxInstancesReached();
    DisableControlNbMaxInstancesReached(const DisableControlNbMaxInstancesReached&) = delete;
    DisableControlNbMaxInstancesReached& operator=(const DisableControlNbMaxInstancesReached&) = delete;

private:
    bool m_previous;
};

class InhibSlotCounting {
public:
    InhibSlotCounting();
    ~InhibSlotCounting();
    InhibSlotCounting(const InhibSlotCounting&) = delete;
    InhibSlotCounting& operator=(const InhibSlotCounting&) = delete;

private:
    bool m_previous;
};

// Around a bulk change of blocks: the wait cursor, and the active
// document's function bars not refreshed on each change. Its end releases
// the document active then (the user may have switched meanwhile).
class FreezeToolbarWorkInProgress {
public:
    FreezeToolbarWorkInProgress();
    virtual ~FreezeToolbarWorkInProgress();
    FreezeToolbarWorkInProgress(const FreezeToolbarWorkInProgress&) = delete;
    FreezeToolbarWorkInProgress& operator=(const FreezeToolbarWorkInProgress&) = delete;

private:
    CFctWaitCursor m_waitCursor;
};
