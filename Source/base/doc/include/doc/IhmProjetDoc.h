// The project document: one per open program. It owns the program graph,
// the controller description, the compiled image and result record, the
// label table, the history and the monitor thread, and keeps its working
// mode (edition, simulation, debugging). No user-interface code: the views,
// frames and dialogs are reached through the hosts of doc/DocHosts.h.
#pragma once

#include "base/BaseDocument.h"
#include "base/BaseGestObjet.h"
#include "base/BaseHisto.h"
#include "base/FctLabelTable.h"
#include "doc/DocCommands.h"
#include "doc/DocCompileHost.h"
#include "doc/DocFileSections.h"
#include "doc/DocGraph.h"
#include "doc/DocHosts.h"
#include "doc/DocProgramConfig.h"
#include "fct/FctModeFonc.h"
#include "fct/FctServices.h"
#include "platform/DocumentBase.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CDevVexa;
class CDevExtension;
class CDevModeFonc;
class CFctMacroDef;
class CBaseBuffer;
class CGfxGestBitmap;
class CIhmPrintInfo;
class CProgCarteFille;

// Working modes.
inline constexpr int kDocModeDebug = 1;
inline constexpr int kDocModeSimulation = 2;
inline constexpr int kDocModeEdition = 3;
inline constexpr std::uint32_t kDocProgramFbd = 2;

// Simulation run states.
inline constexpr int kDocSimuNone = 0;
inline constexpr int kDocSimuStoppedAfterPause = 1;
inline constexpr int kDocSimuStopped = 2;
inline constexpr int kDocSimuPaused = 3;
inline constexpr int kDocSimuRunning = 4;

inline constexpr std::size_t kDocImageSize = 361300;
inline constexpr std::size_t kDocResultSize = 100;

// Status of the file date.
inline constexpr int kDocFileDateValid = 0;
inline constexpr int kDocFileDateInvalid = 1;
inline constexpr int kDocFileDateNone = 2;

// The program's document as the object loader (IBaseDocument) and the blocks
// (IFctDocument) see it.
class CIhmProjetDoc : public k52::platform::DocumentBase,
                      public ILabelTableOwner,
                      public IBaseDocument,
                      public IFctDocument {
public:
    // Per-instance values of a plug-in block.
    struct MetierVariables {
        std::vector<std::uint32_t> values;
        std::uint32_t flag = 0;
    };

    // Without a graph given the document owns the program model's graph
    // (CDocFctGraph); without a history given, it keeps its own snapshots.
    explicit CIhmProjetDoc(std::unique_ptr<IDocGraph> graph = nullptr, std::unique_ptr<IDocUndo> undo = nullptr);
    ~CIhmProjetDoc() override;
    CIhmProjetDoc(const CIhmProjetDoc&) = delete;
    CIhmProjetDoc& operator=(const CIhmProjetDoc&) = delete;

    // --- lifecycle ---------------------------------------------------------------
    void InitMembers();
    bool InitDefaults();
    bool InitProgram();
    bool OnNewDocument() override;
    void OnCloseDocument() override;

    // --- accessors -----------------------------------------------------------------
    IDocGraph* GetDocGraph() const { return m_graph.get(); }
    ProgramTable* GetProgramTable() const;
    CBaseGestObjet& GetHisto() { return m_histo; }
    CFctLabelTable* GetLabelTable() override { return &m_labels; }
    CDevVexa* GetController() const { return m_controller.get(); }
    // Takes another description (or none).
    void SetController(std::unique_ptr<CDevVexa> controller);
    std::uint8_t* GetImage() const { return m_image ? m_image->data() : nullptr; }
    std::uint8_t* GetResult() const { return m_result ? m_result->data() : nullptr; }
    IDocMonitorThread* GetMonitorThread() const { return m_monitor.get(); }
    void SetViews(IDocViews* views) { m_views = views; }
    IDocViews* GetViews() const { return m_views; }

    int GetMode() const override { return m_mode; }
    int GetSimuState() const { return m_simuState; }
    void SetSimuState(int state);
    // The person's run or stop order of the simulated target is under way
    // (counted: orders may nest). Its waits let the view timer tick, and the
    // state the timer reads then may predate the order: a stop read before a
    // go-on would count as the program stopping by itself and stop it again.
    void BeginRunOrder() { ++m_runOrdersUnderWay; }
    void EndRunOrder()
    {
        if (m_runOrdersUnderWay > 0)
            --m_runOrdersUnderWay;
    }
    int GetProgramType() const override { return static_cast<int>(m_programType); }
    int GetLastRunState() const { return m_lastRunState; }
    std::uint32_t GetCompileOption() const { return m_compileOption; }
    int GetFileDateStatus() const { return m_fileDateStatus; }
    const std::array<std::uint8_t, 6>& GetSummerTime() const { return m_summerTime; }
    void SetSummerTime(const std::array<std::uint8_t, 6>& rules) { m_summerTime = rules; }
    std::uint8_t GetFileVersion() const { return m_fileVersion; }
    bool IsImportDocument() const { return m_import; }
    void SetImportDocument(bool import) { m_import = import; }
    bool IsFrontPanelDocument() const { return m_frontPanel; }
    void SetFrontPanelDocument(bool frontPanel) { m_frontPanel = frontPanel; }
    bool SetBusy(bool busy) override;
    bool IsBusy() const override { return m_busy; }
    bool IsChangedSinceCompile() const { return m_changedSinceCompile; }
    bool IsToolbarFrozen() const { return m_toolbarFrozen; }
    void SetToolbarFrozen(bool frozen) { m_toolbarFrozen = frozen; }
    bool AreMacrosLocked() const { return m_macrosLocked; }
    // A macro password is set: the macros' inside may not leave the program.
    bool AreMacrosProtected() const { return IsMacroPasswordSet(GetMacroPassword()); }

    // What the diagram views tell the document's timers and reactions: a
    // mouse gesture is under way, a user edit (key, drag) is running, and the
    // dependency display is on.
    bool IsInteractionInProgress() const { return m_interaction; }
    void SetInteractionInProgress(bool on) { m_interaction = on; }
    bool IsManualAction() const { return m_manualAction; }
    void SetManualAction(bool on) { m_manualAction = on; }
    bool IsDependencyDisplay() const { return m_dependencyDisplay; }
    void SetDependencyDisplay(bool on) { m_dependencyDisplay = on; }
    // While objects of a clipboard or drag record load, a record may not
    // fill the document's graph or views, nor make a macro view: such
    // records are read and dropped.
    bool IsLoadingTransfer() const { return m_loadingTransfer; }
    void SetLoadingTransfer(bool on) { m_loadingTransfer = on; }
    bool IsPasswordAsked() const { return m_passwordAsked; }
    bool IsClosing() const { return m_closing; }

    QString GetAuthor() const;
    QString GetProjectName() const;
    QString GetProjectVersion() const;
    QString GetComment() const { return m_comment; }
    void SetComment(const QString& comment) { m_comment = comment; }
    int GetDateFormat() const override;
    void SetDateFormat(int format);
    std::uint16_t GetCycleFactor() const;
    std::uint16_t GetMacroPassword() const;
    void SetMacroPassword(std::uint16_t stored);
    int GetPerfCategory() const override;
    int GetNbSlotsMetier() const;
    int GetFreeSlotsMetier() const override;
    bool ReserveSlotsMetier(int count) override;
    void ReleaseSlotsMetier(int count) override;
    void ShowSlotsMetier();
    void OnProgramChanged() override;
    void SendEditionMode();
    void SwitchToEdition();
    // A session whose link failed goes back to edition before the failure
    // is told.
    void EndFailedSession();
    QString FormatTitle() const;
    // Every diagram view, optionally invalidated and relaid out.
    void RedrawViews(bool invalidate, bool relayout);
    void RedrawViews() override { RedrawViews(false, false); }

    MetierVariables& GetMetierVariables(std::uint32_t key, std::uint32_t count);
    void RemoveMetierVariables(std::uint32_t key, bool erase);
    std::uint32_t GetMetierVariableFlag(std::uint32_t key) const;
    void SetMetierVariableFlag(std::uint32_t key, std::uint32_t flag);
    void ClearMetierVariables() { m_metierVariables.clear(); }

    // Undo steps: a step that cannot be opened while none is open and the
    // document is not busy tells the user that undo is off.
    int BeginUndoStep(std::uint32_t name);
    void EndUndoStep(int position, bool cancel);
    bool IsUndoRestoring() const;
    void PrepareRestore();

    // --- undo and document commands (DocUndo.cpp, DocCommands.cpp, DocProperties.cpp,
    // DocCommTarget.cpp, DocControllerApply.cpp, DocMacroCreate.cpp) ---------------
    // Undo (57643) and Redo (57644): a failure shows its text and that undo is off.
    bool Undo();
    bool Redo();
    void ResetRedo();
    bool CanUndo() const;
    bool CanRedo() const;
    QString GetUndoName() const;
    QString GetRedoName() const;
    IDocUndo* GetUndo() const { return m_undo.get(); }
    void SetUndo(std::unique_ptr<IDocUndo> undo) { m_undo = std::move(undo); }
    // The commands of the document's message map: false when the id is not one
    // of them. A command of the document that is disabled does nothing.
    bool OnDocCommand(std::uint32_t id);
    // Whether one of the document's commands is enabled; none for another id.
    std::optional<bool> IsDocCommandEnabled(std::uint32_t id) const;
    void OnProperties(std::uint32_t command);
    void OnCommunicationTarget();
    void OnModuleChoice(std::uint32_t command);
    void OnRenumberBlocks();
    void OnRenumberLinks();
    void ToggleTimeProgJumpBar();
    void ToggleAnalogInputsWindow();
    void ToggleSummaryTable();
    // ChangeController, then the layout, the views, the print texts and the
    // daughter board's language.
    bool ApplyController(const CDevVexa& description, bool withExtensions);
    bool ShowViewsAfterChange();
    virtual bool RefreshLayout();
    void RefreshFunctionBars();
    void UpdateHeaderTexts();
    void UpdateTitle();
    void UpdateFrameTitles();
    void UpdateMacroState();
    void ShowMacroView(IDocMacroView* view, IDocBlock* macroBlock);
    // A macro from the selected blocks and their graphics: its view, or null.
    IDocMacroView* CreateMacro(const std::vector<IDocBlock*>& selection, const std::vector<CBaseObjet*>& graphics,
                               const QString& picture, bool addMode, bool& sameDefinition);
    // A macro from a view's objects (block graphics with their pins and
    // links), one macro pin per entry of `pins`, under that macro number (0:
    // the first free one). The macro block's new graphic, in no view yet, or
    // null; `shownInView` tells whether the macro's own view shows it.
    CBaseObjet* CreateMacro(const std::vector<CBaseObjet*>& objects, const std::vector<SDescES>& pins,
                            std::uint16_t number, bool& shownInView);
    // A macro view for the object loader.
    IDocMacroView* CreateMacroViewObject();
    // After a read from a controller: compiles, then draws the blocks of
    // the instance records in the main edit view by execution rank, with
    // their links and macros (DocBuildDiagramAuto.cpp). False when nothing
    // was drawn: the compilation failed or the person cancelled it.
    bool BuildDiagramAuto();
    std::unique_ptr<CFctMacroDef> CreateMacroDef(std::uint16_t number) const;
    void ResetPrintRefSettings();
    bool ResetPrintTexts();
    // The values the properties sheet starts from.
    DocProperties CollectProperties();
    // Set by an undo: a save stores the compiled image as zeros.
    bool IsZeroImageOnSave() const { return m_zeroImageOnSave; }
    void SetZeroImageOnSave(bool zero) { m_zeroImageOnSave = zero; }
    // After an undo restored a snapshot: title, macro list, edit frame.
    void RefreshAfterUndo();


    // --- IBaseDocument: what the object loader fills -----------------------------
    CBaseObjet* GetGraphe() override;
    CBaseObjet* GetWindowObjectPart(std::uint32_t kind) override;
    CBaseObjet* CreateMacroView() override;
    void InitialUpdateMacroView(CBaseObjet* viewPart) override;
    CBaseObjet* FindMacroDef(std::uint16_t key) override;
    std::uint16_t AllocateMacroKey(const std::vector<std::uint16_t>& reserved) override;
    CBaseObjet* FindBlockByNumber(std::uint16_t number) override;

    // --- IFctDocument: what the blocks, lists and macros ask -----------------------
    CFctModeFonc* GetModeFonc() override { return &m_modeFonc; }
    void SetCompiledImageStale() override { m_changedSinceCompile = true; }
    bool IsImporting() const override { return m_import; }
    IFctBlockList* GetBlockList() override;
    // Set while parameter values sent on line wait for the controller's answer.
    void SetParamsSent(bool sent) override { m_paramsSent = sent; }
    bool AreParamsSent() const { return m_paramsSent; }
    void RebuildAnalogInputSliders() override;
    void RefreshBlockListView() override;
    IFctMonitor* GetMonitor() override;
    std::uint8_t* GetLoaderImageBuffer() override;
    const void* GetControllerRecord() override;
    std::uint32_t GetProgramCycleMs() const override;
    void SetBatchUpdating(bool on) override { SetToolbarFrozen(on); }
    void SetModifiedFlag() override { DocumentBase::SetModifiedFlag(true); }
    void SetModifiedFlag(bool modified) { DocumentBase::SetModifiedFlag(modified); }
    std::uint16_t ScrambleProgramPassword(std::uint16_t value) const override;
    std::uint8_t GetDeviceDescriptionByte() const override;
    IFctBlockList* GetEditedMacroDef() override;
    IFctPictureStore* GetPictureStore() override;
    std::uint32_t IncrementPluginInstanceCounter() override { return ++m_nextMetierKey; }
    bool IsBuildingMacro() const override { return m_buildingMacro; }
    // Set around a forcing of a pin value.
    bool IsForcingInProgress() const { return m_forcingInProgress; }
    void SetForcingInProgress(bool on) { m_forcingInProgress = on; }
    // Set while the selection moves by keyboard or drag and drop: its links
    // are routed afresh.
    bool IsSelectionMoving() const { return m_selectionMoving; }
    void SetSelectionMoving(bool on) { m_selectionMoving = on; }
    // Held by ConstructionAutoInProgress while a diagram is built
    // automatically: links are not simplified meanwhile.
    bool IsAutoConstruction() const { return m_autoConstruction; }
    void SetAutoConstruction(bool on) { m_autoConstruction = on; }
    void SetBuildingMacro(bool building) { m_buildingMacro = building; }
    bool HasControllerCapability(const QString& name) const override;
    const CDevVexa* GetControllerDescription() const override { return m_controller.get(); }

    // --- program table -------------------------------------------------------------
    int CompareProgramTable(const ProgramTableHeader& read) const;
    void SetProgramConfig(const ProgramTableHeader& read);
    void FillProgramTableFromController(bool setServerTimeout);
    void RescaleCycleFactor(std::uint32_t oldBaseCycle);
    void ApplyGprsDefaults();
    void CheckMacroPassword(std::uint16_t stored);

    // --- consistency passes (IhmProjetDocPasses.cpp) -----------------------------
    using BlockList = std::vector<IDocBlock*>;

    // Plug-in blocks for the controller's extensions.
    void SyncMetierBlocks();
    // The first extension whose plug-in type is `type` (any for 0) and whose
    // index is the low byte of `index`; null when none.
    CDevExtension* FindMetierExtension(std::uint16_t type, std::uint32_t index) const;
    bool FindMetierType(std::uint16_t type, std::uint8_t index) override
    {
        return FindMetierExtension(type, index) != nullptr;
    }
    void CollectOperatingModeBlocks(const CDevModeFonc& mode, BlockList& forbidden, BlockList& second);
    void CollectForbiddenBlocks(BlockList& forbidden, BlockList& second);
    bool CollectMisusedBlocks(BlockList& list);
    bool CollectInvalidParamBlocks(BlockList& list);
    // Blocks kept as read whose type this workshop cannot build (macros
    // without their definition among them): nothing can compile them.
    void CollectUnknownBlocks(BlockList& list);
    void CrossOutUnavailableBlocks();
    void SetCrossedOutBlocks(const BlockList& blocks, bool on);
    void SetCrossedOutBlockTypes(const std::vector<std::uint16_t>& types, bool on);
    // Deletes the blocks of either list of CollectForbiddenBlocks.
    void RemoveUnavailableBlocks();
    bool CheckOperatingModeBlocks(const CDevModeFonc* mode);
    // Names of program macros that differ from the workshop's library.
    bool CheckWorkshopMacros(QStringList& names);
    void ReportIncompatibleMacros();
    void SyncRecipientDirectory(bool afterRead, bool acceptSilently);
    void SetRecipientsFromDirectory();
    bool ChangeController(const CDevVexa& description, bool withExtensions);
    // The plug-in type of an extension: its block id plus the language index.
    static std::uint16_t MetierTypeOf(const CDevExtension& extension);

    // --- compile, write, compare and sessions (DocCompile.cpp, DocWrite.cpp,
    //     DocCompare.cpp, DocSession.cpp, DocSessionTimer.cpp) -----------------
    // The arguments of a compile.
    struct CompileRequest {
        int result = 0;                 // out
        std::uint8_t* image = nullptr;  // 361300 bytes; null: the document's
        bool rebuild = true;            // rebuild the program and instance tables first
        std::uint32_t questionId = 0;   // shown with the compiler's errors
        bool questionFlag = false;      // ask 38021 on SFC warnings
        static constexpr int kAnswerAsk = 13;
        int answer = kAnswerAsk;        // otherwise 6 yes or 7 no
        bool animation = true;
    };
    // Enabled and checked states of a command.
    struct CommandState {
        bool enabled = false;
        bool checked = false;
    };
    bool CompileProgram(CompileRequest& request);
    // 0 ok, 1 refused or failed, 2 failed with result 90, 3 no SMTP sender, 4
    // refused by the user, 5 invalid SMTP address, 6 invalid FTP host.
    int CheckedCompile(int& result, std::uint8_t* image, std::uint32_t command, const CDevVexa* controller = nullptr);
    bool CompileToImage(bool animation, int& result, bool rebuild, std::uint32_t questionId, bool questionFlag,
                        int answer);
    void ReportCompileCheck(int code, int result);
    virtual void ShowCompileResult(int result, bool forced);
    void OnCheckProgram();
    void OnCompareCommand();
    void OnWriteCommand();
    bool WriteToController(bool interactive);
    bool CompareWithController(bool showIdentical, int destination);
    bool CheckControllerFirmware(const DocIdentity& identity, int& flag, bool interactive);
    bool CheckControllerProgramType(int& flag, bool interactive);
    std::uint32_t GetPendingCommand() const { return m_pendingCommand; }
    // After a cancelled compile: posts the command that started the compile
    // or the controller operation to the main window when a recompile was
    // requested (the accelerated mode accepted during the compile), so that
    // the user's command runs again; a plain cancel posts nothing.
    void PostPendingCommand();
    // The compile host of the program model's own compiles over this document.
    IFctCompileHost& GetCompileHost() { return m_compileHost; }
    void SetCompileOption(std::uint32_t option) { m_compileOption = option; }
    // An accelerated mode accepted during a compile asks for the program to
    // be compiled again in that mode.
    bool IsRecompileRequested() const { return m_recompileRequested; }
    void SetRecompileRequested(bool requested) { m_recompileRequested = requested; }

    // False also while another change of mode is on its way: one at a time.
    bool SetMode(int mode);
    bool IsModeChanging() const { return m_modeChanging; }
    bool StartSimulation(bool report90);
    bool StartDebugging();
    bool StartMonitoringOnController(const CDevVexa* controller);
    bool StopSession(int destination);
    bool StartViewTimer();
    void StopTimers();
    void InvalidateMonitorValues(int destination) override;
    // The diagram's values are no longer known forced: the next session
    // reads them from its target again.
    void ForgetForcedStates();
    // The view timer's tick.
    void OnViewTimer();
    bool UpdateLinkStatus(bool report);
    bool OnRunStateTimer();
    void ProcessMonitorData() override;
    bool RefreshFrontPanel(bool previousLink);
    void RefreshAfterSession();
    void OnReleaseAllForced();
    void ForceData(const std::vector<std::uint8_t>& request);
    void ModifyParam(std::uint16_t number, std::uint16_t type, ParamBlock& record);
    CommandState OnUpdateRunWithoutReset() const;
    CommandState OnUpdateStop() const;
    CommandState OnUpdateRunWithReset() const;

private:
    // The one macro creation both forms share: the macro block, or null.
    IDocBlock* BuildMacro(std::uint16_t number, const std::vector<IDocBlock*>& selection,
                          const std::vector<CBaseObjet*>& graphics, const std::vector<SDescES>& pins,
                          const QString& picture, bool addMode, bool& sameDefinition, IDocMacroView*& view);
    enum class CompilePass { Done, Cancelled, NotStarted };
    CompilePass RunCompilePass(std::uint32_t command, bool progress, std::uint8_t* image, int& result);
    bool CheckMailSettings(const CDevVexa& controller, bool forWrite, int& code);
    bool WriteMetierTable(const CDevVexa& target, class DocMetierTable& table);
    bool FinishWrite(const struct DocWriteOptions& options);
    // The save a write asks for, which leaves the write's image and the
    // loader's plug-in directory as the write prepared them.
    void SaveBeforeWrite(std::uint8_t* image);
    bool StartSimulatedTarget();
    // The monitor's loader destination of the current session.
    int SessionDestination() const;

public:
    // ILabelTableOwner
    QString GetLabelOwnerPath() const override { return GetPathName(); }

    // --- project file (DocFile*.cpp, DocOpen.cpp, DocSave.cpp, DocDerived.cpp) --
    // The one entry for files, undo snapshots and reverts: the header (unless
    // the stream is headerless), then the body.
    bool SerializeDocument(CBaseBuffer& stream, bool messages);
    bool SerializeFileHeader(CBaseBuffer& stream);
    bool SerializeBody(CBaseBuffer& stream, bool messages);
    bool SerializeGraph(CBaseBuffer& stream);
    void SerializeInfo(CBaseBuffer& stream);
    void SerializeMetierVariables(CBaseBuffer& stream);
    void SkipLegacyDirectories(CBaseBuffer& stream);
    void SkipLegacyValues(CBaseBuffer& stream);
    void SerializeCompiledImage(CBaseBuffer& stream);
    void FixDuplicateMacroNumbers();
    // The program type in a project file's header; 0 when it cannot be read.
    static std::uint32_t ReadProjectFileHeader(const QString& path);
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    bool SaveModified();
    bool DoSave(const QString& path, bool replace);
    void SaveAs(const QString& path = {});
    void OnSaveCommand();
    void OnSaveAsCommand();
    bool WriteDerivedFiles(const QString& path, bool withImage);
    static QString GetDerivedXmlPath(const QString& path);
    static QString GetDerivedImagePath(const QString& path);
    void ForceProjectExtension();
    // Discards the objects of an interrupted load.
    void CleanupAfterLoadError();
    std::uint32_t GetSaveWarning() const { return m_saveWarning; }
    const QDateTime& GetFileDate() const { return m_fileDate; }
    bool IsOpening() const { return m_opening; }
    // The last open refused blocks of the file (reported, then removed): saving
    // over the file would lose them.
    bool LoadRemovedBlocks() const { return m_loadRemovedBlocks; }
    std::uint32_t GetNextMetierKey() const { return m_nextMetierKey; }
    void SetNextMetierKey(std::uint32_t key) { m_nextMetierKey = key; }
    const std::map<std::uint32_t, MetierVariables>& GetAllMetierVariables() const { return m_metierVariables; }
    // A body section of another subsystem: the one given, else one made by
    // its registered factory, else the document's own data part (a factory
    // that makes none leaves the document without the section).
    IDocFileSection* GetFileSection(DocSection section);
    void SetFileSection(DocSection section, std::unique_ptr<IDocFileSection> part);
    // The data parts of the sections, when the document made them itself.
    CProgCarteFille* GetCarteFille() override;
    CIhmPrintInfo* GetPrintInfo();
    CGfxGestBitmap* GetPictures();

private:
    // The blocks a mode's rules put in either list, and each ruled type's kind.
    std::map<std::uint16_t, std::int32_t> CollectModeRuleBlocks(const CDevModeFonc& mode, BlockList& forbidden,
                                                                BlockList& second) const;

    std::uint32_t m_programType = kDocProgramFbd;
    int m_simuState = kDocSimuNone;
    QString m_comment;
    std::uint8_t m_fileVersion = 0;
    bool m_toolbarFrozen = false;
    bool m_autoConstruction = false;
    bool m_forcingInProgress = false;
    bool m_selectionMoving = false;
    CFctLabelTable m_labels;
    std::map<std::uint32_t, MetierVariables> m_metierVariables;
    int m_lastRunState = kDocTargetStopped;
    int m_runOrdersUnderWay = 0;
    // The session's failure was shown: the stop that follows it stays silent.
    bool m_sessionFailureShown = false;
    // The session took the target's values into the program table: until it
    // does, the blocks' on-line values are those of before it (never read,
    // or another session's), and say nothing of parameters changed on line.
    bool m_onlineValuesRead = false;
    std::array<std::uint8_t, 6> m_summerTime{};
    std::unique_ptr<IDocGraph> m_graph;
    std::unique_ptr<std::array<std::uint8_t, kDocImageSize>> m_image;
    std::unique_ptr<std::array<std::uint8_t, kDocResultSize>> m_result;
    std::unique_ptr<CDevVexa> m_controller;
    int m_mode = kDocModeEdition;
    // Set while SetMode moves between modes: m_mode is still the mode being left.
    bool m_modeChanging = false;
    bool m_import = false;
    std::unique_ptr<IDocUndo> m_undo;
    bool m_zeroImageOnSave = false;
    bool m_busy = false;
    bool m_changedSinceCompile = false;
    // The answer given to the cycle question from that factor to that
    // candidate, taken again while the program stays as it was compiled.
    struct CycleAnswer {
        std::uint16_t factor = 0;
        std::uint16_t candidate = 0;
        int answer = 0;
    } m_cycleAnswer;
    int m_fileDateStatus = kDocFileDateNone;
    std::uint32_t m_saveWarning = 0;
    CBaseGestHisto m_histo;
    std::uint32_t m_compileOption = 2;
    bool m_recompileRequested = false;
    std::uint32_t m_pendingCommand = 0;
    bool m_postPendingCommand = false;
    std::uint32_t m_nextMetierKey = 0;
    bool m_numberingPause = false;
    bool m_macrosLocked = false;
    bool m_interaction = false;
    bool m_manualAction = false;
    bool m_dependencyDisplay = false;
    bool m_loadingTransfer = false;
    bool m_passwordAsked = false;
    bool m_closing = false;
    bool m_opening = false;
    bool m_loadRemovedBlocks = false;
    bool m_frontPanel = false;
    bool m_paramsSent = false;
    bool m_buildingMacro = false;
    // One usage record per block type of the model palette; the operating
    // mode gives each its restriction, limit and conditions.
    void RebuildModeFonc();
    CFctModeFonc m_modeFonc;
    CDocCompileHost m_compileHost{*this};
    IDocViews* m_views = nullptr;
    // --- project file
    std::array<std::unique_ptr<IDocFileSection>, kDocSectionCount> m_fileSections;
    QDateTime m_fileDate;
    void SetFileDateFrom(const QString& path);
    bool StoreToFile(const QString& path, bool silent);
    void ReadVersionedSections(CBaseBuffer& stream);
    bool CheckAfterRead(CBaseBuffer& stream, bool messages);
    void RenameLabelFile(const QString& oldName, bool copy);
    // Declared last so that it is destroyed first: it uses the description
    // and the image.
    std::unique_ptr<IDocMonitorThread> m_monitor;
};

// Sets one of the document's flags for a scope and clears it at the end;
// nothing without a document.
template <void (CIhmProjetDoc::*Set)(bool)>
class DocFlagScope {
public:
    explicit DocFlagScope(CIhmProjetDoc* document) : m_document(document)
    {
        if (m_document)
            (m_document->*Set)(true);
    }
    ~DocFlagScope()
    {
        if (m_document)
            (m_document->*Set)(false);
    }
    DocFlagScope(const DocFlagScope&) = delete;
    DocFlagScope& operator=(const DocFlagScope&) = delete;

private:
    CIhmProjetDoc* m_document;
};

// Marks a user edit (key handling, a drag), so that the document's reactions
// know the user is at work.
using ActionManuelle = DocFlagScope<&CIhmProjetDoc::SetManualAction>;
// Marks the loading of a clipboard or drag record's objects (see
// IsLoadingTransfer).
using TransferLoading = DocFlagScope<&CIhmProjetDoc::SetLoadingTransfer>;
// Marks a move of the selection: every link the move touches routes itself
// afresh, where it would keep the bends it had between two moved blocks.
using SelectionMoving = DocFlagScope<&CIhmProjetDoc::SetSelectionMoving>;

// Holds the document's automatic-construction flag for a scope and puts
// back what it was.
class ConstructionAutoInProgress {
public:
    explicit ConstructionAutoInProgress(CIhmProjetDoc* document)
        : m_document(document), m_previous(document && document->IsAutoConstruction())
    {
        if (m_document)
            m_document->SetAutoConstruction(true);
    }
    ~ConstructionAutoInProgress()
    {
        if (m_document)
            m_document->SetAutoConstruction(m_previous);
    }
    ConstructionAutoInProgress(const ConstructionAutoInProgress&) = delete;
    ConstructionAutoInProgress& operator=(const ConstructionAutoInProgress&) = delete;

private:
    CIhmProjetDoc* m_document;
    bool m_previous;
};
