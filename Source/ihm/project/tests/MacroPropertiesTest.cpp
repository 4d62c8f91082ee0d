// The macro's properties changed from the macro frame's toolbar, in the
// workshop's window: the dialog's OK that changed the macro is one step of
// the program, to save, undo and redo; a Cancel or an OK that changed
// nothing leaves the program as it was.
#include "MacroWorkshop.h"

#include "controls/IhmCtrlGrid.h"
#include "dialogs/IhmDlgConfigMacro.h"
#include "fct/FctWizardFolder.h"
#include "project/AppFileCommands.h"
#include "project/ProjectCommandHost.h"
#include "shell/ProgramFolders.h"
#include "toolbars/IhmK5BarMacro.h"
#include "views/IhmEditFrame.h"
#include "views/IhmMacroFrame.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <functional>

namespace {

constexpr unsigned kCmdCreateMacro = 42000;
constexpr unsigned kCmdUndo = 57643;
constexpr unsigned kCmdRedo = 57644;
constexpr std::uint32_t kUndoPropertiesName = 39020;

using Dialog = CIhmDlgConfigMacro;

// The macro views of the workshop's own macro frame, not the fixture's
// stand-in sub-windows: the toolbar button is the frame's.
struct MacroPropertiesWorkshop : MacroWorkshop {
    MacroPropertiesWorkshop()
    {
        SetDocCommandHost(previousHost);
        Frame().resize(900, 700);
        Frame().show();
    }

    // Macro 1 over two linked gates fed from a gate outside and feeding
    // another: one input and one output. Shown in the macro frame.
    CFctMacro* MakeShownMacro()
    {
        CGfxObjet* a = Place(kNot, 300, 200);
        CGfxObjet* b = Place(kNot, 400, 200);
        Link(a, b);
        Link(Place(kNot, 150, 200), a);
        Link(b, Place(kNot, 600, 200));
        Select({a, b});
        Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
        if (!Run(kCmdCreateMacro))
            return nullptr;
        CFctMacro* macro = Macro(*project);
        if (macro)
            ShowMacroInDocument(*project, *macro);
        return macro;
    }
    static CFctMacro* Macro(CIhmFrameProjetDoc& program)
    {
        auto* graph = dynamic_cast<CFctGraphe*>(program.GetGraphe());
        return graph && graph->Macros().size() == 1 ? graph->Macros().front() : nullptr;
    }
    // Name and input 1's label of the program's macro, as "name|label".
    static QString Identity(CIhmFrameProjetDoc& program)
    {
        CFctMacro* macro = Macro(program);
        CFctMacroDef* definition = macro ? macro->GetMacroDef() : nullptr;
        return definition ? definition->GetMacroName() + u'|' + definition->GetInputLabel(0) : QStringLiteral("?");
    }
    bool Modified() { return static_cast<k52::ui::Document*>(project)->IsModified(); }

    // Clicks the macro frame's "Change the properties" button; `user` acts
    // in the dialog it shows, which is then ended by `button`.
    bool ClickProperties(const std::function<void(Dialog&)>& user, int button)
    {
        CIhmK5BarMacro& bar = project->FindMacroFrame()->MacroBar();
        QWidget* widget = nullptr;
        for (QAction* action : bar.actions())
            if (k52::ui::ActionCommand(action) == CIhmMacroFrame::kCmdProperties)
                widget = bar.widgetForAction(action);
        if (!widget || !widget->isVisible())
            return false;
        bool shown = false;
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto* config = dynamic_cast<Dialog*>(&dialog);
            if (!config)
                return int(k52::ui::kIdCancel);
            shown = true;
            config->show();
            user(*config);
            QTest::mouseClick(config->Item<QPushButton>(button), Qt::LeftButton);
            const int result = config->result();
            config->hide();
            return result;
        });
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        return shown;
    }
    // The user's typing: the name replaced, input 1's label typed in place.
    static void Type(Dialog& dialog, const QString& name, const QString& label)
    {
        QLineEdit* nameEdit = dialog.Item<QLineEdit>(Dialog::kName);
        nameEdit->setFocus();
        nameEdit->selectAll();
        QTest::keyClicks(nameEdit, name);
        CIhmCtrlGrid& grid = dialog.InputsGrid();
        const QRect cell = grid.visualItemRect(grid.item(0, Dialog::kNameColumn));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        auto* editor = grid.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "the label is edited in place";
        editor->selectAll();
        QTest::keyClicks(editor, label);
        QTest::keyClick(editor, Qt::Key_Return);
    }
};

// Cancel after typing and an OK that changed nothing record nothing: the
// program stays saved and the step to undo is the one before.
TEST_F(MacroPropertiesWorkshop, ACancelOrAnOkWithoutChangeRecordsNothing)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(MakeShownMacro(), nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(SaveAs(folder.filePath(QStringLiteral("Macro.pk7"))));
    ASSERT_FALSE(Modified());
    const QString identity = Identity(*project);
    const QString undoName = project->GetUndoName();
    struct Case {
        const char* what;
        std::function<void(Dialog&)> user;
        int button;
    };
    const Case cases[] = {
        {"typed, then Cancel", [](Dialog& dialog) { Type(dialog, QStringLiteral("Pompe"), QStringLiteral("GO")); },
         Dialog::kCancel},
        {"OK at once", [](Dialog&) {}, Dialog::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ClickProperties(c.user, c.button));
        EXPECT_EQ(Identity(*project), identity);
        EXPECT_FALSE(Modified());
        EXPECT_EQ(project->GetUndoName(), undoName);
    }
}

// After the properties' step is undone, a Cancel after typing or an OK
// that changed nothing keeps the history: Redo still gives the new name
// back, and Undo still names the macro's creation.
TEST_F(MacroPropertiesWorkshop, AfterAnUndoACancelOrAnOkWithoutChangeKeepsTheRedo)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(MakeShownMacro(), nullptr);
    const QString creation = project->GetUndoName();
    ASSERT_TRUE(ClickProperties(
        [](Dialog& dialog) { Type(dialog, QStringLiteral("Pompe"), QStringLiteral("GO")); }, Dialog::kOk));
    ASSERT_TRUE(Run(kCmdUndo));
    const QString before = Identity(*project);
    ASSERT_TRUE(project->CanRedo());
    ASSERT_EQ(project->GetRedoName(), LoadResString(kUndoPropertiesName));
    ASSERT_EQ(project->GetUndoName(), creation);

    struct Case {
        const char* what;
        std::function<void(Dialog&)> user;
        int button;
    };
    const Case cases[] = {
        {"typed, then Cancel", [](Dialog& dialog) { Type(dialog, QStringLiteral("Vanne"), QStringLiteral("ON")); },
         Dialog::kCancel},
        {"OK at once", [](Dialog&) {}, Dialog::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ClickProperties(c.user, c.button));
        EXPECT_EQ(Identity(*project), before);
        EXPECT_TRUE(project->CanRedo());
        EXPECT_EQ(project->GetRedoName(), LoadResString(kUndoPropertiesName));
        EXPECT_EQ(project->GetUndoName(), creation);
    }
    ASSERT_TRUE(Run(kCmdRedo));
    EXPECT_EQ(Identity(*project), QStringLiteral("Pompe|GO"));
}

// A macro of the library ("M01") with its own help sheet, renamed "PMP" in
// the program: the old identifier keeps its sheet whatever Undo, Redo and
// Save follow, so that the dialog shows the custom help again once Undo
// has given the identifier back; the new identifier's copy stays too.
TEST_F(MacroPropertiesWorkshop, TheHelpSheetOutlivesTheUndoOfANewIdentifier)
{
    ASSERT_TRUE(libraries);
    QTemporaryDir data;
    SetUserDataFolderOverride(data.path() + u'/');
    struct Restore {
        ~Restore() { SetUserDataFolderOverride({}); }
    } restore;
    ASSERT_TRUE(QDir().mkpath(GetWizardFolder(QStringLiteral("M01"))));
    const QString oldSheet = GetDocPdfPath(QStringLiteral("M01"), QStringLiteral("M01"));
    const QString newSheet = GetDocPdfPath(QStringLiteral("PMP"), QStringLiteral("M01"));
    {
        QFile sheet(oldSheet);
        ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
        sheet.write("%PDF help");
    }
    ASSERT_NE(MakeShownMacro(), nullptr);
    const auto identifier = [this] {
        CFctMacro* macro = Macro(*project);
        return macro && macro->GetMacroDef() ? macro->GetMacroDef()->GetIdentifier() : QStringLiteral("?");
    };
    ASSERT_EQ(identifier(), QStringLiteral("M01"));

    ASSERT_TRUE(ClickProperties(
        [](Dialog& dialog) {
            EXPECT_TRUE(dialog.Item<QRadioButton>(Dialog::kHelpCustom)->isChecked()) << "the sheet of M01";
            auto* edit = dialog.Item<QPlainTextEdit>(Dialog::kIdentifier);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("PMP"));
        },
        Dialog::kOk));
    ASSERT_EQ(identifier(), QStringLiteral("PMP"));
    EXPECT_TRUE(QFile::exists(newSheet));

    QTemporaryDir folder;
    ASSERT_TRUE(SaveAs(folder.filePath(QStringLiteral("Help.pk7"))));
    struct Move {
        const char* what;
        unsigned command;
        const char* identifier;
    };
    const Move moves[] = {{"Undo", kCmdUndo, "M01"},
                          {"Save", CIhmFrameProjetDoc::kCmdFileSave, "M01"},
                          {"Redo", kCmdRedo, "PMP"},
                          {"Save", CIhmFrameProjetDoc::kCmdFileSave, "PMP"},
                          {"Undo", kCmdUndo, "M01"}};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        ASSERT_TRUE(Run(m.command));
        ASSERT_EQ(identifier(), QString::fromLatin1(m.identifier));
        EXPECT_TRUE(HasDocPdf(QStringLiteral("M01")));
        EXPECT_TRUE(QFile::exists(newSheet));
    }
    // The dialog shows the old identifier's own help again.
    ASSERT_TRUE(ClickProperties(
        [](Dialog& dialog) {
            EXPECT_TRUE(dialog.Item<QRadioButton>(Dialog::kHelpCustom)->isChecked()) << "the sheet of M01";
        },
        Dialog::kCancel));
    EXPECT_TRUE(HasDocPdf(QStringLiteral("M01")));
}

// OK after a new name and input 1's label: one step named as the
// properties, the program to save (Close asks), Undo gives the old name
// and label back, Redo the new ones, and the saved file keeps them.
TEST_F(MacroPropertiesWorkshop, AnOkThatChangesTheMacroIsOneStepToSave)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(MakeShownMacro(), nullptr);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Macro.pk7"));
    ASSERT_TRUE(SaveAs(path));
    ASSERT_FALSE(Modified());
    const QString before = Identity(*project);
    const QString after = QStringLiteral("Pompe|GO");
    ASSERT_NE(before, after);

    ASSERT_TRUE(ClickProperties(
        [](Dialog& dialog) { Type(dialog, QStringLiteral("Pompe"), QStringLiteral("GO")); }, Dialog::kOk));
    EXPECT_EQ(Identity(*project), after);
    EXPECT_TRUE(Modified());
    EXPECT_EQ(project->GetUndoName(), LoadResString(kUndoPropertiesName));

    // Close asks to save; Cancel keeps the program open.
    const std::size_t boxes = host.shown().size();
    host.Answer(k52::platform::kAnswerCancel);
    Run(CIhmFrameProjetDoc::kCmdFileClose);
    QCoreApplication::processEvents();
    ASSERT_EQ(host.shown().size(), boxes + 1) << "the save question";
    ASSERT_EQ(Only(), project) << "still open";

    ASSERT_TRUE(Run(kCmdUndo));
    EXPECT_EQ(Identity(*project), before);
    ASSERT_TRUE(Run(kCmdRedo));
    EXPECT_EQ(Identity(*project), after);

    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileSave));
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    CIhmFrameProjetDoc* reopened = Only();
    ASSERT_NE(reopened, nullptr);
    project = nullptr;
    EXPECT_EQ(reopened->GetPathName(), path);
    EXPECT_EQ(Identity(*reopened), after);
}

}  // namespace
