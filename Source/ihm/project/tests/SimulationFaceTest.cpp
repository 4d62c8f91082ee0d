// The working modes, the target's start and stop and the front face on the
// libraries of the program folder: a new project enters simulation through
// the loader and the simulator build, the face shows the simulated panel's
// screen, a key pressed on the face reaches the panel, and pause and power
// cut stop and start the simulated controller.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include <QDialog>
#include <QMdiArea>
#include <QSlider>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "CatalogueWorkshop.h"
#include "MenuChoice.h"
#include "SimulatorThreadWorkshop.h"
#include "platform/ui/ModalRun.h"
#include "SimTestSupport.h"

#include "MonitoringRecords.h"
#include "SimuInterface.h"
#include "WaitDialogRuns.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "connexion/ConnexionLoaderDC46.h"
#include "connexion/IhmMonitorThread.h"
#include "dll/DllDC43.h"
#include "dll/DllGestDll.h"
#include "fct/blocks/FctFbdInAna.h"
#include "dll/DllK52DC46.h"
#include "display/DisplayCodes.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/ControlBar.h"
#include "project/ProjectDocTemplate.h"
#include "project/ControllerCommands.h"
#include "project/RemoteFrontPanel.h"
#include "project/SimulationWindows.h"
#include "project/TargetRunControl.h"
#include "project/WorkingMode.h"
#include "project/WorkshopBars.h"
#include "controls/IhmSpinButton.h"
#include "sim/IhmFaceAvantView.h"
#include "sim/IhmK5BarSimu.h"
#include "sim/IhmWndMagneto.h"
#include "sim/IhmSimuAiWnd.h"
#include "sim/SharedWindowHost.h"
#include "toolbars/IhmK5BarCartouche.h"
#include "views/IhmEditFrame.h"

namespace {

constexpr std::uint32_t kSimulator = 3;

// The monitor thread of a simulation, on the test's own thread: queued keys
// go to the simulator's panel at once, each refresh steps the simulator and
// reads its screen through the monitoring module.
class SimulatorMonitor : public SessionMonitorStub {
public:
    bool IsRunning() const override { return running; }
    void StopAndWait() override { running = false; }
    DocMonitorStatus GetStatus() override
    {
        DocMonitorStatus status;
        status.running = running;
        status.linkUp = running;
        status.dataValid = running;
        status.firstData = running;
        status.loaderStatusPresent = running;
        status.lastDataSeen = running;
        status.targetState = ReadState();
        return status;
    }
    bool Start(int, int, const CDevVexa* device, bool) override
    {
        controller = device;
        running = true;
        return true;
    }
    void ReadRunState() override { runStateReads++; }
    DocClockRecord GetClockToWrite() override { return {0, 0, 12, 1, 10, 3, 25}; }
    std::vector<std::uint8_t> GetStatusBlock() override
    {
        Step(4);
        std::vector<std::uint8_t> screen(kScreenRecordSize, 0);
        std::int32_t result = 0;
        Dc43ScreenArgs args;
        args.destination = kSimulator;
        args.screen = screen.data();
        args.result = &result;
        args.controller = controller ? &controller->Record() : nullptr;
        if (!GetGestDll()->GetDllMonitoring()->ReadEcran(args))
            return {};
        return screen;
    }
    void QueueButton(const std::uint8_t* record) override
    {
        keys.push_back(record[0]);
        std::int32_t result = 0;
        keyFailed = GetGestDll()->GetDllChargeur()->ForceBouton(kSimulator, record, &result) == 0;
        Step(2);
    }

    void Step(int cycles)
    {
        for (int i = 0; i < cycles; ++i) {
            std::uint8_t image[CDllDC43::kImageSize] = {};
            std::int32_t result = 0;
            GetGestDll()->GetDllChargeur()->RunSimu(kSimulator, image, &result);
        }
    }
    static int ReadState()
    {
        if (!GetGestDll() || !GetGestDll()->GetDllChargeur())
            return kDocTargetStopped;
        std::uint8_t record[32] = {};
        std::int32_t state = 0;
        GetGestDll()->GetDllChargeur()->ReadEtat(kSimulator, record, sizeof record, &state);
        return state;
    }

    const CDevVexa* controller = nullptr;
    bool running = false;
    int runStateReads = 0;
};

// What the simulated panel shows now, as the face draws it.
QString PanelText()
{
    QString text;
    for (int cell = 0; cell < 72; ++cell) {
        if (cell > 0 && cell % 18 == 0)
            text += QStringLiteral(" \n");
        const char16_t c = display::DisplayCodeToChar(std::uint16_t(IS144_Bank[cell] << 8 | IS144_Ecran[cell]), false);
        text += QChar(c == display::kNoDisplayChar ? u' ' : c);
    }
    return text;
}

struct SimulationWorkshop : CatalogueWorkshop {
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(LibrariesLoaded());
        ASSERT_TRUE(workshop->Create());
        ASSERT_NO_FATAL_FAILURE(BeforeNewProject());
        maker = std::make_unique<MonitorMaker<SimulatorMonitor>>();
        Run(CAppFileCommands::kCmdFileNew);
        monitor = maker->monitor;
        project = Only();
        ASSERT_TRUE(project);
        ASSERT_TRUE(monitor);
        face = GetFrontFaceView();
        ASSERT_TRUE(face);
        control = workshop->RunControl();
        ASSERT_TRUE(control);
        // The start's settling pause passes at once.
        control->SetPause([](std::chrono::milliseconds) {});
    }
    void TearDown() override
    {
        // The simulation's own states, which a case may have replaced.
        SetSimulationBarStates([this](unsigned command, k52::ui::CommandState& state) {
            control->UpdateSimulationCommand(command, state);
        });
        if (project && project->GetMode() != kDocModeEdition)
            Run(kCmdModeEdition);
    }
    // The window as the program has it before its first project, for a case
    // that needs it.
    virtual void BeforeNewProject() {}
    bool Visible(BarKind kind) { return Frame().Bar(kind) && Frame().Bar(kind)->isVisibleTo(&Frame()); }
    CIhmK5BarSimu* SimulationBar() { return qobject_cast<CIhmK5BarSimu*>(Frame().Bar(BarKind::Simulation)->widget()); }
    // The simulation bar's idle pass, which a case runs itself.
    QTimer* SimulationBarIdleTimer()
    {
        return Frame().Bar(BarKind::Simulation)
            ->findChild<QTimer*>(QLatin1String(k52::ui::CommandRouter::kIdleTimerName), Qt::FindDirectChildrenOnly);
    }
    // Entering simulation compiles and shows the results: closed with OK.
    k52::ui::ModalHookScope compileResults{AcceptingAllButWaits()};

    std::unique_ptr<MonitorMaker<SimulatorMonitor>> maker;
    CIhmFrameProjetDoc* project = nullptr;
    SimulatorMonitor* monitor = nullptr;
    CIhmFaceAvantView* face = nullptr;
    CTargetRunControl* control = nullptr;
};

TEST_F(SimulationWorkshop, TheFaceShowsThePanelAndItsKeysReachIt)
{
    ASSERT_TRUE(Run(kCmdModeSimulation));
    ASSERT_EQ(project->GetMode(), kDocModeSimulation) << (host.shown().empty() ? std::string()
                                                          : host.shown().front().text.toStdString());
    EXPECT_EQ(SimulatorMonitor::ReadState(), kDocTargetRunning);
    EXPECT_TRUE(Visible(BarKind::FrontFace));
    EXPECT_TRUE(face->IsRefreshing()) << "the refresh timer runs while the bar shows";
    // From simulation only edition is open.
    EXPECT_TRUE(State(kCmdModeSimulation).checked);
    EXPECT_TRUE(State(kCmdModeEdition).enabled);
    EXPECT_FALSE(State(kCmdModeDebugging).enabled);
    // Choosing the current mode again keeps it.
    ASSERT_TRUE(Run(kCmdModeSimulation));
    EXPECT_EQ(project->GetMode(), kDocModeSimulation);
    EXPECT_TRUE(monitor->running);

    face->OnRefreshTick();
    const QString first = face->DisplayText();
    EXPECT_EQ(first.toStdString(), PanelText().toStdString());
    EXPECT_FALSE(first.trimmed().isEmpty()) << "the panel shows something";

    // OK on the face: the panel goes to its next screen, and the face follows.
    const QPoint ok = CIhmFaceAvantView::KeyRect(CIhmFaceAvantView::kKeyOk).center();
    QTest::mousePress(face, Qt::LeftButton, {}, ok);
    QTest::mouseRelease(face, Qt::LeftButton, {}, ok);
    EXPECT_EQ(monitor->keys, (std::vector<std::uint8_t>{0x01, 0x00}));
    face->OnRefreshTick();
    EXPECT_EQ(face->DisplayText().toStdString(), PanelText().toStdString());
    EXPECT_NE(face->DisplayText(), first) << "the next screen";

    // A key typed in another window of the frame reaches the face once.
    monitor->keys.clear();
    QTest::keyPress(Frame().MdiArea(), Qt::Key_Escape);
    QTest::keyRelease(Frame().MdiArea(), Qt::Key_Escape);
    EXPECT_EQ(monitor->keys, (std::vector<std::uint8_t>{0x02, 0x00}));

    // Back to edition: the bars go, the face is cleared, the simulator stops.
    ASSERT_TRUE(Run(kCmdModeEdition));
    EXPECT_EQ(project->GetMode(), kDocModeEdition);
    EXPECT_FALSE(Visible(BarKind::FrontFace));
    EXPECT_FALSE(Visible(BarKind::Simulation));
    EXPECT_FALSE(face->IsRefreshing());
    EXPECT_TRUE(face->DisplayText().isEmpty());
    EXPECT_FALSE(monitor->running) << "the session with the simulator ended";
}

// The workshop's one clock shows in the bar 59451 of the project's edit
// frame, and outlives it.
using ClockWorkshop = CatalogueWorkshop;

TEST_F(ClockWorkshop, TheWorkshopStartsWithoutItsClockAndTheFirstEditFrameMakesIt)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    ASSERT_TRUE(workshop->Create());
    EXPECT_EQ(FindWorkshopClock(), nullptr);
    Run(CAppFileCommands::kCmdFileNew);
    CIhmWndMagneto* clock = FindWorkshopClock();
    ASSERT_TRUE(clock);
    EXPECT_EQ(GetWorkshopClock(), clock) << "made once";
}

TEST_F(SimulationWorkshop, TheEditFrameShowsTheWorkshopsClockInItsBar)
{
    auto* edit = qobject_cast<CIhmEditFrame*>(project->FindFrame(kViewEdit));
    ASSERT_TRUE(edit);
    auto* place = qobject_cast<CSharedWindowHost*>(edit->GetWndMagneto());
    ASSERT_TRUE(place);
    EXPECT_EQ(place->property("k52ChildId").toInt(), 438);
    QPointer<CIhmWndMagneto> clock = GetWorkshopClock();
    ASSERT_TRUE(clock);
    EXPECT_EQ(place->Guest(), clock.data());
    EXPECT_TRUE(place->HoldsGuest());

    QPointer<CIhmEditFrame> frame = edit;
    host.Answer(k52::platform::kAnswerNo);  // not saved
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileClose));
    project = nullptr;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Documents().empty());
    EXPECT_FALSE(frame) << "closed";
    ASSERT_TRUE(clock) << "the clock is the workshop's";
    EXPECT_EQ(clock->parentWidget(), nullptr);
}

// The simulation bar's settings reach the run before it starts; closing the
// bar during the simulation means it is not wanted any more.
TEST_F(SimulationWorkshop, TheSimulationBarsSettingsAndItsClosing)
{
    auto* bar = qobject_cast<CIhmK5BarSimu*>(Frame().Bar(BarKind::Simulation)->widget());
    ASSERT_TRUE(bar);
    bar->Spin(CIhmK5BarSimu::kPeriodSpin)->SetPos(300);
    Frame().SetSimuBarWanted(true);
    ASSERT_TRUE(Run(kCmdModeSimulation));
    EXPECT_EQ(monitor->refreshPeriod, 3) << "tenths of a second";
    EXPECT_TRUE(Visible(BarKind::Simulation));
    EXPECT_EQ(bar->height(), 102);
    project->OnViewTimer();
    EXPECT_TRUE(State(kCmdSimuPause).enabled) << "the simulated controller runs";

    // The analogue inputs of a program that has none: the message.
    ASSERT_TRUE(Run(kCmdSimuAnalogInputs));
    CIhmSimuAiWnd* sliders = GetAnalogInputs(*project);
    ASSERT_TRUE(sliders);
    EXPECT_TRUE(sliders->isVisible());
    ASSERT_TRUE(sliders->Message());
    EXPECT_TRUE(sliders->Message()->text().contains(QStringLiteral("analogique")));
    k52::ui::CommandState shown;
    control->UpdateSimulationCommand(kCmdSimuAnalogInputs, shown);
    EXPECT_TRUE(shown.enabled && shown.checked) << "the bar's button";
    ASSERT_TRUE(Run(kCmdSimuAnalogInputs));
    EXPECT_FALSE(sliders->isVisible());

    // Hidden by the program (a print preview), the bar is still wanted;
    // closed by the person (its close box, the desktop's: the window's
    // close), it is not.
    k52::ui::ControlBar* simulationBar = Frame().Bar(BarKind::Simulation);
    simulationBar->hide();
    EXPECT_TRUE(Frame().IsSimuBarWanted());
    simulationBar->show();
    simulationBar->close();
    EXPECT_FALSE(Visible(BarKind::Simulation));
    EXPECT_FALSE(Frame().IsSimuBarWanted());
    Frame().SetSimuBarWanted(true);
    // Leaving simulation hides it without a word on the wish.
    ASSERT_TRUE(Run(kCmdModeEdition));
    EXPECT_TRUE(Frame().IsSimuBarWanted());
    EXPECT_FALSE(Visible(BarKind::Simulation));
}

// The simulation bar's buttons take the simulation's states at each idle
// pass, also when their commands' actions stay as they were: the simulation
// starts after its bar shows, and a button greyed at the bar's first pass
// stayed greyed.
TEST_F(SimulationWorkshop, TheSimulationBarsButtonsFollowTheSimulationOnEachIdlePass)
{
    CIhmK5BarSimu* bar = SimulationBar();
    ASSERT_TRUE(bar);
    QTimer* idle = SimulationBarIdleTimer();
    ASSERT_TRUE(idle);
    Frame().SetSimuBarWanted(true);
    ASSERT_TRUE(Run(kCmdModeSimulation));
    QWidget* analogInputs = bar->Control(static_cast<int>(kCmdSimuAnalogInputs));
    ASSERT_TRUE(analogInputs);

    // The simulation not started yet, then started: the command's action is
    // the same at both passes.
    bool started = false;
    SetSimulationBarStates([&started](unsigned, k52::ui::CommandState& state) { state.enabled = started; });
    ASSERT_TRUE(QMetaObject::invokeMethod(idle, "timeout"));
    EXPECT_FALSE(analogInputs->isEnabled());
    started = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(idle, "timeout"));
    EXPECT_TRUE(analogInputs->isEnabled());
}

// Entering simulation, the pause and power-cut buttons show their commands'
// states at once: the simulator has not said it runs yet, so a click there
// would run nothing, and the button must not look as if it would.
TEST_F(SimulationWorkshop, TheSimulationBarsButtonsTakeTheModesStatesAsTheModeChanges)
{
    CIhmK5BarSimu* bar = SimulationBar();
    ASSERT_TRUE(bar);
    QTimer* idle = SimulationBarIdleTimer();
    ASSERT_TRUE(idle);
    idle->stop();
    SetSimulationBarStates([](unsigned command, k52::ui::CommandState& state) {
        state.enabled = command != kCmdSimuPause && command != kCmdSimuPowerCut;
    });
    Frame().SetSimuBarWanted(true);
    ASSERT_TRUE(Run(kCmdModeSimulation));
    for (const unsigned command : {kCmdSimuPause, kCmdSimuPowerCut}) {
        QWidget* button = bar->Control(static_cast<int>(command));
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->isEnabled()) << command;
    }
    QWidget* analogInputs = bar->Control(static_cast<int>(kCmdSimuAnalogInputs));
    ASSERT_TRUE(analogInputs);
    EXPECT_TRUE(analogInputs->isEnabled());
}

// The workshop on the screen as the program starts it: its window shown,
// then its bars laid out, before the first project.
struct SimulationOnScreen : SimulationWorkshop {
    void BeforeNewProject() override
    {
        Frame().setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        Frame().show();
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        ASSERT_TRUE(Frame().InitBarLayout());
    }
    static std::string Text(QPoint point) { return std::to_string(point.x()) + "," + std::to_string(point.y()); }
    // Where the window system has a floating bar's window, its frame included.
    static QRect OnScreen(const QWidget& bar)
    {
        const QWindow* window = bar.windowHandle();
        return window ? window->frameGeometry() : QRect();
    }
    // The Mode menu's item chosen, and the bars of the new mode on the screen.
    void ChooseMode(std::uint32_t item, int mode)
    {
        ASSERT_TRUE(ChooseMenuItem(Frame(), kModeMenu, item));
        ASSERT_EQ(project->GetMode(), mode);
        for (const BarKind kind : {BarKind::Simulation, BarKind::FrontFace}) {
            if (Visible(kind)) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame().Bar(kind)));
            }
        }
        // The bars are placed once the mode's layout is done.
        QCoreApplication::processEvents();
    }

    static constexpr std::uint32_t kModeMenu = 35094;  // "&Mode"
    static constexpr std::uint32_t kTextEdition = 35048;  // "&Edition"
    static constexpr std::uint32_t kTextSimulation = 35049;  // "&Simulation"
};

// Each entry into simulation shows the simulation bar and the front face
// where they stood the last time, or where the person moved them, and the
// bar never over the face's caption. Shown while edition's function bars
// were still docked, the bar was moved off them from the second entry on,
// lower than it stood and over the face's caption.
TEST_F(SimulationOnScreen, EachEntryIntoSimulationShowsTheBarsWhereTheyStood)
{
    k52::ui::ControlBar* bar = Frame().Bar(BarKind::Simulation);
    k52::ui::ControlBar* faceBar = Frame().Bar(BarKind::FrontFace);
    Frame().SetSimuBarWanted(true);
    std::optional<QPoint> barPlace;
    std::optional<QPoint> facePlace;
    for (int entry = 1; entry <= 4; ++entry) {
        SCOPED_TRACE(testing::Message() << "entry " << entry);
        ASSERT_TRUE(Visible(BarKind::Function) && Visible(BarKind::Fbd)) << "edition docks the function bars";
        ASSERT_NO_FATAL_FAILURE(ChooseMode(kTextSimulation, kDocModeSimulation));
        ASSERT_TRUE(Visible(BarKind::Simulation));
        ASSERT_TRUE(Visible(BarKind::FrontFace));
        const QRect barShown = OnScreen(*bar);
        const QRect faceShown = OnScreen(*faceBar);
        QWidget* faceCaption = faceBar->titleBarWidget();
        ASSERT_TRUE(faceCaption && faceCaption->isVisible());
        const QRect caption(faceCaption->mapToGlobal(QPoint(0, 0)), faceCaption->size());
        EXPECT_FALSE(barShown.intersects(caption)) << "the bar at " << Text(barShown.topLeft()) << ", "
                                                   << barShown.height() << " high, over the face's caption at "
                                                   << Text(caption.topLeft());
        if (barPlace) {
            EXPECT_EQ(barShown.topLeft(), *barPlace) << "the simulation bar at " << Text(barShown.topLeft())
                                                     << ", it stood at " << Text(*barPlace);
            EXPECT_EQ(faceShown.topLeft(), *facePlace) << "the front face at " << Text(faceShown.topLeft())
                                                       << ", it stood at " << Text(*facePlace);
        }
        barPlace = barShown.topLeft();
        facePlace = faceShown.topLeft();
        if (entry == 3) {
            // The person drags the bar by its caption, a little to the left.
            QWidget* barCaption = bar->titleBarWidget();
            ASSERT_TRUE(barCaption);
            const QPoint from = barCaption->mapToGlobal(QPoint(barCaption->width() / 2, barCaption->height() / 2));
            const QPoint to = from - QPoint(60, 0);
            QTest::mousePress(barCaption, Qt::LeftButton, {}, barCaption->mapFromGlobal(from));
            for (int step = 1; step <= 6; ++step)
                QTest::mouseMove(barCaption, barCaption->mapFromGlobal(from + (to - from) * step / 6));
            QTest::mouseRelease(barCaption, Qt::LeftButton, {}, barCaption->mapFromGlobal(to));
            QCoreApplication::processEvents();
            ASSERT_NE(OnScreen(*bar).topLeft(), *barPlace) << "moved by the person";
            barPlace = OnScreen(*bar).topLeft();
        }
        ASSERT_NO_FATAL_FAILURE(ChooseMode(kTextEdition, kDocModeEdition));
        EXPECT_FALSE(Visible(BarKind::Simulation));
    }
}

// The analogue inputs of a simulated program are the edit frame's window:
// refilled when the simulation starts, shown by the bar's button, a slider
// moved sets the input the simulator reads, and leaving hides the window.
TEST_F(SimulationWorkshop, TheEditFramesSlidersSetTheSimulatedAnalogueInputs)
{
    int offset = 0;
    ASSERT_TRUE(project->GetController());
    ASSERT_TRUE(project->GetController()->FindS16Input(offset)) << "the controller has analogue inputs";
    // The block classes of the program, the analogue inputs' among them.
    ASSERT_TRUE(BuildPalette());
    CFctBase* block = PlaceBlock(*project, 33);  // voltage input, raw 0..4095
    ASSERT_TRUE(dynamic_cast<CFctBaseInAna*>(block));
    block->SetParamValue(0, offset + 2);  // its second analogue input: channel 1
    constexpr int kChannel = 1;
    // A block left on no input terminal has no input word: it gets its
    // slider all the same, which holds the block's output instead.
    CFctBase* loose = PlaceBlock(*project, 33);
    ASSERT_TRUE(loose);
    loose->SetParamValue(0, 0);

    CIhmEditFrame* frame = project->FindEditFrame();
    ASSERT_TRUE(frame);
    auto* sliders = qobject_cast<CIhmSimuAiWnd*>(frame->GetAnalogInputWindow());
    ASSERT_TRUE(sliders) << "the frame's part is the sliders' window";
    EXPECT_EQ(sliders->parent(), frame);
    EXPECT_EQ(GetAnalogInputs(*project), sliders);
    EXPECT_FALSE(sliders->isVisible());

    ASSERT_TRUE(Run(kCmdModeSimulation));
    ASSERT_EQ(project->GetMode(), kDocModeSimulation);
    EXPECT_EQ(sliders->PanelCount(), 2) << "refilled for the simulation";
    EXPECT_FALSE(sliders->isVisible()) << "until the bar's button asks for it";
    ASSERT_TRUE(Run(kCmdSimuAnalogInputs));
    EXPECT_TRUE(sliders->isVisible());
    EXPECT_TRUE(sliders->windowTitle().contains(QStringLiteral("analogiques")));
    ASSERT_EQ(sliders->PanelCount(), 2);
    EXPECT_FALSE(sliders->Message());
    // On the screen, near the program's frame, clear of its diagram where
    // there is room; as high as its two panels.
    EXPECT_TRUE(sliders->screen()->availableGeometry().contains(sliders->frameGeometry()));
    EXPECT_EQ(sliders->minimumHeight(), sliders->maximumHeight());

    // The input's word in the image the simulator takes its inputs from.
    const auto input = [&] {
        const std::uint8_t* image = GetGestDll()->GetDllMonitoring()->GetImage();
        return image[4 + 2 * kChannel] << 8 | image[5 + 2 * kChannel];
    };
    QSlider* slider = sliders->Panel(0)->Slider();
    const struct {
        Qt::Key key;
        int position;
        int raw;
        const char* physical;
    } moves[] = {{Qt::Key_PageUp, 100, 409, "1.00"}, {Qt::Key_End, 1000, 4095, "10.00"}, {Qt::Key_Home, 0, 0, "0.00"}};
    for (const auto& move : moves) {
        QTest::keyClick(slider, move.key);
        EXPECT_EQ(slider->value(), move.position);
        EXPECT_EQ(input(), move.raw) << move.position;
        EXPECT_EQ(sliders->Panel(0)->PhysicalText(), QString::fromLatin1(move.physical));
    }
    // The loose block's slider writes no input word: it holds the block's
    // output at what the program reads there.
    QTest::keyClick(sliders->Panel(1)->Slider(), Qt::Key_End);
    EXPECT_EQ(input(), 0);
    EXPECT_EQ(loose->GetPinValue(0, kPinGroupOutput), 4095);

    // Leaving the simulation takes the frame's session bars with it.
    frame->GetFunctionDialogBar()->show();
    frame->GetMagnetoBar()->show();
    ASSERT_TRUE(Run(kCmdModeEdition));
    EXPECT_FALSE(sliders->isVisible()) << "the simulation ended";
    EXPECT_FALSE(frame->GetFunctionDialogBar()->isVisible());
    EXPECT_FALSE(frame->GetMagnetoBar()->isVisible());
}

// Each slider writes the word of its own input in the image the simulator
// takes its inputs from: a base input's among the base's analogue words,
// counted from its first analogue input; an extension input's among that
// extension's words, counted from its first terminal.
TEST_F(SimulationWorkshop, EachSliderSetsTheSimulatedWordOfItsInputOnTheBaseOrAnExtension)
{
    int offset = 0;
    ASSERT_TRUE(project->GetController()->FindS16Input(offset));
    // The analogue extension in the first extension place.
    const auto* analogue =
        dynamic_cast<const CDevExtension*>(catalogue.FindDevice(QStringLiteral("K52XAN31"), kDevKindExtension));
    ASSERT_TRUE(analogue);
    auto extension = std::make_unique<CDevExtension>();
    extension->CopyRecord(*analogue);
    extension->position = 2;
    project->GetController()->AddExtension(extension.release());
    ASSERT_TRUE(BuildPalette());
    constexpr int kFirstExtension = 0x40;
    const struct {
        const char* input;
        int number;
        int word;
    } inputs[] = {
        {"the base's second analogue input", offset + 2, 4 + 2 * 1},
        {"the extension's first input", kFirstExtension | 1, 36},
        {"the extension's second input", kFirstExtension | 2, 36 + 2 * 1},
    };
    for (const auto& input : inputs) {
        CFctBase* block = PlaceBlock(*project, 33);  // voltage input, raw 0..4095
        ASSERT_TRUE(block);
        block->SetParamValue(0, input.number);
    }

    ASSERT_TRUE(Run(kCmdModeSimulation));
    ASSERT_TRUE(Run(kCmdSimuAnalogInputs));
    auto* sliders = qobject_cast<CIhmSimuAiWnd*>(project->FindEditFrame()->GetAnalogInputWindow());
    ASSERT_TRUE(sliders && sliders->isVisible());
    ASSERT_EQ(sliders->PanelCount(), 3);
    const auto word = [](int at) {
        const std::uint8_t* image = GetGestDll()->GetDllMonitoring()->GetImage();
        return image[at] << 8 | image[at + 1];
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(inputs[i].input);
        QSlider* slider = sliders->Panel(i)->Slider();
        QTest::keyClick(slider, Qt::Key_End);
        EXPECT_EQ(word(inputs[i].word), 4095);
        for (int j = 0; j < 3; ++j) {
            if (j != i) {
                EXPECT_EQ(word(inputs[j].word), 0) << inputs[j].input;
            }
        }
        QTest::keyClick(slider, Qt::Key_Home);
        EXPECT_EQ(word(inputs[i].word), 0);
    }
}

// The title-block items follow the program's working mode on the window's
// idle update: enabled and highlighted in edition, greyed and plain in
// simulation, and a text drawn plain in edition is highlighted again.
TEST_F(SimulationWorkshop, TheTitleBlockItemsFollowTheModeOnTheIdleUpdate)
{
    const std::uint32_t items[] = {33134, 32976, 32977, 32978, 32979, 42023};
    CIhmEditFrame* frame = project->FindEditFrame();
    ASSERT_TRUE(frame && frame->GetTitleBlockBar());
    CIhmK5BarCartouche* bar = frame->GetTitleBlockBar();
    QTimer* idle = bar->findChild<QTimer*>(QLatin1String(k52::ui::CommandRouter::kIdleTimerName),
                                           Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(idle);
    EXPECT_TRUE(idle->isActive());
    const auto shows = [&](const char* situation, bool edition) {
        SCOPED_TRACE(situation);
        // One idle pass, as the event loop gives it.
        ASSERT_TRUE(QMetaObject::invokeMethod(idle, "timeout"));
        for (const std::uint32_t command : items) {
            ASSERT_TRUE(bar->FindButton(command)) << command;
            EXPECT_EQ(bar->FindButton(command)->isEnabled(), edition) << command;
            EXPECT_EQ(bar->IsShownActive(command), std::optional<bool>(edition)) << command;
        }
    };
    shows("edition", true);
    bar->SetProgramName(QStringLiteral("POMPAGE"));
    ASSERT_EQ(bar->IsShownActive(32976), std::optional<bool>(false));
    shows("a name drawn plain in edition", true);

    ASSERT_TRUE(Run(kCmdModeSimulation));
    ASSERT_EQ(project->GetMode(), kDocModeSimulation);
    shows("simulation", false);
    bar->SetInfoText(0, QStringLiteral("EXT"));
    ASSERT_EQ(bar->IsShownActive(32977), std::optional<bool>(true));
    shows("a text drawn highlighted in simulation", false);

    ASSERT_TRUE(Run(kCmdModeEdition));
    shows("back to edition", true);
}

// Pause and power cut, from each state, against the simulated controller.
TEST_F(SimulationWorkshop, PauseAndPowerCutStopAndStartTheSimulator)
{
    ASSERT_TRUE(Run(kCmdModeSimulation));
    ASSERT_EQ(project->GetSimuState(), kDocSimuRunning);
    project->OnViewTimer();
    struct Step {
        unsigned command;
        int simuState;
        int runState;
    };
    const Step steps[] = {
        {kCmdSimuPause, kDocSimuStopped, kDocTargetStopped},      // pause
        {kCmdSimuPause, kDocSimuRunning, kDocTargetRunning},      // resumed without reset
        {kCmdSimuPowerCut, kDocSimuPaused, kDocTargetStopped},    // no power
        {kCmdSimuPowerCut, kDocSimuRunning, kDocTargetRunning},   // power back, it ran before
        {kCmdSimuPause, kDocSimuStopped, kDocTargetStopped},
        {kCmdSimuPowerCut, kDocSimuPaused, kDocTargetStopped},    // no power while paused
        {kCmdSimuPowerCut, kDocSimuStoppedAfterPause, kDocTargetStopped},  // back, still stopped
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command * 10 + step.simuState);
        const int reads = monitor->runStateReads;
        ASSERT_TRUE(Run(step.command));
        // The edit view's timer: the document takes the run state.
        project->OnViewTimer();
        EXPECT_EQ(project->GetSimuState(), step.simuState);
        EXPECT_EQ(SimulatorMonitor::ReadState(), step.runState);
        EXPECT_GT(monitor->runStateReads, reads) << "the monitor reads the run state";
    }

    // No keys while the simulated controller has no power.
    ASSERT_TRUE(Run(kCmdSimuPowerCut));
    monitor->keys.clear();
    const QPoint ok = CIhmFaceAvantView::KeyRect(CIhmFaceAvantView::kKeyOk).center();
    QTest::mousePress(face, Qt::LeftButton, {}, ok);
    QTest::mouseRelease(face, Qt::LeftButton, {}, ok);
    EXPECT_TRUE(monitor->keys.empty());
    EXPECT_FALSE(State(kCmdSimuPause).enabled) << "neither running nor paused";
    EXPECT_TRUE(State(kCmdSimuPowerCut).checked);
}

// The controller's stop and start, as a scenario sends them in simulation
// (the menu items are off there): the stop halts the simulator and the
// simulated time (its action 3); the start after it runs both again (the
// simulated time's action 2); a start while it runs changes nothing.
TEST_F(SimulationWorkshop, TheControllerStopAndStartRunTheSimulatorAndItsTime)
{
    ASSERT_TRUE(Run(kCmdModeSimulation));
    project->OnViewTimer();
    CIhmWndMagneto* clock = GetWorkshopClock();
    ASSERT_TRUE(clock);
    ASSERT_EQ(SimulatorMonitor::ReadState(), kDocTargetRunning);

    ASSERT_TRUE(Run(kCmdStopController));
    EXPECT_EQ(SimulatorMonitor::ReadState(), kDocTargetStopped);
    EXPECT_FALSE(clock->State().Get().running);
    EXPECT_EQ(Frame().GetLastRunState(), CIhmMainFrame::kRunStateUnknown);
    // The edit view's timer: the document and the frame take the run state.
    project->OnViewTimer();
    ASSERT_EQ(project->GetLastRunState(), kDocTargetStopped);

    for (const unsigned start : {kCmdRunWithReset, kCmdRunWithoutReset}) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(Run(kCmdStopController));
        project->OnViewTimer();
        ASSERT_EQ(SimulatorMonitor::ReadState(), kDocTargetStopped);
        ASSERT_TRUE(Run(start));
        EXPECT_EQ(SimulatorMonitor::ReadState(), kDocTargetRunning);
        EXPECT_TRUE(clock->State().Get().running);
        EXPECT_EQ(Frame().GetLastRunState(), CIhmMainFrame::kRunStateUnknown);
        project->OnViewTimer();
        EXPECT_EQ(project->GetLastRunState(), kDocTargetRunning);
        // Running already: nothing is started again.
        clock->DoAction(CIhmWndMagneto::kStop);
        ASSERT_TRUE(Run(start));
        EXPECT_FALSE(clock->State().Get().running) << "no second start";
        clock->DoAction(CIhmWndMagneto::kRun);
    }
}

// A simulation on the workshop's own monitor thread: the face reads what
// the worker read, and its keys go through the worker's queue.
struct MonitorThreadWorkshop : SimulatorThreadWorkshop {
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SimulatorThreadWorkshop::SetUp());
        face = GetFrontFaceView();
        ASSERT_TRUE(face);
    }
    // After each cycle the face refreshes, as its timer does.
    void OnCycle() override { face->OnRefreshTick(); }

    CIhmFaceAvantView* face = nullptr;
};

TEST_F(MonitorThreadWorkshop, TheFaceShowsWhatTheMonitorThreadReadsAndAClickReachesThePanel)
{
    ASSERT_TRUE(Run(kCmdModeSimulation));
    ASSERT_EQ(project->GetMode(), kDocModeSimulation);
    ASSERT_TRUE(monitor);
    ASSERT_TRUE(monitor->IsRunning());
    EXPECT_EQ(monitor->m_nDestinataire.load(), int(kSimulator));

    ASSERT_NO_FATAL_FAILURE(Cycles(20));
    ASSERT_TRUE(monitor->IsRunning()) << "no exchange failed";
    const QString first = face->DisplayText();
    EXPECT_EQ(first.toStdString(), PanelText().toStdString());
    EXPECT_EQ(first.count(QChar(display::DisplayCodeToChar(0, false))), 0) << "the simulator ran: no unwritten cell";
    EXPECT_FALSE(first.trimmed().isEmpty());

    // A quick click: press and release are both queued before the worker's
    // next cycle.
    const QPoint ok = CIhmFaceAvantView::KeyRect(CIhmFaceAvantView::kKeyOk).center();
    QTest::mousePress(face, Qt::LeftButton, {}, ok);
    QTest::mouseRelease(face, Qt::LeftButton, {}, ok);
    // Two keys, each with two pauses, then the cycle's own sleep.
    ASSERT_NO_FATAL_FAILURE(Cycles(1, 5));
    ASSERT_NO_FATAL_FAILURE(Cycles(5));
    EXPECT_FALSE(monitor->KeyTransferFailed());
    EXPECT_EQ(face->DisplayText().toStdString(), PanelText().toStdString());
    EXPECT_NE(face->DisplayText(), first) << "the panel went to its next screen";

    gate.Open();
    ASSERT_TRUE(Run(kCmdModeEdition));
    EXPECT_EQ(project->GetMode(), kDocModeEdition);
    EXPECT_TRUE(face->DisplayText().isEmpty());
}

// The remote front panel on a workshop whose controller answers, or not.
struct RemotePanelWorkshop : CatalogueWorkshop {
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(workshop->Create());
        maker = std::make_unique<MonitorMaker<SimulatorMonitor>>();
        templates = dynamic_cast<CProjectDocTemplate*>(workshop->DocTemplate());
        ASSERT_TRUE(templates);
        panel = std::make_unique<CRemoteFrontPanel>(Frame(), workshop->FileCommands(), *templates,
                                                    [this] { return controller; });
    }
    bool FaceShown() { return Frame().Bar(BarKind::FrontFace)->isVisibleTo(&Frame()); }

    CProjectDocTemplate* templates = nullptr;
    std::unique_ptr<CRemoteFrontPanel> panel;
    std::unique_ptr<MonitorMaker<SimulatorMonitor>> maker;
    const CDevVexa* controller = nullptr;
};

// A modified program is closed only after the save question: a cancel
// keeps it and starts no panel; No closes it and the panel runs.
TEST_F(RemotePanelWorkshop, AModifiedProjectAsksToBeSavedFirstAndThePanelRunsUntilStopped)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    project->SetModifiedFlag();
    controller = FirstChoiceController();
    ASSERT_TRUE(controller);
    host.Answer(kBaseIdCancel);
    EXPECT_EQ(panel->StartRemoteFrontPanel(), 0);
    ASSERT_EQ(host.shown().size(), 1u) << "the save question";
    EXPECT_EQ(Only(), project) << "kept open with its changes";
    EXPECT_TRUE(project->IsModified());
    EXPECT_FALSE(project->IsFrontPanelDocument());
    EXPECT_FALSE(FaceShown()) << "no panel started";

    host.Answer(kBaseIdNo);
    ASSERT_EQ(panel->StartRemoteFrontPanel(), 1);
    EXPECT_EQ(host.shown().size(), 2u) << "asked again";
    CIhmFrameProjetDoc* carrier = Only();
    ASSERT_TRUE(carrier);
    EXPECT_TRUE(carrier->IsFrontPanelDocument());
    ASSERT_TRUE(maker->monitor);
    SimulatorMonitor* monitor = maker->monitor;
    EXPECT_TRUE(monitor->running);
    EXPECT_TRUE(FaceShown());
    EXPECT_FALSE(State(kCmdModeSimulation).enabled) << "no mode for the front panel's document";

    // Keys go to the controller from the carrier, in edition.
    monitor->keys.clear();
    GetFrontFaceView()->HandleKey(Qt::Key_B, true, false);
    EXPECT_EQ(monitor->keys, std::vector<std::uint8_t>{0x10});
    GetFrontFaceView()->HandleKey(Qt::Key_B, false, false);

    EXPECT_EQ(panel->StopRemoteFrontPanel(), 1);
    EXPECT_TRUE(Documents().empty()) << "the carrier is deleted with its closing";
    EXPECT_FALSE(FaceShown());
    EXPECT_EQ(Frame().GetCurrentDoc(), nullptr);
    EXPECT_EQ(panel->StopRemoteFrontPanel(), 0) << "no active document";
}

TEST_F(RemotePanelWorkshop, WithoutControllerOrFaceTheSessionStops)
{
    // No controller: stopped again, without a message of its own.
    EXPECT_EQ(panel->StartRemoteFrontPanel(), 0);
    EXPECT_TRUE(host.shown().empty());
    EXPECT_TRUE(Documents().empty());

    // No front-face view to refresh: 37156.
    controller = FirstChoiceController();
    delete GetFrontFaceView();
    EXPECT_EQ(panel->StartRemoteFrontPanel(), 0);
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_TRUE(host.shown().front().text.contains(QStringLiteral("Timer")));
    EXPECT_TRUE(Documents().empty());
}

}  // namespace
