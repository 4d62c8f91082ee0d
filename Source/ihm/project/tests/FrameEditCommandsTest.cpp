// The main frame's editing and view commands: block numbers and comments
// of the whole program, the program and parameter view states, the states
// of the clipboard and document commands, and the block search.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <QLineEdit>

#include "WorkshopFixture.h"
#include "base/BaseObjet.h"
#include "fct/FctServices.h"
#include "project/AppFileCommands.h"
#include "project/BlockSearch.h"
#include "dialogs/IhmDlgFind.h"
#include "project/FrameEditCommands.h"
#include "project/PreferencesCommand.h"

namespace {

using FrameEditFixture = WorkshopFixture;

// Hiding every block number is one "Paramètres" step that undo takes back;
// hiding every comment opens none. The checks follow the flag.
TEST_F(FrameEditFixture, BlockNumbersInOneStepCommentsInNone)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    ASSERT_FALSE(project->CanUndo());
    ASSERT_TRUE(Run(kCmdCommentsNone));
    EXPECT_FALSE(project->CanUndo());
    ASSERT_TRUE(Run(kCmdNumbersNone));
    EXPECT_FALSE(GetShowBlockNumbers());
    EXPECT_TRUE(State(kCmdNumbersNone).checked);
    EXPECT_FALSE(State(kCmdNumbersAll).checked);
    ASSERT_TRUE(project->CanUndo());
    EXPECT_EQ(project->GetUndoName(), QStringLiteral("Paramètres"));
    ASSERT_TRUE(Run(kCmdNumbersAll));
    EXPECT_TRUE(GetShowBlockNumbers());
    EXPECT_TRUE(State(kCmdNumbersAll).checked);
    SetShowBlockNumbers(true);
}

// Without a view the clipboard commands that need one are off, the others
// on; the document commands follow the document; an imported program only
// shows its program view.
TEST_F(FrameEditFixture, CommandStateTables)
{
    ASSERT_TRUE(workshop->Create());
    struct Row {
        unsigned command;
        bool withoutDocument;
    };
    const Row documentRows[] = {
        {CAppFileCommands::kCmdFilePrintSetup, false}, {57607, false}, {57609, false},
        {CAppFileCommands::kCmdImportProgram, false},  {kCmdPreferences, true},
    };
    for (const Row& row : documentRows)
        EXPECT_EQ(State(row.command).enabled, row.withoutDocument) << row.command;
    EXPECT_FALSE(State(kCmdProgramView).enabled);
    EXPECT_FALSE(State(kCmdParameterView).enabled);

    // Paste follows the process-wide clipboard: start from an empty one.
    QGuiApplication::clipboard()->clear();
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    for (const Row& row : documentRows)
        EXPECT_TRUE(State(row.command).enabled) << row.command;
    const std::pair<unsigned, bool> clipboard[] = {
        {kCmdEditClear, false}, {kCmdEditCopy, false},     {kCmdEditCut, false}, {kCmdEditPaste, false},
        {kCmdEditFind, true},   {kCmdEditSelectAll, true}, {32917, true},        {32981, true},
    };
    for (const auto& [command, enabled] : clipboard)
        EXPECT_EQ(State(command).enabled, enabled) << command;
    EXPECT_TRUE(State(kCmdProgramView).enabled);
    EXPECT_TRUE(State(kCmdParameterView).enabled);

    project->SetImportDocument(true);
    EXPECT_TRUE(State(kCmdProgramView).enabled);
    EXPECT_FALSE(State(kCmdParameterView).enabled);
    project->SetImportDocument(false);

    project->SetFrontPanelDocument(true);
    for (const Row& row : documentRows)
        EXPECT_FALSE(State(row.command).enabled) << row.command;
    project->SetFrontPanelDocument(false);
}

// The search: a changed match case alone starts again from the first
// result; at the end "no other block" answers until something changes; no
// result at all is told apart.
TEST(BlockSearch, RestartsOnAnyChangeAndRepeatsTheEnd)
{
    CBaseObjet first, second;
    int collected = 0;
    QString asked;
    const CBlockSearch::Collector collect = [&](const QString& text, bool, bool) {
        ++collected;
        asked = text;
        return text.compare(QStringLiteral("NONE"), Qt::CaseInsensitive) == 0
                   ? std::vector<CBaseObjet*>{}
                   : std::vector<CBaseObjet*>{&first, &second};
    };
    CBlockSearch search;
    CBaseObjet* shown = nullptr;
    using Answer = CBlockSearch::Answer;
    EXPECT_EQ(search.FindNext(QStringLiteral("b1"), false, false, collect, shown), Answer::Found);
    EXPECT_EQ(asked, QStringLiteral("B1")) << "without match case the text is upper-cased";
    EXPECT_EQ(shown, &first);
    EXPECT_EQ(search.FindNext(QStringLiteral("b1"), false, false, collect, shown), Answer::Found);
    EXPECT_EQ(shown, &second);
    EXPECT_EQ(search.FindNext(QStringLiteral("b1"), false, false, collect, shown), Answer::NoOther);
    EXPECT_EQ(search.FindNext(QStringLiteral("b1"), false, false, collect, shown), Answer::NoOther);
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(search.FindNext(QStringLiteral("b1"), true, false, collect, shown), Answer::Found);
    EXPECT_EQ(asked, QStringLiteral("b1"));
    EXPECT_EQ(shown, &first);
    EXPECT_EQ(collected, 2);
    EXPECT_EQ(search.FindNext(QStringLiteral("none"), true, false, collect, shown), Answer::NoneFound);
    EXPECT_EQ(shown, nullptr);
    search.Reset();
    EXPECT_FALSE(search.HasResults());
    EXPECT_EQ(search.LastShown(), nullptr);
}

// The find command opens one modeless dialog; a search in a program
// without blocks answers 37011; closing the dialog forgets the search.
TEST_F(FrameEditFixture, FindDialogSearchesTheProgram)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    ASSERT_TRUE(Run(kCmdEditFind));
    auto* dialog = Frame().findChild<CIhmDlgFind*>();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isModal());
    Run(kCmdEditFind);
    EXPECT_EQ(Frame().findChildren<CIhmDlgFind*>().size(), 1);
    dialog->TextEdit()->setText(QStringLiteral("B1"));
    emit dialog->FindNext();
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown().back().text, QStringLiteral("Aucun bloc trouvé"));
    EXPECT_TRUE(FrameBlockSearch().HasResults());
    dialog->close();
    EXPECT_FALSE(FrameBlockSearch().HasResults());
}

}  // namespace
