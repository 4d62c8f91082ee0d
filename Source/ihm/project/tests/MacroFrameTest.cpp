// The macro frame of a program in the workshop's window: it never closes,
// hides on its first view and while the macros are locked, lists the
// program's macros sorted with the shown one selected, shows the chosen
// macro, and leads back to the program.
#include "ConfigMacroAnswers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QPushButton>
#include <QTest>

#include "CatalogueWorkshop.h"
#include "app/QtFctHost.h"
#include "app/QtLibraryHost.h"
#include "fct/FctCompileServices.h"
#include "fct/FctPages.h"
#include "param/IhmDlgParam.h"
#include "param/IhmPageFactory.h"
#include "param/IhmParamCommun.h"
#include "ProjectMacros.h"
#include "WorkshopFixture.h"
#include "doc/DocHosts.h"
#include "fct/FctGraphe.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxGestVue.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctGestWizard.h"
#include "fct/FctWizardFolder.h"
#include "frame/IhmMainFrame.h"
#include "frame/MenuBuilder.h"
#include "toolbars/IhmK5BarMacro.h"
#include "toolbars/IhmK7BarZoomJauge.h"
#include "views/IhmBaseView.h"
#include "views/IhmEditFrame.h"
#include "views/IhmMacroFrame.h"
#include "views/IhmMacroView.h"
#include "project/ProjectCommandHost.h"

namespace {

class MacroKindView : public CIhmBaseView {
public:
    MacroKindView() { SetKind(kViewMacro); }
};

struct MacroFrameWorkshop : CatalogueWorkshop {
    // A new macro's configuration dialog names it and closes with OK.
    k52::ui::ModalHookScope configMacroAnswers{AnswerConfigMacroWithOk};
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(LibrariesLoaded());
        project = NewProject();
        ASSERT_TRUE(project);
        frame = project->FindMacroFrame();
        graph = dynamic_cast<CFctGraphe*>(project->GetGraphe());
        ASSERT_TRUE(frame && graph);
        Frame().resize(800, 600);
        Frame().show();
    }
    CFctMacro* AddMacro(const QString& identifier, std::uint8_t number, const QString& name = {})
    {
        return AddProjectMacro(*project, identifier, number, name);
    }
    QStringList Entries()
    {
        QStringList entries;
        for (int i = 0; i < frame->MacroBar().Combo().count(); ++i)
            entries << frame->MacroBar().Combo().itemText(i);
        return entries;
    }

    CIhmFrameProjetDoc* project = nullptr;
    CIhmMacroFrame* frame = nullptr;
    CFctGraphe* graph = nullptr;
};

TEST_F(MacroFrameWorkshop, ItsToolbarCarriesTheComboAndTheTwoButtons)
{
    CIhmK5BarMacro& bar = frame->MacroBar();
    EXPECT_EQ(bar.property("k52ControlId").toInt(), 59454);
    EXPECT_EQ(bar.Combo().width(), 160);
    EXPECT_EQ(bar.Combo().font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(bar.Combo().font().pixelSize(), 10);
    QStringList buttons;
    for (QAction* action : bar.actions())
        if (k52::ui::ActionCommand(action) != 0)
            buttons << QString::number(k52::ui::ActionCommand(action)) + QLatin1Char(' ') + action->text();
    EXPECT_EQ(buttons, (QStringList{QString::fromUtf8("42001 Modifier les propriétés"),
                                    QStringLiteral("36137 Vue programme")}));
    EXPECT_EQ(frame->windowTitle(), project->GetTitle() + QStringLiteral(" - MACRO"));
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowCloseButtonHint);
}

// Entries sorted with the shown one selected; a choice shows that macro; a
// block gone meanwhile changes nothing.
TEST_F(MacroFrameWorkshop, TheComboListsTheMacrosSortedAndShowsTheChosenOne)
{
    CFctMacro* pump = AddMacro(QStringLiteral("PUMP"), 5, QStringLiteral("filling"));
    CFctMacro* alarm = AddMacro(QStringLiteral("ALARM"), 3);
    frame->ShowMacro(nullptr, pump);
    frame->FillMacroCombo();
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("ALARM - M03"), QStringLiteral("PUMP - M05 - filling")}));
    EXPECT_EQ(frame->MacroBar().Combo().currentText(), QStringLiteral("PUMP - M05 - filling"));
    EXPECT_EQ(frame->MacroBar().Combo().itemData(0).toInt(), alarm->GetNumber());

    // A frame of the same document whose document shows what is chosen.
    std::vector<CFctBase*> shown;
    CMacroFrameEntries entries = CMacroFrameEntries::StandIns();
    entries.showMacro = [&shown](CFctBase* macro) { shown.push_back(macro); };
    CIhmMacroFrame chooser(std::move(entries));
    ASSERT_TRUE(chooser.Create(*project));
    chooser.ShowMacro(nullptr, alarm);
    ASSERT_EQ(chooser.MacroBar().Combo().count(), 2);
    emit chooser.MacroBar().Combo().activated(1);
    EXPECT_EQ(shown, std::vector<CFctBase*>{pump});
    graph->RemoveFonction(pump);
    delete pump;
    emit chooser.MacroBar().Combo().activated(1);
    EXPECT_EQ(shown.size(), 1u) << "a vanished block shows nothing";
}

// The title follows the program's name: a save under another name renames
// the macro frame as it renames the edit frame.
TEST_F(MacroFrameWorkshop, TheTitleFollowsTheProgramsNewName)
{
    CFctMacro* pump = AddMacro(QStringLiteral("PUMP"), 5, QStringLiteral("filling"));
    frame->ShowMacro(nullptr, pump);
    frame->FillMacroCombo();
    const QString tail = QStringLiteral(" - MACRO filling");
    EXPECT_EQ(frame->windowTitle(), project->GetTitle() + tail);
    const QString path = QDir::temp().filePath(QStringLiteral("Renamed.pk7"));
    project->SetPathName(path);
    EXPECT_EQ(frame->windowTitle(), project->GetTitle() + tail);
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("Renamed"))) << frame->windowTitle().toStdString();
}

TEST_F(MacroFrameWorkshop, ClosingMinimisesAndTheFirstViewOrLockedMacrosHideIt)
{
    CFctMacro* pump = AddMacro(QStringLiteral("PUMP"), 5);
    CFctMacro* other = AddMacro(QStringLiteral("OTHER"), 6);
    auto* view = new MacroKindView;
    view->SetDocument(project);
    frame->ShowMacro(view, pump);
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(view->property("k52ControlId").toInt(), 0xE900);
    EXPECT_EQ(Frame().GetActiveChild().viewKind, kViewMacro);

    frame->close();
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_EQ(project->FindMacroFrame(), frame);
    ASSERT_EQ(Documents().size(), 1u) << "the program stays";
    frame->showNormal();

    // Back to the first view with the shown macro, with none, not another's.
    struct Case {
        CFctBase* macro;
        bool back;
    };
    for (const Case& c : {Case{other, false}, Case{pump, true}, Case{nullptr, true}}) {
        frame->ShowMacro(view, pump);
        ASSERT_TRUE(frame->isVisible());
        frame->ReturnToMainView(c.macro);
        EXPECT_EQ(frame->GetActiveView() == frame->GetFirstView(), c.back);
        EXPECT_EQ(frame->isVisible(), !c.back);
    }

    // Locked macros keep it hidden.
    LockProjectMacros(*project);
    ASSERT_TRUE(project->AreMacrosLocked());
    frame->SwitchToView(view);
    frame->show();
    EXPECT_FALSE(frame->isVisible());
}

// A chosen macro shows in its definition's macro view, made for it.
TEST_F(MacroFrameWorkshop, TheDocumentShowsTheChosenMacroInItsMacroView)
{
    CFctMacro* pump = AddMacro(QStringLiteral("PUMP"), 5);
    AddMacro(QStringLiteral("ALARM"), 3);
    ShowMacroInDocument(*project, *pump);
    CIhmMacroView* view = AsMacroView(frame->GetActiveView());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetWindowId(), 59648u + 5);
    EXPECT_EQ(view->GetShownMacro(), pump);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), frame);
    EXPECT_EQ(frame->MacroBar().Combo().currentText(), QStringLiteral("PUMP - M05"));

    // The combo's other entry, a macro of another definition, shows in that
    // definition's own view: the first view keeps its definition.
    const int alarm = frame->MacroBar().Combo().findText(QStringLiteral("ALARM - M03"));
    emit frame->MacroBar().Combo().activated(alarm);
    CIhmMacroView* alarmView = AsMacroView(frame->GetActiveView());
    ASSERT_TRUE(alarmView);
    EXPECT_NE(alarmView, view);
    EXPECT_EQ(alarmView->GetWindowId(), 59648u + 3);
    EXPECT_EQ(frame->GetShownMacro()->GetNumber() >> 8, 3);
    EXPECT_EQ(frame->MacroBar().Combo().currentText(), QStringLiteral("ALARM - M03"));
    EXPECT_EQ(view->GetMacroDef(), pump->GetMacroDef());
    EXPECT_EQ(view->GetShownMacro(), pump);

    // Back to the first entry: its own view again.
    emit frame->MacroBar().Combo().activated(frame->MacroBar().Combo().findText(QStringLiteral("PUMP - M05")));
    EXPECT_EQ(AsMacroView(frame->GetActiveView()), view);
    EXPECT_EQ(frame->GetShownMacro(), pump);
}

// 42001 "Modifier les propriétés" on the shown macro: after the properties
// dialog's OK the combo is filled again with the new texts; after Cancel it
// stays as it was.
TEST_F(MacroFrameWorkshop, ThePropertiesOkRefillsTheCombo)
{
    CFctMacro* pump = AddMacro(QStringLiteral("PUMP"), 5);
    AddMacro(QStringLiteral("ALARM"), 3);
    ShowMacroInDocument(*project, *pump);
    ASSERT_EQ(Frame().MdiArea()->activeSubWindow(), frame);
    bool accept = false;
    int asked = 0;
    SetMacroPropertiesEntry([&](CFctMacroDef& definition) {
        ++asked;
        EXPECT_EQ(&definition, pump->GetMacroDef());
        definition.SetIdentifier(QStringLiteral("WELL"));
        definition.SetMacroName(QStringLiteral("deep"));
        return accept;
    });
    ASSERT_TRUE(Frame().Commands().State(CIhmMacroFrame::kCmdProperties).enabled);
    ASSERT_TRUE(Frame().Commands().Execute(CIhmMacroFrame::kCmdProperties));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("ALARM - M03"), QStringLiteral("PUMP - M05")}))
        << "cancelled: not filled again";

    accept = true;
    ASSERT_TRUE(Frame().Commands().Execute(CIhmMacroFrame::kCmdProperties));
    SetMacroPropertiesEntry({});
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("ALARM - M03"), QStringLiteral("WELL - M05 - deep")}));
    EXPECT_EQ(frame->MacroBar().Combo().currentText(), QStringLiteral("WELL - M05 - deep"));
}

// "Afficher la MACRO" on a macro block's dialog shows that macro in the
// macro view and closes the dialog as OK.
TEST_F(MacroFrameWorkshop, TheBlockDialogsMacroButtonShowsTheMacro)
{
    CFctMacro* pump = AddMacro(QStringLiteral("PUMP"), 5);
    AddMacro(QStringLiteral("ALARM"), 3);
    CQtFctHost fctHost(MakeBlockParamDialog);
    SetFctHost(&fctHost);
    CFctPageFactoryScope pages(&GetBlockPageFactory());
    SetFctCompileHost(&project->GetCompileHost());
    bool shown = false;
    int result = -1;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto& host = dynamic_cast<CIhmDlgParam&>(dialog);
        host.Sheet().SetActivePage(0);
        auto* button = host.Commun().Item<QPushButton>(CIhmParamCommun::kShowMacro);
        shown = button && button->isVisibleTo(&dialog) && button->isEnabled();
        if (shown)
            button->click();
        else
            host.OnCommand(k52::ui::kIdCancel);
        result = dialog.result();
        return result;
    });
    pump->ShowParamDialog(0);
    SetFctHost(nullptr);
    ASSERT_TRUE(shown) << "the button of a macro block";
    EXPECT_EQ(result, k52::ui::kIdOk);
    CIhmMacroView* view = AsMacroView(frame->GetActiveView());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetShownMacro(), pump);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), frame);
}

// The macro frame the button shows takes the state of the window the user
// was in: maximised with a maximised edit frame, restored otherwise.
TEST_F(MacroFrameWorkshop, TheMacroButtonShowsTheMacroAsTheEditFrameWasShown)
{
    CFctMacro* pump = AddMacro(QStringLiteral("PUMP"), 5);
    CQtFctHost fctHost(MakeBlockParamDialog);
    SetFctHost(&fctHost);
    CFctPageFactoryScope pages(&GetBlockPageFactory());
    SetFctCompileHost(&project->GetCompileHost());
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto& host = dynamic_cast<CIhmDlgParam&>(dialog);
        host.Sheet().SetActivePage(0);
        host.Commun().Item<QPushButton>(CIhmParamCommun::kShowMacro)->click();
        return dialog.result();
    });
    CIhmEditFrame* edit = project->FindEditFrame();
    ASSERT_TRUE(edit);
    for (const bool maximized : {true, false, true}) {
        frame->hide();
        if (maximized)
            edit->showMaximized();
        else
            edit->showNormal();
        Frame().MdiArea()->setActiveSubWindow(edit);
        ASSERT_EQ(Frame().MdiArea()->activeSubWindow(), edit);
        pump->ShowParamDialog(0);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->isMaximized(), maximized) << maximized;
    }
    SetFctHost(nullptr);
}

// Two blocks drawn and selected in the maximised edit frame, then 42000.
void MakeAMacroOfTwoBlocks(MacroFrameWorkshop& workshop, CIhmEditFrame* edit)
{
    edit->showMaximized();
    CIhmBaseView* sheet = edit->GetFirstPane();
    for (int x : {200, 300}) {
        CFctBase* block = CFctGestFonction::CreateFonction(31);
        workshop.graph->InsertFonction(block, true, 0);
        auto* graphic = dynamic_cast<CGfxFonction*>(block->CreateGfxFonction());
        graphic->MoveTo({x, 100});
        sheet->Objects().Add(graphic);
        sheet->AddSelectionMark(graphic);
    }
    workshop.Frame().MdiArea()->setActiveSubWindow(edit);
    ASSERT_TRUE(workshop.State(42000).enabled);
    ASSERT_TRUE(workshop.Run(42000));
}

// The window's title names the program of the maximised edit frame; the
// frame's own title bar does when it is not maximised.
void ExpectTheTitleNamesTheProgram(MacroFrameWorkshop& workshop, CIhmEditFrame* edit)
{
    QCoreApplication::sendPostedEvents();
    const QString title = workshop.Frame().windowTitle();
    if (edit->isMaximized()) {
        EXPECT_TRUE(title.endsWith(QStringLiteral(" - [") + edit->windowTitle() + u']'))
            << title.toStdString() << " / " << edit->windowTitle().toStdString();
    } else {
        EXPECT_FALSE(title.contains(u'[')) << title.toStdString();
    }
}

// 42000 on two selected blocks makes macro 1 in one step, which the macro
// frame shows; Undo gives the program back, in the edit frame as the macro
// frame stood (maximised), not at the edit frame's own small size.
TEST_F(MacroFrameWorkshop, CreatingAMacroFromTheSelectionShowsItInTheMacroFrame)
{
    CIhmEditFrame* edit = project->FindEditFrame();
    MakeAMacroOfTwoBlocks(*this, edit);
    const std::vector<CFctMacro*> macros = graph->Macros();
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0]->GetNumber() >> 8, 1);
    EXPECT_EQ(project->GetUndoName(), QString::fromUtf8("Créer MACRO"));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->GetShownMacro(), macros[0]);
    EXPECT_EQ(frame->MacroBar().Combo().count(), 1);

    EXPECT_TRUE(frame->isMaximized());

    ASSERT_TRUE(Run(57643));
    EXPECT_TRUE(graph->Macros().empty()) << "Undo gives the blocks back";
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(edit->isMaximized());
    EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), edit);
    ExpectTheTitleNamesTheProgram(*this, edit);
}

// Undo gives the program back in its edit frame, shown and active, not
// minimised, with the window's title naming it.
void ExpectUndoShowsTheProgram(MacroFrameWorkshop& workshop, CIhmEditFrame* edit)
{
    ASSERT_TRUE(workshop.Run(57643));
    EXPECT_TRUE(workshop.graph->Macros().empty());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_FALSE(edit->isMinimized());
    EXPECT_EQ(workshop.Frame().MdiArea()->activeSubWindow(), edit);
    ExpectTheTitleNamesTheProgram(workshop, edit);
}

// Back in the program view first, then Undo.
TEST_F(MacroFrameWorkshop, UndoingAMacroCreationFromTheProgramViewKeepsTheProgramInTheTitle)
{
    CIhmEditFrame* edit = project->FindEditFrame();
    MakeAMacroOfTwoBlocks(*this, edit);
    ASSERT_TRUE(Run(36137));  // the macro bar's "Program view"
    EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), edit);
    ExpectTheTitleNamesTheProgram(*this, edit);
    ExpectUndoShowsTheProgram(*this, edit);
}

// The macro frame closed (which minimises it), then Undo: the program's
// edit frame is not minimised in its turn.
TEST_F(MacroFrameWorkshop, UndoingAMacroCreationAfterClosingTheMacroFrameLeavesTheProgramShown)
{
    CIhmEditFrame* edit = project->FindEditFrame();
    MakeAMacroOfTwoBlocks(*this, edit);
    frame->close();
    ASSERT_TRUE(frame->isMinimized());
    ExpectUndoShowsTheProgram(*this, edit);
}

// From the sheet: 42002 shows the one selected macro in the macro frame,
// maximised like the edit frame, also in a new document that has no macro
// view yet; 42004 exports it into
// the macro library with the macro-operation flag up for the export only,
// and shows the export's own text when it fails (here: a macro of the
// fixture has no compiled body).
TEST_F(MacroFrameWorkshop, TheSelectedMacroIsShownAndExportedFromTheSheet)
{
    CIhmEditFrame* edit = project->FindEditFrame();
    CIhmBaseView* sheet = edit->GetFirstPane();
    CFctMacro* pump = AddMacro(QStringLiteral("PUMP"), 5);
    auto* graphic = dynamic_cast<CGfxFonction*>(pump->CreateGfxFonction());
    graphic->MoveTo({200, 100});
    sheet->Objects().Add(graphic);
    sheet->AddSelectionMark(graphic);
    edit->showMaximized();
    Frame().MdiArea()->setActiveSubWindow(edit);
    ASSERT_TRUE(State(42002).enabled);
    ASSERT_TRUE(Run(42002));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->GetShownMacro(), pump);
    EXPECT_TRUE(frame->isMaximized()) << "as the edit frame was";

    IconWritingHost library;
    IFctLibraryHost* previousLibrary = GetFctLibraryHost();
    SetFctLibraryHost(&library);
    Frame().MdiArea()->setActiveSubWindow(edit);
    ASSERT_TRUE(State(42004).enabled);
    ASSERT_TRUE(Run(42004));
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();
    EXPECT_TRUE(QFileInfo(GetWizardFolder(QStringLiteral("PUMP")) + QStringLiteral("/data.dat")).size() > 0);
    EXPECT_NE(CFctGestWizard::Instance().FindByName(QStringLiteral("PUMP")), nullptr) << "the library reloaded";
    EXPECT_FALSE(project->IsBuildingMacro()) << "the flag is for the export only";
    EXPECT_FALSE(State(42004).enabled) << "the identifier is in the library now";

    // A file where another macro's library folder should be: the export
    // fails and shows its own text.
    CFctMacro* alarm = AddMacro(QStringLiteral("ALARM"), 3);
    QDir().mkpath(GetWizardLibraryRoot());
    QFile blocker(GetWizardFolder(QStringLiteral("ALARM")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto* second = dynamic_cast<CGfxFonction*>(alarm->CreateGfxFonction());
    second->MoveTo({400, 100});
    sheet->Objects().Add(second);
    sheet->ClearSelection(true, nullptr);
    sheet->AddSelectionMark(second);
    Frame().MdiArea()->setActiveSubWindow(edit);
    ASSERT_TRUE(Run(42004));
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_FALSE(host.shown().front().text.isEmpty());
    EXPECT_EQ(CFctGestWizard::Instance().FindByName(QStringLiteral("ALARM")), nullptr);
    EXPECT_FALSE(project->IsBuildingMacro());
    QFile::remove(GetWizardFolder(QStringLiteral("ALARM")));
    RemoveWizardFolder(GetWizardFolder(QStringLiteral("PUMP")));
    SetFctLibraryHost(previousLibrary);
}

// The zoom strip shows the zoom of the view the keys reach, and the zoom
// keys act on it: the macro frame that "Afficher la MACRO" of a macro
// block's context menu brings up gives the keys to its macro view, not to
// its list of macros, as it does when another macro is chosen in the list.
TEST_F(MacroFrameWorkshop, TheZoomStripFollowsTheMacroViewShownAndChosenInTheList)
{
    CIhmEditFrame* edit = project->FindEditFrame();
    ASSERT_TRUE(edit);
    auto* sheet = dynamic_cast<CIhmBaseView*>(edit->GetFirstPane());
    ASSERT_TRUE(sheet);
    CFctMacro* pump = AddMacro(QStringLiteral("PUMP"), 5);
    CFctMacro* alarm = AddMacro(QStringLiteral("ALARM"), 3);
    auto* graphic = dynamic_cast<CGfxFonction*>(pump->CreateGfxFonction());
    graphic->MoveTo({200, 100});
    sheet->Objects().Add(graphic);
    k52::ui::ControlBar* bar = Frame().Bar(BarKind::ZoomGauge);
    auto* strip = bar ? dynamic_cast<CIhmK7BarZoomJauge*>(bar->widget()) : nullptr;
    ASSERT_TRUE(strip);
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    Frame().MdiArea()->setActiveSubWindow(edit);
    const auto keys = [](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    const auto client = [](CIhmBaseView* view, BasePoint point) {
        const BasePoint at = view->DocToClientPoint(point, 1);
        return QPoint(at.x, at.y);
    };

    // The program's sheet clicked and zoomed in twice.
    QTest::mouseClick(sheet->Viewport(), Qt::LeftButton, Qt::NoModifier, client(sheet, {150, 300}));
    keys(Qt::Key_Plus);
    keys(Qt::Key_Plus);
    const int program = sheet->GetZoomPercent();
    ASSERT_NE(program, 100);
    ASSERT_EQ(strip->GetZoom(), static_cast<unsigned>(program));

    // The macro block's context menu: "Afficher la MACRO".
    std::vector<unsigned> offered;
    Frame().SetPopupRunner([&offered](QMenu& menu, const QPoint&) -> QAction* {
        QAction* show = nullptr;
        for (QAction* action : menu.actions()) {
            offered.push_back(k52::ui::ActionCommand(action));
            if (k52::ui::ActionCommand(action) == 42002 && action->isEnabled())
                show = action;
        }
        return show;
    });
    const BaseRect block = graphic->Rect();
    QTest::mouseClick(sheet->Viewport(), Qt::RightButton, Qt::NoModifier,
                      client(sheet, {(block.left + block.right) / 2, (block.top + block.bottom) / 2}));
    Frame().SetPopupRunner({});
    QCoreApplication::processEvents();
    ASSERT_NE(std::find(offered.begin(), offered.end(), 42002u), offered.end());
    auto* pumpView = dynamic_cast<CIhmBaseView*>(frame->GetActiveView());
    ASSERT_TRUE(pumpView);
    ASSERT_EQ(frame->GetShownMacro(), pump);
    ASSERT_EQ(Frame().MdiArea()->activeSubWindow(), frame);
    EXPECT_EQ(QApplication::focusWidget(), pumpView);
    EXPECT_EQ(strip->GetZoom(), static_cast<unsigned>(pumpView->GetZoomPercent()));

    // Zoomed out there: the macro's view, not the program's.
    keys(Qt::Key_Minus);
    EXPECT_EQ(sheet->GetZoomPercent(), program);
    EXPECT_LT(pumpView->GetZoomPercent(), 100);
    EXPECT_EQ(strip->GetZoom(), static_cast<unsigned>(pumpView->GetZoomPercent()));

    // The other macro chosen in the list, with the mouse and the keys.
    QComboBox& combo = frame->MacroBar().Combo();
    QTest::mouseClick(&combo, Qt::LeftButton);
    QCoreApplication::processEvents();
    QWidget* list = combo.view();
    ASSERT_TRUE(list && list->isVisible());
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->GetShownMacro(), alarm);
    auto* alarmView = dynamic_cast<CIhmBaseView*>(frame->GetActiveView());
    ASSERT_TRUE(alarmView);
    ASSERT_NE(alarmView, pumpView);
    EXPECT_EQ(QApplication::focusWidget(), alarmView);
    EXPECT_EQ(strip->GetZoom(), static_cast<unsigned>(alarmView->GetZoomPercent()));
    keys(Qt::Key_Plus);
    EXPECT_GT(alarmView->GetZoomPercent(), 100);
    EXPECT_LT(pumpView->GetZoomPercent(), 100);
    EXPECT_EQ(strip->GetZoom(), static_cast<unsigned>(alarmView->GetZoomPercent()));
}

// The program view button restores an iconic edit frame on its program.
// The print preview chosen from the File menu, as a person chooses it, in
// the maximised macro frame and then in the program's frame: while the
// preview shows, the menu bar is hidden and the frame's title bar with it
// comes back above the frame's views, its own bar (the macro bar, the title
// block) hides and its views start below that title bar; afterwards the bar
// is back and the views reach the top again.
TEST_F(MacroFrameWorkshop, APrintPreviewHidesTheFramesOwnBarAndKeepsItsTitleBarClear)
{
    CFctMacro* pump = AddMacro(QStringLiteral("PUMP"), 5);
    CIhmEditFrame* edit = project->FindEditFrame();
    ASSERT_TRUE(edit && edit->GetTitleBlockBar());
    edit->showMaximized();
    ShowMacroInDocument(*project, *pump);
    ASSERT_EQ(Frame().MdiArea()->activeSubWindow(), frame);
    ASSERT_TRUE(frame->isMaximized());

    const auto titleBarHeight = [](QMdiSubWindow& window) {
        QStyleOptionTitleBar option;
        option.initFrom(&window);
        option.titleBarFlags = window.windowFlags();
        option.titleBarState = int(window.windowState());
        return window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window);
    };
    const auto choosePreview = [&] {
        QMenuBar& bar = *Frame().menuBar();
        QAction* file = nullptr;
        for (QAction* action : bar.actions())
            if (action->text() == LoadResString(35092))  // "&Fichier"
                file = action;
        if (!file || !file->menu())
            return false;
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(file).center());
        for (QAction* item : file->menu()->actions())
            if (item->text().section(u'\t', 0, 0) == LoadResString(35039)) {  // "Aperçu a&vant impression"
                QTest::mouseClick(file->menu(), Qt::LeftButton, {}, file->menu()->actionGeometry(item).center());
                return true;
            }
        return false;
    };
    struct Case {
        const char* frame;
        QMdiSubWindow* window;
        QWidget* ownBar;
    };
    for (const Case& c : {Case{"the macro frame", frame, &frame->MacroBar()},
                          Case{"the program's frame", edit, edit->GetTitleBlockBar()}}) {
        SCOPED_TRACE(c.frame);
        if (c.window == edit)
            for (QAction* action : frame->MacroBar().actions())
                if (k52::ui::ActionCommand(action) == CIhmMacroFrame::kCmdProgramView)
                    QTest::mouseClick(frame->MacroBar().widgetForAction(action), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_EQ(Frame().MdiArea()->activeSubWindow(), c.window);
        ASSERT_TRUE(c.ownBar->isVisible());
        bool previewed = false;
        k52::ui::ModalHookScope hook([&](QDialog&) {
            QCoreApplication::processEvents();
            previewed = true;
            EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), c.window);
            EXPECT_TRUE(c.window->isMaximized());
            EXPECT_FALSE(Frame().menuBar()->isVisible());
            EXPECT_FALSE(c.ownBar->isVisible());
            EXPECT_GE(c.window->widget()->y(), titleBarHeight(*c.window)) << "the views clear the title bar";
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(choosePreview());
        QCoreApplication::processEvents();
        EXPECT_TRUE(previewed);
        EXPECT_TRUE(Frame().menuBar()->isVisible());
        EXPECT_TRUE(c.ownBar->isVisible());
        EXPECT_EQ(c.window->widget()->y(), 0) << "the title bar is in the menu bar again";
    }
}

TEST_F(MacroFrameWorkshop, TheProgramViewRestoresTheEditFrame)
{
    CIhmEditFrame* edit = project->FindEditFrame();
    ASSERT_TRUE(edit);
    edit->SwitchView(CIhmEditFrame::kCmdParamView);
    edit->showMinimized();
    ASSERT_TRUE(frame->Execute(CIhmMacroFrame::kCmdProgramView));
    EXPECT_FALSE(edit->isMinimized());
    EXPECT_EQ(edit->GetActiveViewKind(), kViewEdit);
}

}  // namespace
