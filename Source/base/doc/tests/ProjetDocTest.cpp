// The project document: defaults, accessors, the macro password prompt, undo
// steps, closing and destruction.
#include "DocTestSupport.h"

#include "doc/DocDevHost.h"

#include <QTemporaryDir>
#include <QFile>

#include <cstring>

namespace {

// Adds nothing to DocTest beyond a suite name of its own. The fakes used below (ui, frame,
// dialogs, services, state) stand in for the shell; a test that changes services hands it to
// SetDocServices again, and does so before NewDocument when the document needs it during
// construction.
class ProjetDocTest : public DocTest {};

TEST_F(ProjetDocTest, NewDocumentDefaults)
{
    auto doc = NewDocument();
    EXPECT_EQ(doc->GetMode(), kDocModeEdition);
    EXPECT_EQ(doc->GetSimuState(), kDocSimuNone);
    EXPECT_EQ(doc->GetLastRunState(), 22);
    EXPECT_EQ(doc->GetProgramType(), 2);
    EXPECT_EQ(doc->GetCompileOption(), 2u);
    // Bytes 2 to 5 are month and week pairs: DevicesReadTheActiveDocument reads them back through
    // the device host as summer month 3, week 5 and winter month 10, week 5.
    EXPECT_EQ(doc->GetSummerTime(), (std::array<std::uint8_t, 6>{0, 0, 3, 5, 10, 5}));
    EXPECT_EQ(doc->GetFileDateStatus(), kDocFileDateNone);
    EXPECT_EQ(doc->GetFileVersion(), 0);
    // The three pointers are asserted, not just expected, because the scans below would otherwise
    // read through null.
    ASSERT_NE(doc->GetController(), nullptr);
    ASSERT_NE(doc->GetImage(), nullptr);
    ASSERT_NE(doc->GetResult(), nullptr);
    EXPECT_TRUE(std::all_of(doc->GetImage(), doc->GetImage() + kDocImageSize, [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(doc->GetResult(), doc->GetResult() + kDocResultSize, [](auto b) { return b == 0; }));
    EXPECT_FALSE(doc->IsModified());

    // The label table starts blank and belongs to the document.
    std::vector<LABEL_RECORD> records(24);
    // The call passes a bare pointer and no length, so the vector must already be large enough for
    // the section.
    doc->GetLabelTable()->GetSection(kLabelDatalog, 0, records.data(), false);
    EXPECT_TRUE(AreLabelRecordsBlank(records.data(), 24));
}

TEST_F(ProjetDocTest, AccessorsWithoutTableOrController)
{
    // These two texts are the fallbacks for the project name and the author when there is no
    // program table. FormatTitle then gives the title alone, without the author and version line
    // it adds when a table exists.
    ui.texts[38091] = QStringLiteral("Titre");
    ui.texts[38092] = QStringLiteral("Auteur");
    auto doc = NewDocument(false);
    EXPECT_EQ(doc->GetProjectVersion(), QStringLiteral("0.0"));
    EXPECT_EQ(doc->GetAuthor(), QStringLiteral("Auteur"));
    EXPECT_EQ(doc->GetProjectName(), QStringLiteral("Titre"));
    EXPECT_EQ(doc->FormatTitle(), QStringLiteral("Titre"));
    EXPECT_EQ(doc->GetCycleFactor(), 0);
    EXPECT_EQ(doc->GetDateFormat(), 0);
    EXPECT_EQ(doc->CompareProgramTable(ProgramTableHeader{}), 2);
    // Dropping the controller as well shows that the accessors tolerate null: the category falls
    // back to 1, and with 0 slots even a request for one is refused.
    doc->SetController(nullptr);
    EXPECT_EQ(doc->GetPerfCategory(), 1);
    EXPECT_EQ(doc->GetNbSlotsMetier(), 0);
    EXPECT_FALSE(doc->ReserveSlotsMetier(1));
}

TEST_F(ProjetDocTest, AccessorsOverTheProgramTable)
{
    auto doc = NewDocument();
    ProgramTableHeader& h = doc->GetProgramTable()->Header;
    h.VersProj = 1;
    h.RelProj = 12;
    // Copies six single-byte characters without a terminator, so the name ends at the zero bytes
    // already in the field. 0xE9 has to come back as é, which means the field is decoded as Latin
    // text and not as UTF-8.
    std::memcpy(h.NomProj, "Pompe\xE9", 6);
    std::memset(h.NomProg, 'A', sizeof h.NomProg);  // full field, no NUL
    EXPECT_EQ(doc->GetProjectVersion(), QStringLiteral("1.12"));
    EXPECT_EQ(doc->GetProjectName(), QStringLiteral("Pompeé"));
    // The author is read from NomProg. With no NUL in the field, reading has to stop at its 32
    // bytes or it would run into the next member.
    EXPECT_EQ(doc->GetAuthor(), QString(32, u'A'));
    EXPECT_EQ(doc->FormatTitle(), QStringLiteral("Pompeé\n") + QString(32, u'A') + QStringLiteral(" - 1.12"));

    doc->SetDateFormat(2);
    EXPECT_EQ(doc->GetDateFormat(), 2);
    // A format out of range is not ignored: the stored 2 is replaced by 0.
    doc->SetDateFormat(5);
    EXPECT_EQ(h.FmtDate, 0);

    doc->GetController()->Record().Temps.IncrementCycleBaseK7 = 20;
    h.Cycle = 3;
    // The argument acts as the former base cycle: 3 steps of 10 make 30, which is 1.5 steps of the
    // controller's new base of 20, and the factor becomes 2.
    doc->RescaleCycleFactor(10);
    EXPECT_EQ(doc->GetCycleFactor(), 2);
}

TEST_F(ProjetDocTest, GprsDefaultsOnlyForTheRemoteServiceVariant)
{
    services.gprsDefaults = [] { return DocGprsDefaults{"0000", "apn.example", "me", "secret"}; };
    SetDocServices(services);
    auto doc = NewDocument();
    // Points into the document's own table, so the checks below see each later write without
    // fetching it again.
    const std::uint8_t* board = doc->GetProgramTable()->Header.ParamCarteFille;
    doc->GetController()->SetCommVariant(3);
    doc->ApplyGprsDefaults();
    EXPECT_EQ(board[0], 0);
    doc->GetController()->SetCommVariant(6);
    doc->ApplyGprsDefaults();
    // Twelve bytes cover the 11 characters and their NUL. The board's layout does not follow the
    // order of DocGprsDefaults: the second member lands at offset 0, the first at 25 and the
    // fourth at 45.
    EXPECT_EQ(std::memcmp(board, "apn.example", 12), 0);
    EXPECT_EQ(std::memcmp(board + 25, "0000", 4), 0);
    EXPECT_EQ(std::memcmp(board + 45, "secret", 7), 0);

    // Nothing configured: the fields are emptied, no built-in value appears.
    services.gprsDefaults = nullptr;
    SetDocServices(services);
    doc->ApplyGprsDefaults();
    // The texts of the previous call were still in place, so zeros here prove that the fields were
    // cleared and not merely skipped.
    EXPECT_TRUE(std::all_of(board, board + 61, [](std::uint8_t b) { return b == 0; }));
}

TEST_F(ProjetDocTest, PluginSlots)
{
    auto doc = NewDocument();
    doc->GetController()->Record().Memoire.NbSlots = 4;
    ASSERT_TRUE(doc->ReserveSlotsMetier(2));
    EXPECT_EQ(doc->GetFreeSlotsMetier(), 2);
    // A reservation is all or nothing: 3 are asked for with 2 free, the call fails and the 2 stay
    // free. Releasing one of the 2 reserved then leaves 3.
    EXPECT_FALSE(doc->ReserveSlotsMetier(3));
    EXPECT_EQ(doc->GetFreeSlotsMetier(), 2);
    doc->ReleaseSlotsMetier(1);
    EXPECT_EQ(doc->GetFreeSlotsMetier(), 3);
    // Forgets what the reservations may have sent, so that the list holds just the messages of
    // OnProgramChanged.
    frame.calls.clear();
    doc->OnProgramChanged();
    EXPECT_TRUE(doc->IsChangedSinceCompile());
    EXPECT_EQ(frame.calls, QStringList{"gauge 4 1 1"});
    // A frozen toolbar holds back the gauge message. SetBatchUpdating raises the same flag, so a
    // batch of block changes does not refresh the gauge at each step.
    doc->SetToolbarFrozen(true);
    frame.calls.clear();
    doc->OnProgramChanged();
    EXPECT_TRUE(frame.calls.isEmpty());
}

TEST_F(ProjetDocTest, MacroPasswordPrompt)
{
    const std::uint32_t password = 1234;
    // The document is handed the scrambled 16-bit form, while the dialog returns the plain number.
    // Passing the plain password to CheckMacroPassword would make the right answer fail.
    const std::uint16_t stored = ScrambleProgramPassword(password);
    struct Case {
        const char* name;
        // One entry for each question in turn; an empty optional stands for cancelling the dialog.
        std::vector<std::optional<std::uint32_t>> typed;
        bool locked;
        // Box numbers in order: 37664 after the first and second wrong entries, 37665 after the
        // third, which locks the macros. Cancelling locks them without a further box.
        std::vector<int> shown;
        // What each question was given to show again.
        std::vector<std::optional<std::uint32_t>> previous;
    };
    const std::optional<std::uint32_t> none;
    const Case cases[] = {
        {"right at once", {password}, false, {}, {none}},
        {"right on the third try", {1, 2, password}, false, {37664, 37664}, {none, 1u, 2u}},
        {"three wrong", {1, 2, 3}, true, {37664, 37664, 37665}, {none, 1u, 2u}},
        {"cancel", {1, std::nullopt}, true, {37664}, {none, 1u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        dialogs.passwords.assign(c.typed.begin(), c.typed.end());
        dialogs.previousEntries.clear();
        // The asked and locked states are kept in the document, so a fresh one is needed for each
        // case.
        auto doc = NewDocument();
        doc->CheckMacroPassword(stored);
        EXPECT_EQ(doc->AreMacrosLocked(), c.locked);
        EXPECT_TRUE(doc->IsPasswordAsked());
        EXPECT_EQ(ui.Numbers(), c.shown);
        // An empty queue shows that the document asked as many times as the case provides answers,
        // for example three questions and no fewer for three wrong entries.
        EXPECT_TRUE(dialogs.passwords.empty());
        EXPECT_EQ(dialogs.previousEntries, c.previous);
    }

    // No password: nothing asked.
    dialogs.passwordPrompts = 0;
    auto doc = NewDocument();
    doc->CheckMacroPassword(kDocNoMacroPassword);
    EXPECT_EQ(dialogs.passwordPrompts, 0);
    EXPECT_TRUE(doc->IsPasswordAsked());

    // While a program read from the controller opens: no prompt, not marked asked.
    state.reading = true;
    // The reading flag is raised before the check, and the prompt count is still 0 from above, so
    // a prompt here would show.
    auto read = NewDocument();
    read->CheckMacroPassword(stored);
    EXPECT_EQ(dialogs.passwordPrompts, 0);
    EXPECT_FALSE(read->IsPasswordAsked());
    EXPECT_FALSE(read->AreMacrosLocked());
}

TEST_F(ProjetDocTest, UndoStepGuard)
{
    auto doc = NewDocument();
    auto* undo = new FakeUndo;
    // Built directly so that the test can supply its own undo object. The document owns it; the
    // raw pointer is valid only as long as this document lives.
    doc = std::make_unique<CIhmProjetDoc>(std::make_unique<FakeGraph>(), std::unique_ptr<IDocUndo>(undo));
    undo->canOpen = false;

    // A refused opening gives a negative position and one box, 37129. Callers must test the sign
    // before passing the position to EndUndoStep.
    EXPECT_LT(doc->BeginUndoStep(39021), 0);
    EXPECT_EQ(ui.Numbers(), std::vector<int>{37129});

    ui.boxes.clear();
    // canOpen is still false, so an attempt to open would bring up box 37129. The empty list
    // therefore proves that an open step, and then a busy document, make the call return before it
    // tries.
    undo->open = true;  // a step already open
    doc->BeginUndoStep(39021);
    undo->open = false;
    doc->SetBusy(true);
    doc->BeginUndoStep(39021);
    EXPECT_TRUE(ui.boxes.empty());

    doc->SetBusy(false);
    undo->canOpen = true;
    const int position = doc->BeginUndoStep(39021);
    EXPECT_GE(position, 0);
    // The opening has succeeded and the box list was empty, so the 37129 expected below can come
    // only from the failed close.
    undo->canClose = false;
    doc->EndUndoStep(position, false);
    EXPECT_EQ(ui.Numbers(), std::vector<int>{37129});
}

TEST_F(ProjetDocTest, PrepareRestoreEmptiesGraphAndTakesADefaultController)
{
    auto doc = NewDocument();
    CDevVexa* before = doc->GetController();
    // Marks the old controller so that its replacement is recognised by content: a new object
    // could reuse the same address. The old pointer must not be used after PrepareRestore.
    before->Record().Compat = 77;
    doc->PrepareRestore();
    EXPECT_EQ(Graph(*doc)->emptied, 1);
    ASSERT_NE(doc->GetController(), nullptr);
    EXPECT_EQ(doc->GetController()->Record().Compat, 0u);
}

TEST_F(ProjetDocTest, MetierVariables)
{
    auto doc = NewDocument();
    // The first request for a key creates its record with that many zeros. A later request for the
    // same key with a larger count keeps the values, as the 9 written below shows.
    auto& record = doc->GetMetierVariables(7, 3);
    EXPECT_EQ(record.values, (std::vector<std::uint32_t>{0, 0, 0}));
    record.values[1] = 9;
    EXPECT_EQ(doc->GetMetierVariables(7, 5).values[1], 9u);
    EXPECT_EQ(doc->GetMetierVariableFlag(8), 0u);
    doc->SetMetierVariableFlag(7, 1);
    EXPECT_EQ(doc->GetMetierVariableFlag(7), 1u);
    doc->RemoveMetierVariables(7, true);
    // A removed key reads as flag 0, the same answer as for key 8, which was never stored.
    EXPECT_EQ(doc->GetMetierVariableFlag(7), 0u);
}

TEST_F(ProjetDocTest, SimulationStatesDriveTheMonitor)
{
    struct Monitor : IDocMonitorThread {
        bool halted = false, stopped = false;
        bool IsRunning() const override { return false; }
        void StopAndWait() override {}
        void SetHalted(bool h) override { halted = h; }
        void SetTargetStopped(bool s) override { stopped = s; }
    };
    Monitor* monitor = nullptr;
    // The document calls this while it is being built and owns the result, so the services must be
    // installed before NewDocument. The captured pointer only lets the test look at the monitor.
    services.makeMonitor = [&] {
        auto m = std::make_unique<Monitor>();
        monitor = m.get();
        return m;
    };
    SetDocServices(services);
    auto doc = NewDocument();
    ASSERT_NE(monitor, nullptr);
    struct Case {
        int state;
        bool halted, stopped;
    };
    // The order matters because the fake keeps its flags between cases. State 1 after 2, and state
    // 0 after 3, must lower the halted flag again, which fails if the document only ever raises
    // it.
    for (const Case& c : {Case{4, false, false}, Case{2, true, false}, Case{1, false, true}, Case{3, true, true},
                          Case{0, false, true}}) {
        SCOPED_TRACE(c.state);
        doc->SetSimuState(c.state);
        EXPECT_EQ(doc->GetSimuState(), c.state);
        EXPECT_EQ(monitor->halted, c.halted);
        EXPECT_EQ(monitor->stopped, c.stopped);
    }
}

// The monitor reads the controller description and the image: destroying the
// document stops it before either is freed.
TEST_F(ProjetDocTest, DestructionStopsTheMonitorBeforeFreeingWhatItUses)
{
    struct Monitor : IDocMonitorThread {
        explicit Monitor(std::vector<QString>& log) : log(log) {}
        ~Monitor() override { log.push_back(QStringLiteral("monitor destroyed")); }
        // Reports running until StopAndWait is called, so the document has a live monitor to stop
        // when it is destroyed.
        bool IsRunning() const override { return running; }
        void StopAndWait() override
        {
            // Still able to read what it uses.
            log.push_back(doc && doc->GetController() && doc->GetImage() ? QStringLiteral("stopped with data")
                                                                         : QStringLiteral("stopped without data"));
            running = false;
        }
        void SetHalted(bool) override {}
        void SetTargetStopped(bool) override {}
        std::vector<QString>& log;
        CIhmProjetDoc* doc = nullptr;
        bool running = true;
    };
    struct Sessions : IDocSessionManager {
        explicit Sessions(std::vector<QString>& log) : log(log) {}
        void CloseDocSession(CIhmProjetDoc*) override { log.push_back(QStringLiteral("session closed")); }
        std::vector<QString>& log;
    };
    // Declared before the document and outside its block, because the monitor still writes to it
    // from its destructor.
    std::vector<QString> log;
    Sessions sessions(log);
    Monitor* monitor = nullptr;
    services.sessions = &sessions;
    services.makeMonitor = [&] {
        auto m = std::make_unique<Monitor>(log);
        monitor = m.get();
        return m;
    };
    SetDocServices(services);
    // Compared as a difference, since other holders may already have locks when the test starts.
    const int locks = k52::platform::AppLockCount();
    {
        auto doc = NewDocument();
        // Has to be set once the document exists; left null, the monitor would log "stopped
        // without data" whatever the order of destruction.
        monitor->doc = doc.get();
        EXPECT_EQ(k52::platform::AppLockCount(), locks + 1);
    }
    EXPECT_EQ(k52::platform::AppLockCount(), locks);
    // The monitor is stopped first, while controller and image exist, then the session is closed,
    // and the monitor object itself goes last.
    EXPECT_EQ(log, (std::vector<QString>{"stopped with data", "session closed", "monitor destroyed"}));
}

// The close command's switch to edition runs at once: left for later, it
// ran inside the save question and after the close the program was gone.
// An import or a front panel has no session to leave.
TEST_F(ProjetDocTest, TheCloseCommandLeavesTheSessionAtOnce)
{
    auto doc = NewDocument();
    doc->SwitchToEdition();
    // "send" is the immediate call; closing a document uses "post" for the same command, which is
    // carried out later.
    EXPECT_EQ(frame.calls, QStringList{"send 32811"});
    frame.calls.clear();
    doc->SetImportDocument(true);
    doc->SwitchToEdition();
    EXPECT_TRUE(frame.calls.isEmpty());
}

TEST_F(ProjetDocTest, ClosingTellsTheMainFrame)
{
    auto doc = NewDocument();
    frame.current = doc.get();
    // Closing informs the frame but does not delete the document here; the test's pointer still
    // owns it, so IsClosing can be read afterwards.
    doc->OnCloseDocument();
    EXPECT_TRUE(doc->IsClosing());
    EXPECT_EQ(frame.current, nullptr);
    EXPECT_EQ(frame.calls, (QStringList{"post 32811", "current none", "run 22", "bars 0", "barmode 0", "menus 0 0"}));

    frame.calls.clear();
    // Documents remain open in the templates and the closing one is an import, so the frame's run
    // state, bars and menus are left alone.
    frame.templatesWithDocuments = 2;
    auto import = NewDocument();
    import->SetImportDocument(true);
    import->OnCloseDocument();
    EXPECT_EQ(frame.calls, (QStringList{"post 32811", "current none"}));

    // Without a main frame only the flag is set.
    SetDocServices({});
    auto alone = NewDocument();
    alone->OnCloseDocument();
    EXPECT_TRUE(alone->IsClosing());
}

TEST_F(ProjetDocTest, LabelFileFollowsTheDocumentPath)
{
    QTemporaryDir dir;
    // The folder ends with a separator because file names are appended to it directly. The test
    // does not create it, so saving the labels has to.
    state.userFolder = dir.path() + QStringLiteral("/K7User/");
    // Both documents are open before either gets a path, so a label path shared by the process
    // would send one table into the other's file.
    auto first = NewDocument();
    auto second = NewDocument();
    first->SetPathName(dir.path() + QStringLiteral("/Pump.pk7"));
    second->SetPathName(dir.path() + QStringLiteral("/Tank.pk7"));
    std::vector<LABEL_RECORD> records(24);
    for (auto& r : records)
        TextToLabelRecord({QStringLiteral("x"), 0, QString(), 0}, r);
    first->GetLabelTable()->SetSection(kLabelDatalog, 0, records.data(), true);
    // Pump.pk7 gives vexa_Pump_label.xml and Tank.pk7 gives vexa_Tank_label.xml: the file's base
    // name goes in the middle, and a different section still goes to its own document's file.
    second->GetLabelTable()->SetSection(kLabelXWin, 2, records.data(), true);
    EXPECT_TRUE(QFile::exists(state.userFolder + QStringLiteral("vexa_Pump_label.xml")));
    EXPECT_TRUE(QFile::exists(state.userFolder + QStringLiteral("vexa_Tank_label.xml")));
    EXPECT_FALSE(QFile::exists(state.userFolder + QStringLiteral("vexa_Default_label.xml")));
}

}  // namespace

namespace {

TEST_F(ProjetDocTest, DevicesReadTheActiveDocument)
{
    // Created before the document on purpose: the host holds no document but looks up the frame's
    // current one at each call, answering null and false while there is none.
    CDocDevHost host;
    DevProgramSettings settings;
    EXPECT_EQ(host.GetActiveController(), nullptr);
    EXPECT_FALSE(host.GetProgramSettings(settings));
    auto doc = NewDocument();
    frame.current = doc.get();
    ProgramTableHeader& h = doc->GetProgramTable()->Header;
    h.Cycle = 4;
    h.Filter = 2;
    h.FmtDate = 1;
    h.LockIHM = 1;
    EXPECT_EQ(host.GetActiveController(), doc->GetController());
    ASSERT_TRUE(host.GetProgramSettings(settings));
    EXPECT_EQ(settings.cycleMultiple, 4);
    EXPECT_EQ(settings.inputFilter, 2);
    EXPECT_EQ(settings.dateFormat, 1);
    EXPECT_EQ(settings.frontPanelRestriction, 1);
    EXPECT_FALSE(settings.summerTimeChange);
    EXPECT_EQ(settings.summerMonth, 3);
    EXPECT_EQ(settings.summerWeek, 5);
    EXPECT_EQ(settings.winterMonth, 10);
    EXPECT_EQ(settings.winterWeek, 5);
}

// What the blocks ask of their document comes from its own state, through
// the interface they know it by.
TEST_F(ProjetDocTest, AnswersTheProgramModel)
{
    auto owned = NewDocument();
    CIhmProjetDoc& doc = *owned;
    IFctDocument& asBlocks = doc;
    IBaseDocument& asLoader = doc;
    ASSERT_NE(asBlocks.GetModeFonc(), nullptr);
    EXPECT_EQ(asBlocks.GetLabelTable(), doc.GetLabelTable());
    EXPECT_EQ(asBlocks.GetControllerDescription(), doc.GetController());
    EXPECT_EQ(asBlocks.GetControllerRecord(), &doc.GetController()->Record());
    // Scrambling is its own inverse, so the same call also recovers the plain password.
    EXPECT_EQ(asBlocks.ScrambleProgramPassword(asBlocks.ScrambleProgramPassword(1234)), 1234);
    // Password 0 scrambles to the value that means no password, so the two cannot be told apart
    // and CheckMacroPassword asks nothing.
    EXPECT_EQ(asBlocks.ScrambleProgramPassword(0), kDocNoMacroPassword);

    // The program's cycle: the controller's base cycle times the factor.
    doc.GetController()->Record().Temps.IncrementCycleBaseK7 = 10;
    doc.GetProgramTable()->Header.Cycle = 3;
    EXPECT_EQ(asBlocks.GetProgramCycleMs(), 30u);
    doc.GetController()->Record().HardwareCode = 0x42;
    EXPECT_EQ(asBlocks.GetDeviceDescriptionByte(), 0x42);
    // Neither flag, then one at a time, so that an answer taken from the wrong field would fail.
    for (const auto& [clock, keyboard] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
        doc.GetController()->hardClock = clock;
        doc.GetController()->keyboardDisplay = keyboard;
        EXPECT_EQ(asBlocks.HasControllerCapability(QStringLiteral("HARD_CLOCK")), clock == 1);
        EXPECT_EQ(asBlocks.HasControllerCapability(QStringLiteral("KEYBOARD_DISPLAY")), keyboard == 1);
        EXPECT_FALSE(asBlocks.HasControllerCapability(QStringLiteral("ANYTHING")));
    }

    // Flags and counters.
    EXPECT_EQ(asBlocks.IncrementPluginInstanceCounter(), 1u);
    EXPECT_EQ(asBlocks.IncrementPluginInstanceCounter(), 2u);
    // The block interface and the document share one counter, which holds the last number given
    // out.
    EXPECT_EQ(doc.GetNextMetierKey(), 2u);
    asBlocks.SetBatchUpdating(true);
    EXPECT_TRUE(doc.IsToolbarFrozen());
    asBlocks.SetBatchUpdating(false);
    EXPECT_FALSE(doc.IsToolbarFrozen());
    asBlocks.SetCompiledImageStale();
    EXPECT_TRUE(doc.IsChangedSinceCompile());
    asBlocks.SetParamsSent(true);
    EXPECT_TRUE(doc.AreParamsSent());
    EXPECT_FALSE(asBlocks.IsBuildingMacro());
    doc.SetBuildingMacro(true);
    EXPECT_TRUE(asBlocks.IsBuildingMacro());
    // Lowered first because the calls above may already have marked the document as modified.
    doc.SetModifiedFlag(false);
    asBlocks.SetModifiedFlag();
    EXPECT_TRUE(doc.IsModified());
    doc.SetDateFormat(2);
    EXPECT_EQ(asBlocks.GetDateFormat(), 2);

    // The program model's own compiles read the same project.
    IFctCompileHost& compileHost = doc.GetCompileHost();
    doc.SetCompileOption(1);
    EXPECT_EQ(compileHost.GetCompileOption(), 1);
    EXPECT_EQ(compileHost.GetControllerDescription(), &doc.GetController()->Record());
    EXPECT_EQ(compileHost.GetExtension(2), nullptr);

    // Without a controller every answer is the empty one.
    doc.SetController(nullptr);
    EXPECT_EQ(compileHost.GetControllerDescription(), nullptr);
    EXPECT_EQ(compileHost.GetDevice(0), nullptr);
    EXPECT_EQ(asBlocks.GetProgramCycleMs(), 0u);
    EXPECT_EQ(asBlocks.GetControllerRecord(), nullptr);
    EXPECT_EQ(asBlocks.GetDeviceDescriptionByte(), 0);
    EXPECT_FALSE(asBlocks.HasControllerCapability(QStringLiteral("HARD_CLOCK")));
    EXPECT_FALSE(asBlocks.FindMetierType(0, 0));
    // The fake graph offers nothing to the object loader.
    EXPECT_EQ(asLoader.GetGraphe(), nullptr);
    EXPECT_EQ(asLoader.AllocateMacroKey({}), kBaseNoMacroKey);
}

}  // namespace
