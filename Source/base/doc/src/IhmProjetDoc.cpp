/*
 * Ties together one open project: its program graph, controller description, memory image, undo
 * history, views and monitor. Construction puts the members in their starting state, and a new
 * document then gets its controller and buffers before its program. Most program settings live in
 * the header of the graph's program table, so the accessors go through it and fall back to a
 * default when there is none. Mode changes go to the main frame as commands. On destruction the
 * monitor stops before the data is released.
 */
#include "doc/IhmProjetDoc.h"

#include "base/BaseAppState.h"
#include "base/BaseLoader.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevVexa.h"
#include "doc/DocFctGraph.h"
#include "doc/DocUndo.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "platform/CodePage1252Qt.h"

#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kTextTitle = 38091;
constexpr std::uint32_t kTextAuthor = 38092;
constexpr std::uint32_t kTextUndoOff = 37129;
constexpr std::uint32_t kTextWrongPassword = 37664;
constexpr std::uint32_t kTextMacrosLocked = 37665;
constexpr int kPasswordTries = 3;
constexpr std::int32_t kCommRemoteService = 6;

constexpr std::array<std::uint8_t, 6> kSummerTimeDefaults = {0, 0, 3, 5, 10, 5};

// The field may fill its whole size without a terminator, so the search for the zero is bounded.
// In a field of 8 bytes, three letters and a zero give 3 characters, and 8 letters give all 8.
QString FieldText(const char* field, std::size_t size)
{
    const auto* end = static_cast<const char*>(std::memchr(field, 0, size));
    return k52::platform::DecodeCp1252(QByteArrayView(field, end ? end - field : static_cast<qsizetype>(size)));
}

}  // namespace

CIhmProjetDoc::CIhmProjetDoc(std::unique_ptr<IDocGraph> graph, std::unique_ptr<IDocUndo> undo)
    : m_graph(std::move(graph)), m_undo(std::move(undo))
{
    if (!m_graph)
        m_graph = std::make_unique<CDocFctGraph>();
    // The default history saves and restores through this document: it gets callbacks that
    // serialize it and clean up after a failed load. They capture this, so the history must not
    // outlive the document.
    if (!m_undo) {
        m_undo = std::make_unique<CDocUndo>(
            *this, DocSnapshotFunctions{[this](CBaseBuffer& stream, bool messages) {
                                            return SerializeDocument(stream, messages);
                                        },
                                        [this] { CleanupAfterLoadError(); }});
    }
    if (const auto& make = GetDocServices().makeMonitor)
        m_monitor = make();
    m_labels.SetOwner(this);
    // Paired with the unlock at the end of the destructor.
    k52::platform::AppLock();
    InitMembers();
}

namespace {

void ReleaseBlockPictures(const CBaseGestObjet& list)
{
    // Macros hold blocks of their own, so the walk goes down into their inner lists to whatever
    // depth they are nested.
    for (CFctBase* block : BlocksOf(list)) {
        block->SetPictureEntry(nullptr);
        block->SetActivePictureEntry(nullptr);
        if (auto* macro = dynamic_cast<CFctMacro*>(block))
            ReleaseBlockPictures(macro->GetInnerList());
    }
}

// The program's blocks and macro definitions let go of the pictures they
// share with the pictures' section, which goes before the program does.
void ReleaseSharedPictures(CFctGraphe& graph)
{
    ReleaseBlockPictures(graph);
    for (CFctMacroDef* definition : graph.MacroDefs()) {
        definition->SetPictureEntry(nullptr);
        ReleaseBlockPictures(*definition);
    }
}

}  // namespace

CIhmProjetDoc::~CIhmProjetDoc()
{
    // The monitor thread reads the description and the image: stop it first.
    if (m_views)
        m_views->StopViewTimer();
    if (m_monitor)
        m_monitor->StopAndWait();
    if (IDocSessionManager* sessions = GetDocServices().sessions)
        sessions->CloseDocSession(this);
    m_labels.SetOwner(nullptr);
    m_controller.reset();
    m_image.reset();
    m_result.reset();
    m_metierVariables.clear();
    // A missing graph, or one whose block list is of another class, gives null here and nothing is
    // released.
    if (auto* graph = dynamic_cast<CFctGraphe*>(m_graph ? m_graph->GetBlockList() : nullptr))
        ReleaseSharedPictures(*graph);
    k52::platform::AppUnlock();
}

void CIhmProjetDoc::InitMembers()
{
    m_mode = kDocModeEdition;
    m_simuState = kDocSimuNone;
    // The controller and both buffers are dropped, not rebuilt. InitDefaults must run before the
    // document can work with them again.
    m_controller.reset();
    m_image.reset();
    m_result.reset();
    m_toolbarFrozen = m_autoConstruction = m_import = m_busy = m_changedSinceCompile = false;
    m_numberingPause = m_macrosLocked = m_passwordAsked = m_closing = m_opening = m_frontPanel = false;
    m_postPendingCommand = false;
    m_pendingCommand = 0;
    m_lastRunState = kDocTargetStopped;
    m_programType = kDocProgramFbd;
    m_compileOption = 2;
    m_summerTime = kSummerTimeDefaults;
    m_fileDateStatus = kDocFileDateNone;
    m_saveWarning = 0;
    // The history is reset along with the state, so steps recorded before this call do not apply
    // to the new program.
    if (m_undo)
        m_undo->Reset();
}

bool CIhmProjetDoc::InitDefaults()
{
    try {
        // Whatever already exists is kept, so a second call fills in what is missing and does not
        // overwrite a controller that was set before.
        if (!m_controller)
            m_controller = std::make_unique<CDevVexa>();
        if (!m_image)
            m_image = std::make_unique<std::array<std::uint8_t, kDocImageSize>>();
        if (!m_result)
            m_result = std::make_unique<std::array<std::uint8_t, kDocResultSize>>();
    } catch (const std::bad_alloc&) {
        // Lack of memory is turned into a plain failure, which makes OnNewDocument fail in turn.
        // Parts made before the failure stay.
        return false;
    }
    return m_image && m_controller;
}

bool CIhmProjetDoc::InitProgram()
{
    // A document without a graph passes. With one, the graph comes first and the mode records are
    // built once it has been set up.
    if (m_graph && !m_graph->Init(*this))
        return false;
    RebuildModeFonc();
    return true;
}

bool CIhmProjetDoc::OnNewDocument()
{
    // The order counts: the controller and buffers exist before the graph is initialised, and the
    // first failure skips the rest.
    return DocumentBase::OnNewDocument() && InitDefaults() && InitProgram();
}

void CIhmProjetDoc::OnCloseDocument()
{
    m_closing = true;
    IDocMainFrame* frame = GetDocServices().mainFrame;
    if (!frame)
        return;
    SendEditionMode();
    frame->SetCurrentDoc(nullptr);
    // An imported document leaves the run state and the bars of the main frame as they are.
    if (!m_import) {
        frame->SetTargetRunState(kDocTargetStopped);
        frame->ShowFunctionBars(false);
        frame->UpdateStandardBarMode(0);
    }
    // Counted before the base class closes the document, so a count of one still includes the
    // template of this document.
    if (frame->CountTemplatesWithDocuments() == 1)
        frame->BuildMenus(0, 0);
    // The last document to close takes its slots off the gauge; another one
    // shows its own when it is activated.
    if (IBaseAppState* state = GetBaseAppState(); state && state->IsGaugeOn() && frame->CountOpenDocuments() < 2)
        frame->SetJauge(1, 0, 0);
    DocumentBase::OnCloseDocument();
    ClearReservedMacroNumbers();
}

ProgramTable* CIhmProjetDoc::GetProgramTable() const
{
    return m_graph ? m_graph->GetProgramTable() : nullptr;
}

void CIhmProjetDoc::SetController(std::unique_ptr<CDevVexa> controller)
{
    m_controller = std::move(controller);
}

void CIhmProjetDoc::SetSimuState(int state)
{
    m_simuState = state;
    if (!m_monitor)
        return;
    // Stopped and paused both halt the monitor. In the other states it goes on, and is told that
    // the target is stopped unless the simulation is running.
    if (state == kDocSimuStopped || state == kDocSimuPaused) {
        m_monitor->SetHalted(true);
    } else {
        m_monitor->SetHalted(false);
        m_monitor->SetTargetStopped(state != kDocSimuRunning);
    }
}

bool CIhmProjetDoc::SetBusy(bool busy)
{
    // The previous value is returned so that a caller can put it back and nested busy sections do
    // not end the outer one.
    const bool previous = m_busy;
    m_busy = busy;
    return previous;
}

QString CIhmProjetDoc::GetAuthor() const
{
    const ProgramTable* table = GetProgramTable();
    return table ? FieldText(table->Header.NomProg, sizeof table->Header.NomProg) : LoadResString(kTextAuthor);
}

QString CIhmProjetDoc::GetProjectName() const
{
    const ProgramTable* table = GetProgramTable();
    return table ? FieldText(table->Header.NomProj, sizeof table->Header.NomProj) : LoadResString(kTextTitle);
}

QString CIhmProjetDoc::GetProjectVersion() const
{
    const ProgramTable* table = GetProgramTable();
    if (!table)
        return QStringLiteral("0.0");
    return QStringLiteral("%1.%2").arg(table->Header.VersProj).arg(table->Header.RelProj);
}

int CIhmProjetDoc::GetDateFormat() const
{
    const ProgramTable* table = GetProgramTable();
    return table ? table->Header.FmtDate : 0;
}

void CIhmProjetDoc::SetDateFormat(int format)
{
    // Formats 0 to 2 are known; 3 or -1 becomes 0 before it reaches the header and the clock
    // display.
    if (format < 0 || format > 2)
        format = 0;
    ProgramTable* table = GetProgramTable();
    if (!table)
        return;
    table->Header.FmtDate = static_cast<std::uint8_t>(format);
    if (m_views)
        m_views->SetClockDateFormat(format);
}

std::uint16_t CIhmProjetDoc::GetCycleFactor() const
{
    const ProgramTable* table = GetProgramTable();
    return table ? table->Header.Cycle : 0;
}

std::uint16_t CIhmProjetDoc::GetMacroPassword() const
{
    const ProgramTable* table = GetProgramTable();
    return table ? table->Header.PwdMacro : 0;
}

void CIhmProjetDoc::SetMacroPassword(std::uint16_t stored)
{
    if (ProgramTable* table = GetProgramTable())
        table->Header.PwdMacro = stored;
}

int CIhmProjetDoc::GetPerfCategory() const
{
    return m_controller ? m_controller->Record().Temps.CategPerfK7 : 1;
}

int CIhmProjetDoc::GetNbSlotsMetier() const
{
    return m_controller ? m_controller->GetNbSlotsMetier() : 0;
}

int CIhmProjetDoc::GetFreeSlotsMetier() const
{
    return m_controller ? m_controller->GetFreeSlotsMetier() : 0;
}

bool CIhmProjetDoc::ReserveSlotsMetier(int count)
{
    // Refused as a whole when the free slots do not suffice. With 120 slots and 20 free, a request
    // for 15 sets the used count to 100 + 15 = 115, and one for 25 changes nothing.
    if (!m_controller || count < 0 || GetFreeSlotsMetier() < count)
        return false;
    m_controller->SetUsedSlotsMetier(GetNbSlotsMetier() - GetFreeSlotsMetier() + count);
    return true;
}

void CIhmProjetDoc::ReleaseSlotsMetier(int count)
{
    if (!m_controller || count < 0)
        return;
    const int used = GetNbSlotsMetier() - GetFreeSlotsMetier();
    // Giving back more than is in use stops at 0: with 10 used, releasing 15 leaves 0.
    m_controller->SetUsedSlotsMetier(std::max(0, used - count));
}

// The gauge shows the slots while a program is open, and the zoom strip's
// buttons come with it.
void CIhmProjetDoc::ShowSlotsMetier()
{
    if (IDocMainFrame* frame = GetDocServices().mainFrame)
        frame->SetJauge(GetNbSlotsMetier(), GetNbSlotsMetier() - GetFreeSlotsMetier(), 1);
}

void CIhmProjetDoc::OnProgramChanged()
{
    // The change is noted even while the toolbar is frozen; just the gauge waits.
    m_changedSinceCompile = true;
    if (!m_toolbarFrozen)
        ShowSlotsMetier();
}

void CIhmProjetDoc::SendEditionMode()
{
    if (IDocMainFrame* frame = GetDocServices().mainFrame)
        frame->PostCommand(kDocCmdEditionMode);
}

void CIhmProjetDoc::EndFailedSession()
{
    // At once, before the box that tells the failure: the stop of the session
    // waits on the link that failed, and its wait, made under the box, stood
    // over it and held it off until the stop ended. The front panel's
    // document leaves by its own command, after the box.
    IDocMainFrame* frame = GetDocServices().mainFrame;
    if (!frame)
        return;
    if (m_frontPanel)
        frame->PostCommand(kDocCmdEditionMode);
    else
        frame->SendCommand(kDocCmdEditionMode);
}

void CIhmProjetDoc::SwitchToEdition()
{
    // At once: the session stops, and its parameter question is answered,
    // before the close command asks about saving and closes the program.
    if (m_import || m_frontPanel)
        return;
    if (IDocMainFrame* frame = GetDocServices().mainFrame)
        frame->SendCommand(kDocCmdEditionMode);
}

QString CIhmProjetDoc::FormatTitle() const
{
    const ProgramTable* table = GetProgramTable();
    if (!table)
        return LoadResString(kTextTitle);
    // The project name stands on the first line, with author and version on the second: project
    // Pump, author Lab and version 2.7 give "Pump", then "Lab - 2.7".
    return QStringLiteral("%1\n%2 - %3.%4")
        .arg(GetProjectName(), GetAuthor())
        .arg(table->Header.VersProj)
        .arg(table->Header.RelProj);
}

void CIhmProjetDoc::RedrawViews(bool invalidate, bool relayout)
{
    if (m_views)
        m_views->RedrawViews(invalidate, relayout);
}

CIhmProjetDoc::MetierVariables& CIhmProjetDoc::GetMetierVariables(std::uint32_t key, std::uint32_t count)
{
    // The count matters just when the entry is new or empty. An entry that already has values
    // keeps them and its size, whatever count is passed.
    auto [it, created] = m_metierVariables.try_emplace(key);
    if (created || it->second.values.empty())
        it->second.values.assign(count, 0);
    return it->second;
}

void CIhmProjetDoc::RemoveMetierVariables(std::uint32_t key, bool erase)
{
    auto it = m_metierVariables.find(key);
    if (it == m_metierVariables.end())
        return;
    if (erase)
        m_metierVariables.erase(it);
    else
        it->second = MetierVariables{};
}

std::uint32_t CIhmProjetDoc::GetMetierVariableFlag(std::uint32_t key) const
{
    auto it = m_metierVariables.find(key);
    return it == m_metierVariables.end() ? 0 : it->second.flag;
}

void CIhmProjetDoc::SetMetierVariableFlag(std::uint32_t key, std::uint32_t flag)
{
    // An unknown key is ignored and not created; reading its flag gives 0.
    auto it = m_metierVariables.find(key);
    if (it != m_metierVariables.end())
        it->second.flag = flag;
}

int CIhmProjetDoc::BeginUndoStep(std::uint32_t name)
{
    if (!m_undo)
        return -1;
    // Read before the step begins, because afterwards it could not be told whether an outer step
    // was already open. A nested step that fails stays silent, and so does a failure while the
    // document is busy.
    const bool wasOpen = m_undo->IsStepOpen();
    const int position = m_undo->BeginStep(name);
    if (position < 0 && !wasOpen && !m_busy)
        MessageBoxId(kTextUndoOff, kBaseMbOk | kBaseMbIconWarning);
    return position;
}

void CIhmProjetDoc::EndUndoStep(int position, bool cancel)
{
    // A step that was never opened has nothing to close; its opening already
    // told the user when that mattered.
    if (position < 0)
        return;
    if (m_undo && !m_undo->EndStep(position, cancel))
        MessageBoxId(kTextUndoOff, kBaseMbOk | kBaseMbIconWarning);
}

bool CIhmProjetDoc::IsUndoRestoring() const
{
    return m_undo && m_undo->IsRestoring();
}

void CIhmProjetDoc::PrepareRestore()
{
    // The views let go of their object parts first, before the graph is emptied under them.
    if (m_views)
        m_views->EmptyObjectParts();
    // The restore starts from a blank description, so nothing of the current controller is mixed
    // into the one read back.
    m_controller = std::make_unique<CDevVexa>();
    if (m_graph)
        m_graph->Empty();
}

int CIhmProjetDoc::CompareProgramTable(const ProgramTableHeader& read) const
{
    const ProgramTable* table = GetProgramTable();
    // Without a program table there is nothing to compare with, and the answer is that the
    // controller differs.
    return table ? CompareProgramConfig(read, table->Header) : kDocConfigOtherController;
}

void CIhmProjetDoc::SetProgramConfig(const ProgramTableHeader& read)
{
    ProgramTable* table = GetProgramTable();
    if (table && m_controller)
        ::SetProgramConfig(table->Header, read, *m_controller);
}

void CIhmProjetDoc::FillProgramTableFromController(bool setServerTimeout)
{
    ProgramTable* table = GetProgramTable();
    if (table && m_controller)
        ::FillProgramTableFromController(table->Header, *m_controller, setServerTimeout);
}

void CIhmProjetDoc::RescaleCycleFactor(std::uint32_t oldBaseCycle)
{
    ProgramTable* table = GetProgramTable();
    // The new base cycle is taken from the current controller. Call this after the controller has
    // changed, with the base cycle that applied before.
    if (table && m_controller)
        table->Header.Cycle = RescaleCycleMultiple(table->Header.Cycle, oldBaseCycle,
                                                   m_controller->Record().Temps.IncrementCycleBaseK7);
}

void CIhmProjetDoc::ApplyGprsDefaults()
{
    ProgramTable* table = GetProgramTable();
    if (!table || !m_controller || m_controller->GetCommVariant() != kCommRemoteService)
        return;
    // When no source of settings is installed, the built-in defaults are applied.
    const auto& settings = GetDocServices().gprsDefaults;
    ApplyGprsSettings(table->Header, settings ? settings() : DocGprsDefaults{});
}

void CIhmProjetDoc::CheckMacroPassword(std::uint16_t stored)
{
    if (IBaseAppState* state = GetBaseAppState(); state && state->IsReadingFromController())
        return;
    // Marked as asked even when the program has no password, but not while it is being read from a
    // controller.
    m_passwordAsked = true;
    if (!IsMacroPasswordSet(stored))
        return;
    const std::uint16_t password = ScrambleProgramPassword(stored);
    IDocDialogs* dialogs = GetDocServices().dialogs;
    // A retry shows the wrong entry of the try before, for the user to correct.
    std::optional<std::uint32_t> previous;
    for (int attempt = 1; attempt <= kPasswordTries; ++attempt) {
        // Without a dialog service the answer is empty, which counts as a cancel and locks the
        // macros.
        const std::optional<std::uint32_t> typed = dialogs ? dialogs->AskMacroPassword(previous) : std::nullopt;
        if (!typed) {
            m_macrosLocked = true;
            return;
        }
        // The entry is compared in full width. Were it first cut to 16 bits, 65541 would pass for
        // 5.
        if (*typed == password)
            return;
        previous = typed;
        // The first two wrong entries allow another try; the third brings the text about the lock,
        // and the loop ends.
        MessageBoxId(attempt < kPasswordTries ? kTextWrongPassword : kTextMacrosLocked, kBaseMbOk | kBaseMbIconWarning);
    }
    m_macrosLocked = true;
}
