// The red frames of a program check, as the person sees them on screen: the
// blocks the compiler flags are framed in the view that draws them, those of
// a macro in the macro view, and a later check frames only what it flags.
#include "FlushedFrame.h"
#include "MacroWorkshop.h"
#include "MenuChoice.h"

#include "dialogs/IhmDlgAnim.h"
#include "dialogs/IhmDlgCompilation.h"
#include "platform/ui/ModalRun.h"
#include "toolbars/IhmK5BarMacro.h"
#include "views/IhmEditFrame.h"
#include "views/IhmMacroFrame.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

constexpr std::uint32_t kControllerMenu = 35101;  // "Contrôle&ur"
constexpr std::uint32_t kTextCheckProgram = 35143;  // "&Vérifier le programme"
constexpr unsigned kCmdShowMacro = 42002;  // "Afficher la MACRO"

struct CompileMarksTest : MacroWorkshop {
    // The workshop's own host: macro views in its macro frame.
    CompileMarksTest() { SetDocCommandHost(previousHost); }
    void SetUp() override
    {
        ASSERT_TRUE(libraries);
        ASSERT_NE(view, nullptr);
        Frame().resize(900, 700);
        Frame().show();
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        project->FindEditFrame()->showMaximized();
        Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
    }

    // The controller menu's check, its wait window run to the end and its
    // results closed with OK.
    void CheckProgram()
    {
        k52::ui::ModalHookScope dialogs([](QDialog& dialog) {
            if (auto* results = dynamic_cast<CIhmDlgCompilation*>(&dialog)) {
                QTest::mouseClick(results->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
                return results->result();
            }
            if (dynamic_cast<CIhmDlgAnim*>(&dialog))
                return dialog.exec();
            ADD_FAILURE() << "unexpected dialog " << dialog.metaObject()->className();
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(ChooseMenuItem(Frame(), kControllerMenu, kTextCheckProgram));
    }

    // The macro bar's "Vue programme" clicked.
    void ProgramView(CIhmMacroFrame& frame)
    {
        for (QAction* action : frame.MacroBar().actions())
            if (k52::ui::ActionCommand(action) == CIhmMacroFrame::kCmdProgramView)
                QTest::mouseClick(frame.MacroBar().widgetForAction(action), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The block's "Afficher la MACRO" chosen in its context menu.
    void ShowMacroOf(CGfxObjet& macroBlock)
    {
        bool offered = false;
        Frame().SetPopupRunner([&offered](QMenu& menu, const QPoint&) -> QAction* {
            for (QAction* action : menu.actions())
                if (k52::ui::ActionCommand(action) == kCmdShowMacro && action->isEnabled()) {
                    offered = true;
                    return action;
                }
            return nullptr;
        });
        const BaseRect r = macroBlock.Rect();
        const BasePoint at = view->DocToClientPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 1);
        QTest::mouseClick(view->Viewport(), Qt::RightButton, Qt::NoModifier, QPoint(at.x, at.y));
        Frame().SetPopupRunner({});
        QCoreApplication::processEvents();
        EXPECT_TRUE(offered) << "the macro block's menu offers it";
    }

    // Whether the screen shows a red line along each side of the graphic,
    // just inside it, in the view.
    static bool FramedInRed(CIhmBaseView& in, const CGfxObjet& graphic)
    {
        in.Viewport()->update();
        QCoreApplication::processEvents();
        const QImage shown = FlushedFrame(*in.Viewport());
        if (shown.isNull())
            return false;
        const BaseRect r = graphic.Rect();
        const BasePoint topLeft = in.DocToClientPoint({r.left, r.top}, 1);
        const BasePoint bottomRight = in.DocToClientPoint({r.right - 1, r.bottom - 1}, 1);
        const QPoint middle((topLeft.x + bottomRight.x) / 2, (topLeft.y + bottomRight.y) / 2);
        const auto red = [&shown](QPoint at) {
            if (!shown.valid(at))
                return false;
            const QColor colour = shown.pixelColor(at);
            return colour.red() > 200 && colour.green() < 80 && colour.blue() < 80;
        };
        // From each side's middle a few pixels inwards.
        const struct {
            QPoint edge;
            QPoint inwards;
        } sides[] = {{{middle.x(), topLeft.y}, {0, 1}},
                     {{middle.x(), bottomRight.y}, {0, -1}},
                     {{topLeft.x, middle.y()}, {1, 0}},
                     {{bottomRight.x, middle.y()}, {-1, 0}}};
        for (const auto& side : sides) {
            bool found = false;
            for (int step = 0; step < 6 && !found; ++step)
                found = red(side.edge + side.inwards * step);
            if (!found)
                return false;
        }
        return true;
    }

    // The block graphics of a view.
    static std::vector<CGfxObjet*> BlockGraphics(CIhmBaseView& in)
    {
        std::vector<CGfxObjet*> graphics;
        for (CBaseObjet* element : in.Objects().Elements())
            if (element->GetKind() == BaseKind::kGfxFonction)
                graphics.push_back(AsGfx(element));
        return graphics;
    }
};

// A lone step made into a macro: no initial step reaches it. The check frames
// it in the macro view it brings up, and the macro shown again from its
// block's menu still has it framed.
TEST_F(CompileMarksTest, AStepTheCheckFlagsInAMacroIsFramedInRedInTheMacroView)
{
    Select({Place(kStep, 300, 200)});
    ASSERT_TRUE(Run(42000));
    CIhmMacroFrame* frame = project->FindMacroFrame();
    ASSERT_NE(frame, nullptr);
    CIhmMacroView* macroView = AsMacroView(frame->GetActiveView());
    ASSERT_NE(macroView, nullptr);
    const std::vector<CGfxObjet*> inner = BlockGraphics(*macroView);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_FALSE(FramedInRed(*macroView, *inner[0])) << "before the check";
    ProgramView(*frame);
    ASSERT_EQ(Frame().MdiArea()->activeSubWindow(), project->FindEditFrame());
    const std::vector<CGfxObjet*> macros = BlockGraphics(*view);
    ASSERT_EQ(macros.size(), 1u);

    CheckProgram();
    ASSERT_EQ(Frame().MdiArea()->activeSubWindow(), frame) << "the check shows the macro";
    ASSERT_EQ(frame->GetActiveView(), macroView);
    EXPECT_TRUE(FramedInRed(*macroView, *inner[0])) << "shown by the check";
    EXPECT_FALSE(FramedInRed(*view, *macros[0])) << "the program's macro block is not flagged";

    ProgramView(*frame);
    ShowMacroOf(*macros[0]);
    ASSERT_EQ(Frame().MdiArea()->activeSubWindow(), frame);
    ASSERT_EQ(frame->GetActiveView(), macroView);
    EXPECT_TRUE(FramedInRed(*macroView, *inner[0])) << "shown again from the program";
}

// An initial step and a step it does not reach: the step is framed. Once
// the two make a loop the next check flags nothing and the frame goes; a
// new lone step is then framed alone.
TEST_F(CompileMarksTest, ALaterCheckFramesOnlyTheBlocksItFlags)
{
    CGfxObjet* initial = Place(kInitialStep, 200, 150);
    CGfxObjet* step = Place(kStep, 400, 150);
    CheckProgram();
    EXPECT_TRUE(FramedInRed(*view, *step)) << "unreachable";
    EXPECT_FALSE(FramedInRed(*view, *initial));

    ASSERT_TRUE(FlowLink(initial, step) && FlowLink(step, initial));
    CheckProgram();
    EXPECT_FALSE(FramedInRed(*view, *step)) << "a check that flags nothing";

    CGfxObjet* other = Place(kStep, 400, 330);
    CheckProgram();
    EXPECT_TRUE(FramedInRed(*view, *other)) << "the new lone step";
    EXPECT_FALSE(FramedInRed(*view, *step)) << "a check that flags another block";
}

}  // namespace
