// The project document's commands in the workshop's window: run through the
// window's command route, enabled as the document's state says, the undo
// items named after their steps, the working-mode commands, and what the
// document asks of the window while its dialogs are not there.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "WorkshopFixture.h"
#include "views/IhmMacroFrame.h"
#include "doc/DocCommands.h"
#include "doc/DocTargetHosts.h"
#include "fct/FctServices.h"
#include "frame/IhmMainFrame.h"
#include "frame/MenuBuilder.h"
#include "platform/Sync.h"
#include "app/QtWaitHost.h"
#include "config/IhmConfigProgPage1.h"
#include "config/IhmConfigProgSheet.h"
#include "dialogs/IhmDlgAnim.h"
#include "dialogs/IhmDlgAttente.h"
#include "dialogs/IhmDlgAttenteProgress.h"
#include "project/ProjectWaits.h"
#include "project/WorkingMode.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

constexpr unsigned kCheck = 32916;
constexpr unsigned kCompare = 32928;
constexpr unsigned kWrite = 32842;

// The program commands of the document, enabled in edition.
const unsigned kProgramCommands[] = {kDocCmdProperties,     kDocCmdPropertiesGeneral, kDocCmdPropertiesConfig,
                                     kDocCmdPropertiesDate, kDocCmdCommunicationTarget, kDocCmdModuleChoice,
                                     kDocCmdModuleChoice + 1, kDocCmdModuleChoice + 2, kDocCmdModuleChoiceLast,
                                     kDocCmdRenumberBlocks, kDocCmdRenumberLinks,     kDocCmdTimeProgJumpBar,
                                     kDocCmdAnalogInputs,   kDocCmdSummaryTable};
const unsigned kControllerCommands[] = {kCheck, kCompare, kWrite};

using CommandsFixture = WorkshopFixture;

// The route reaches the active project's commands; an imported project
// refuses the controller operations; without a project nothing is enabled.
TEST_F(CommandsFixture, TheDocumentsCommandsAreOnTheRouteWhileItIsActive)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    struct Case {
        const char* situation;
        bool imported;
        bool programCommands;
        bool controllerCommands;
    };
    for (const Case& c : {Case{"edition", false, true, true}, Case{"imported", true, true, false}}) {
        SCOPED_TRACE(c.situation);
        project->SetImportDocument(c.imported);
        for (unsigned id : kProgramCommands)
            EXPECT_EQ(State(id).enabled, c.programCommands) << id;
        for (unsigned id : kControllerCommands)
            EXPECT_EQ(State(id).enabled, c.controllerCommands) << id;
        EXPECT_FALSE(State(kDocCmdUndo).enabled) << "nothing to undo yet";
        EXPECT_FALSE(State(kDocCmdRedo).enabled);
    }
    project->SetImportDocument(false);

    host.Answer(k52::platform::kAnswerNo);
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileClose));
    QApplication::processEvents();
    ASSERT_TRUE(Documents().empty());
    for (unsigned id : kProgramCommands)
        EXPECT_FALSE(State(id).enabled) << id;
    for (unsigned id : kControllerCommands)
        EXPECT_FALSE(State(id).enabled) << id;
    EXPECT_FALSE(Run(kDocCmdProperties)) << "no target on the route";
}

// A history of named steps that records what the commands asked of it.
class NamedSteps : public IDocUndo {
public:
    QStringList names;
    int level = 0;
    QStringList calls;

    void Reset() override {}
    int BeginStep(std::uint32_t name) override
    {
        names = names.mid(0, level);
        names.append(LoadResString(name));
        return level++;
    }
    bool EndStep(int, bool) override { return true; }
    bool IsStepOpen() const override { return false; }
    bool IsRestoring() const override { return false; }
    bool Undo(QString&) override
    {
        calls << QStringLiteral("undo");
        --level;
        return true;
    }
    bool Redo(QString&) override
    {
        calls << QStringLiteral("redo");
        ++level;
        return true;
    }
    bool CanUndo() const override { return level > 0; }
    bool CanRedo() const override { return level < names.size(); }
    QString GetUndoName() const override { return level > 0 ? names[level - 1] : QString(); }
    QString GetRedoName() const override { return level < names.size() ? names[level] : QString(); }
};

// Undo and Redo carry the name of the step they would take back or do again,
// and run the project's history through the route.
TEST_F(CommandsFixture, UndoAndRedoItemsNameTheirStepAndRunThroughTheRoute)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    auto owned = std::make_unique<NamedSteps>();
    NamedSteps& history = *owned;
    project->SetUndo(std::move(owned));
    project->EndUndoStep(project->BeginUndoStep(39020), false);
    project->EndUndoStep(project->BeginUndoStep(39023), false);

    const k52::ui::CommandState undo = State(kDocCmdUndo);
    ASSERT_TRUE(undo.enabled);
    EXPECT_EQ(undo.text.value_or(QString()), QStringLiteral("&Annuler Renuméroter blocs\tCtrl+Z"));
    EXPECT_FALSE(State(kDocCmdRedo).enabled);

    ASSERT_TRUE(Run(kDocCmdUndo));
    EXPECT_EQ(State(kDocCmdUndo).text.value_or(QString()), QStringLiteral("&Annuler Propriétés\tCtrl+Z"));
    const k52::ui::CommandState redo = State(kDocCmdRedo);
    ASSERT_TRUE(redo.enabled);
    EXPECT_EQ(redo.text.value_or(QString()), QStringLiteral("Rétablir Renuméroter blocs\tCtrl+Y"));
    ASSERT_TRUE(Run(kDocCmdRedo));
    EXPECT_EQ(history.calls, (QStringList{QStringLiteral("undo"), QStringLiteral("redo")}));

    // A name too long for an item is cut to what a menu item holds.
    history.names.back() = QString(300, u'x');
    EXPECT_EQ(State(kDocCmdUndo).text.value_or(QString()).size(), 256);
    EXPECT_TRUE(host.shown().empty());
}

// With the project's own history: renumbering is a step of its own that the
// Undo item names and takes back, and Redo does again.
TEST_F(CommandsFixture, RenumberingIsAStepThatUndoAndRedoTakeBackAndDoAgain)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    ASSERT_TRUE(Run(kDocCmdRenumberBlocks));
    ASSERT_TRUE(State(kDocCmdUndo).enabled);
    EXPECT_EQ(State(kDocCmdUndo).text.value_or(QString()), QStringLiteral("&Annuler Renuméroter blocs\tCtrl+Z"));
    ASSERT_TRUE(Run(kDocCmdUndo));
    ASSERT_TRUE(State(kDocCmdRedo).enabled);
    EXPECT_EQ(State(kDocCmdRedo).text.value_or(QString()), QStringLiteral("Rétablir Renuméroter blocs\tCtrl+Y"));
    ASSERT_TRUE(Run(kDocCmdRedo));
    EXPECT_FALSE(State(kDocCmdRedo).enabled);
    EXPECT_TRUE(State(kDocCmdUndo).enabled);
    // Redo reads its snapshot with the messages of an opening (here: no
    // controller catalogue); undo itself never gave up.
    for (const auto& shown : host.shown())
        EXPECT_NE(shown.text, LoadResString(37129));
}

// The communication and module-choice dialogs come later: each command
// answers as if the user cancelled, leaving no step and no change.
TEST_F(CommandsFixture, CommandsWhoseDialogsAreNotThereYetChangeNothing)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    ASSERT_NE(GetDocCommandHost(), nullptr);
    const QString title = project->GetTitle();
    const std::uint16_t cycle = project->GetCycleFactor();
    for (unsigned id : {kDocCmdModuleChoice, kDocCmdModuleChoiceLast,
                        kDocCmdAnalogInputs, kDocCmdSummaryTable, kDocCmdTimeProgJumpBar}) {
        EXPECT_TRUE(Run(id)) << id;
        EXPECT_FALSE(project->CanUndo()) << id;
    }
    EXPECT_EQ(project->GetTitle(), title);
    EXPECT_EQ(project->GetCycleFactor(), cycle);
    EXPECT_TRUE(host.shown().empty());
}

// The program configuration sheet through the window: OK without a change
// makes no step, Cancel changes nothing, a changed title is one named step,
// a label changed alone marks the project modified without a step.
TEST_F(CommandsFixture, TheProgramConfigurationSheetChangesTheDocumentInOneStep)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    const auto answer = [&](unsigned command, const std::function<void(CIhmConfigProgSheet&)>& edit) {
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto* sheet = dynamic_cast<CIhmConfigProgSheet*>(&dialog);
            if (!sheet)
                return static_cast<int>(k52::ui::kIdCancel);
            sheet->show();
            edit(*sheet);
            return sheet->result();
        });
        return Run(command);
    };
    const QString name = project->GetProjectName();
    for (unsigned command : {kDocCmdProperties, kDocCmdPropertiesGeneral}) {
        EXPECT_TRUE(answer(command, [](CIhmConfigProgSheet& sheet) { sheet.OnCommand(k52::ui::kIdOk); }));
        EXPECT_FALSE(project->CanUndo()) << command;
    }
    EXPECT_TRUE(answer(kDocCmdProperties, [](CIhmConfigProgSheet& sheet) {
        sheet.Properties().Item<QLineEdit>(8282)->setText(QStringLiteral("Changé"));
        sheet.OnCommand(k52::ui::kIdCancel);
    }));
    EXPECT_FALSE(project->CanUndo());
    EXPECT_EQ(project->GetProjectName(), name);

    project->SetModifiedFlag(false);
    EXPECT_TRUE(answer(kDocCmdProperties, [](CIhmConfigProgSheet& sheet) {
        sheet.Properties().Item<QRadioButton>(2362)->click();
        sheet.Properties().Item<QLineEdit>(2310)->setText(QStringLiteral("Poste 4"));
        sheet.OnCommand(k52::ui::kIdOk);
    }));
    EXPECT_FALSE(project->CanUndo());
    EXPECT_TRUE(project->IsModified());

    EXPECT_TRUE(answer(kDocCmdProperties, [](CIhmConfigProgSheet& sheet) {
        sheet.Properties().Item<QLineEdit>(8282)->setText(QStringLiteral("Pompe é€"));
        sheet.OnCommand(k52::ui::kIdOk);
    }));
    EXPECT_EQ(project->GetProjectName(), QStringLiteral("Pompe é€"));
    EXPECT_EQ(State(kDocCmdUndo).text.value_or(QString()), QStringLiteral("&Annuler Propriétés\tCtrl+Z"));
    EXPECT_TRUE(host.shown().empty());

    for (auto [command, tab] : {std::pair{kDocCmdPropertiesDate, "Format de la date"},
                                std::pair{kDocCmdPropertiesConfig, "Configuration"}}) {
        EXPECT_TRUE(answer(command, [&](CIhmConfigProgSheet& sheet) {
            const QTabBar* tabs = sheet.findChild<QTabBar*>();
            EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QString::fromUtf8(tab));
            sheet.OnCommand(k52::ui::kIdCancel);
        }));
    }
}

// The mode commands: the current mode is checked, the others open from
// edition; an imported project or none leaves them all closed, and asking an
// imported project for a session is refused with its message.
TEST_F(CommandsFixture, WorkingModeCommandsFollowTheActiveProject)
{
    struct Expected {
        bool enabled;
        bool checked;
    };
    const unsigned commands[] = {kCmdModeEdition, kCmdModeSimulation, kCmdModeDebugging};
    auto expect = [&](const char* situation, std::array<Expected, 3> expected) {
        SCOPED_TRACE(situation);
        for (std::size_t i = 0; i < 3; ++i) {
            const k52::ui::CommandState state = State(commands[i]);
            EXPECT_EQ(state.enabled, expected[i].enabled) << commands[i];
            EXPECT_EQ(state.checked, expected[i].checked) << commands[i];
        }
    };
    ASSERT_TRUE(workshop->Create());
    expect("no project", {{{false, false}, {false, false}, {false, false}}});

    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    expect("edition", {{{true, true}, {true, false}, {true, false}}});

    project->SetImportDocument(true);
    expect("imported", {{{false, false}, {false, false}, {false, false}}});
    EXPECT_EQ(SetWorkingMode(Frame(), kCmdModeSimulation), 0);
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown().back().text, LoadResString(37128));
    EXPECT_EQ(project->GetMode(), kDocModeEdition);
    // Edition is always possible: the frame goes back to its edition bars.
    EXPECT_EQ(SetWorkingMode(Frame(), kCmdModeEdition), 1);
    EXPECT_EQ(Frame().GetIndicatorState(), CIhmMainFrame::kIndicatorNone);
}

// What the document asks of its frames after a change of controller or an
// undo: the edit frame is the active visible one, shown again with the macro
// frame, and the views are told after each.
TEST_F(CommandsFixture, TheDocumentFindsAndShowsItsFramesThroughTheHost)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    IDocCommandHost* host = GetDocCommandHost();
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->IsActiveEditFrameVisible(*project));
    EXPECT_TRUE(project->RefreshLayout());

    CIhmMacroFrame* macro = project->FindMacroFrame();
    ASSERT_TRUE(macro);
    // The macro frame shows only a macro's view.
    auto* macroView = new k52::ui::View;
    macroView->SetDocument(project);
    macro->ShowMacro(macroView, nullptr);
    Frame().MdiArea()->setActiveSubWindow(macro);
    EXPECT_FALSE(host->IsActiveEditFrameVisible(*project)) << "the macro frame is not the edit frame";
    EXPECT_FALSE(project->RefreshLayout());

    project->FindFrame(kViewEdit)->hide();
    int views = 0;
    host->ShowFramesAfterChange(*project, true, [&views] { ++views; });
    EXPECT_EQ(views, 2);
    QWidget* edit = project->FindFrame(kViewEdit);
    EXPECT_TRUE(edit->isVisibleTo(&Frame()));
    EXPECT_TRUE(edit->isMaximized());
    EXPECT_TRUE(host->IsActiveEditFrameVisible(*project));
}

// The program model works on the project of the active frame, and on none
// once it is closed.
TEST_F(CommandsFixture, TheProgramModelWorksOnTheActiveProject)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    IFctDocument* model = dynamic_cast<IFctDocument*>(project);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(GetActiveProjetDoc(), model);
    EXPECT_EQ(GetActiveDocMode(), kDocModeEdition);
    host.Answer(k52::platform::kAnswerNo);
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileClose));
    QApplication::processEvents();
    ASSERT_TRUE(Documents().empty());
    EXPECT_EQ(GetActiveProjetDoc(), nullptr);
}

// The loader orders' wait window is the program's wait dialog while the
// workshop's window exists.
TEST_F(CommandsFixture, TheLoaderOrdersShowThePlainWaitDialog)
{
    ASSERT_TRUE(workshop->Create());
    CQtWaitHost host;
    host.ShowWait(QStringLiteral("Chargement des fonctions métier en cours"));
    EXPECT_EQ(host.ShownText(), QStringLiteral("Chargement des fonctions métier en cours"));
    bool isWaitDialog = false;
    for (QWidget* widget : QApplication::topLevelWidgets())
        isWaitDialog = isWaitDialog || (dynamic_cast<CIhmDlgAttente*>(widget) && widget->isVisible());
    EXPECT_TRUE(isWaitDialog);
    host.CloseWait();
    EXPECT_TRUE(host.ShownText().isEmpty());
}

// A controller operation's worker is waited for in a window that keeps the
// user-interface thread serving events: the window closes itself when the
// worker ends; a user who cancels the work waits for it to end, then learns
// that it was given up.
TEST_F(CommandsFixture, WaitingForAWorkerKeepsTheWindowAliveUntilItEnds)
{
    ASSERT_TRUE(workshop->Create());
    ASSERT_NE(GetDocServices().waits, nullptr);
    // The worker ends only once the window is up: it cannot end within the
    // first wait, however the threads are scheduled.
    k52::platform::Event windowShown(k52::platform::Event::ResetMode::Manual);
    QString shownText;
    k52::ui::ModalHookScope modal([&shownText, &windowShown](QDialog& dialog) {
        if (auto* wait = dynamic_cast<CIhmDlgAttenteProgress*>(&dialog))
            shownText = wait->Item<QLabel>(CIhmDlgAttenteProgress::kText)->text();
        windowShown.Set();
        return dialog.exec();
    });

    k52::platform::Event done(k52::platform::Event::ResetMode::Manual);
    bool served = false;
    QTimer::singleShot(0, [&served] { served = true; });
    std::thread worker([&done, &windowShown] {
        // The bound only keeps a broken wait from hanging the case.
        EXPECT_TRUE(windowShown.Wait(std::chrono::seconds(60))) << "no wait window was shown";
        done.Set();
    });
    EXPECT_TRUE(WaitForWorker(done, 10, QStringLiteral("Ecriture vers le contrôleur en cours..."), false));
    worker.join();
    EXPECT_TRUE(served) << "events were served while waiting";
    EXPECT_EQ(shownText, QStringLiteral("Ecriture vers le contrôleur en cours..."));

    k52::platform::Event ended(k52::platform::Event::ResetMode::Manual);
    CIhmDlgAnim::SetStopRequester([] {});
    k52::ui::ModalHookScope cancelledByUser([&ended](QDialog& dialog) {
        auto& work = dynamic_cast<CIhmDlgAnim&>(dialog);
        work.reject();
        work.OnTimer();
        EXPECT_EQ(work.result(), 0) << "open until the work ends";
        ended.Set();
        work.OnTimer();
        return work.result();
    });
    EXPECT_FALSE(WaitForWorker(ended, 10, QStringLiteral("Lecture"), true));
    CIhmDlgAnim::SetStopRequester(nullptr);
    // A worker that ends within the first wait shows no dialog.
    k52::ui::ModalHookScope none([](QDialog&) {
        ADD_FAILURE() << "no dialog";
        return 0;
    });
    EXPECT_TRUE(WaitForWorker(ended, 100, QStringLiteral("Lecture"), false));
}

// A box the worker shows while the progress window is up (its error, a
// question) ends that window: it would stand under the box with a Cancel
// that answers nothing. Once the box has gone, a new progress window shows
// while the worker still runs, and the wait ends when the worker does.
TEST_F(CommandsFixture, AWorkersBoxEndsTheProgressWindowWhichComesBackWhileTheWorkRuns)
{
    ASSERT_TRUE(workshop->Create());
    std::atomic<int> progressRuns = 0;
    k52::platform::Event secondRun(k52::platform::Event::ResetMode::Manual);
    k52::ui::ModalHookScope modal([&progressRuns, &secondRun](QDialog& dialog) {
        if (dynamic_cast<CIhmDlgAttenteProgress*>(&dialog) && ++progressRuns == 2)
            secondRun.Set();
        return dialog.exec();
    });
    const auto progressShown = [] {
        int shown = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            shown += dynamic_cast<CIhmDlgAttenteProgress*>(widget) && widget->isVisible() ? 1 : 0;
        return shown;
    };

    k52::platform::Event done(k52::platform::Event::ResetMode::Manual);
    int shownUnderTheBox = -1;
    std::thread worker([&] {
        // The worker's box, shown as a message box is: modal, on the
        // window's thread, the worker waiting for its answer.
        while (progressRuns.load() == 0)
            std::this_thread::yield();
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                QDialog box(GetAppMainWnd());
                box.setModal(true);
                QTimer::singleShot(0, &box, [&] {
                    shownUnderTheBox = progressShown();
                    box.accept();
                });
                box.exec();
            },
            Qt::BlockingQueuedConnection);
        // The bound only keeps a broken wait from hanging the case.
        EXPECT_TRUE(secondRun.Wait(std::chrono::seconds(60))) << "no progress window after the box";
        done.Set();
    });
    EXPECT_TRUE(WaitForWorker(done, 10, QStringLiteral("Lecture du contrôleur en cours..."), false));
    worker.join();
    EXPECT_EQ(shownUnderTheBox, 0) << "no progress window stands under the box";
    EXPECT_EQ(progressRuns.load(), 2);
    EXPECT_EQ(progressShown(), 0);
}

}  // namespace
