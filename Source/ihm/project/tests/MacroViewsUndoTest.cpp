// Undo and Redo read the program back, the views of its macros with it: the
// views of the macros they replaced leave the macro frame and the document
// once the step is over, and no caller of the step meets a view deleted
// under its feet.
#include "MacroWorkshop.h"

#include "views/IhmEditFrame.h"
#include "views/IhmMacroFrame.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <vector>

namespace macro_views_undo_test {

struct MacroViewsUndoTest : MacroWorkshop {
    // The workshop's own host: the macro views live in the macro frame.
    MacroViewsUndoTest() { SetDocCommandHost(previousHost); }

    // Two linked NOT blocks on the program's sheet, selected, made a macro
    // by the command.
    bool MakeMacro()
    {
        CGfxObjet* a = Place(kNot, 300, 200);
        CGfxObjet* b = Place(kNot, 400, 200);
        if (!Link(a, b))
            return false;
        Select({a, b});
        Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
        return Run(42000) && static_cast<CFctGraphe&>(Program()).Macros().size() == 1;
    }
    // A key with Ctrl on the program's sheet, its frame active, as a person
    // presses it there.
    void PressOnProgram(Qt::Key key)
    {
        Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
        view->setFocus();
        QTest::keyClick(view, key, Qt::ControlModifier);
    }
    // The program's loop turns until it waits with nothing to do, as it
    // does once a person's key is handled.
    static void LetTheLoopIdle()
    {
        QEventLoop loop;
        const QMetaObject::Connection idle = QObject::connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
            [&loop] { loop.quit(); }, Qt::QueuedConnection);
        QTimer guard;  // a generous guard, never the expected path
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(10000);
        loop.exec();
        QObject::disconnect(idle);
    }
    // The macro views of the document; the frame holds those and no other.
    std::vector<CIhmMacroView*> MacroViews(CIhmMacroFrame& frame)
    {
        std::vector<CIhmMacroView*> listed;
        for (k52::ui::View* shown : static_cast<k52::ui::Document&>(*project).GetViews())
            if (CIhmMacroView* macroView = AsMacroView(shown))
                listed.push_back(macroView);
        EXPECT_EQ(static_cast<std::size_t>(frame.findChildren<CIhmMacroView*>().size()), listed.size())
            << "the frame holds the document's macro views only";
        return listed;
    }
};

// Each step after the creation: its key, and the macros there are after it.
struct Step {
    const char* name;
    Qt::Key key;
    std::size_t macros;
};

// However often the creation is undone and redone, there is one macro view
// per macro of the program once each step is over. Until then the views
// of the step's callers stay alive, empty, in the frame; the frame's shown
// view is the view of the macro there is.
TEST_F(MacroViewsUndoTest, UndoAndRedoOfACreationLeaveNoViewOfAMacroGone)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    Frame().resize(800, 600);
    Frame().show();
    ASSERT_TRUE(MakeMacro());
    // The keys of Undo and Redo reach the active window.
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    CIhmMacroFrame* frame = project->FindMacroFrame();
    ASSERT_NE(frame, nullptr);
    auto& graph = static_cast<CFctGraphe&>(Program());
    LetTheLoopIdle();
    ASSERT_EQ(MacroViews(*frame).size(), 1u);

    const Step steps[] = {{"undo", Qt::Key_Z, 0}, {"redo", Qt::Key_Y, 1}, {"undo", Qt::Key_Z, 0},
                          {"redo", Qt::Key_Y, 1}, {"undo", Qt::Key_Z, 0}, {"redo", Qt::Key_Y, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        std::vector<QPointer<CIhmMacroView>> before;
        for (CIhmMacroView* macroView : MacroViews(*frame))
            before.emplace_back(macroView);
        PressOnProgram(step.key);
        ASSERT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();
        ASSERT_EQ(graph.Macros().size(), step.macros);
        for (const QPointer<CIhmMacroView>& former : before)
            EXPECT_FALSE(former.isNull()) << "a view deleted while the step still ran";
        LetTheLoopIdle();
        const std::vector<CIhmMacroView*> after = MacroViews(*frame);
        EXPECT_EQ(after.size(), step.macros);
        if (step.macros == 1) {
            EXPECT_EQ(after.front(), graph.Macros().front()->GetMacroDef()->GetMacroView());
        }
    }
    // The macro there is shows in the one view of its definition.
    CFctMacro* macro = graph.Macros().front();
    ShowMacroInDocument(*project, *macro);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->GetShownMacro(), macro);
    EXPECT_EQ(AsMacroView(frame->GetActiveView()), macro->GetMacroDef()->GetMacroView());
    LetTheLoopIdle();
    EXPECT_EQ(MacroViews(*frame).size(), 1u);
}

}  // namespace macro_views_undo_test
