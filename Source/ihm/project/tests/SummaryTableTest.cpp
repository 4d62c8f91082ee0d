// The summary-table command on a project of the workshop's window: the
// edit frame's function bar lists the program's blocks that have
// parameters or a comment, under the columns of a function-block program.
#include <gtest/gtest.h>

#include <set>

#include <QHeaderView>
#include <QImage>

#include "BlockLook.h"
#include "CatalogueWorkshop.h"
#include "FlushedFrame.h"
#include "ProgramOfType.h"

#include "app/BlockLibraryRegistration.h"
#include "base/BaseUserInteraction.h"
#include "controls/IhmFonctUtilListCtrl.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "project/TargetRunControl.h"
#include "views/IhmBlocBarreFonct.h"
#include "views/IhmEditPanes.h"

namespace summary_table_test {

constexpr std::uint16_t kTimeSwitchType = 29;
constexpr std::uint32_t kTextNoParameters = 38129;

struct SummaryTableWorkshop : CatalogueWorkshop {
    // The first standard block type whose blocks have no parameters.
    static std::uint16_t TypeWithoutParameters()
    {
        const QString none = LoadResString(kTextNoParameters);
        for (std::uint16_t type = 1; type < 145; ++type) {
            std::unique_ptr<CFctBase> block(CFctGestFonction::CreateFonction(type));
            if (!block)
                continue;
            block->LoadModel();
            if (block->GetParamSummary() == none)
                return type;
        }
        return 0;
    }
    CIhmBlocBarreFonct* Bar(CIhmFrameProjetDoc& project)
    {
        QWidget* edit = project.FindFrame(kViewEdit);
        if (!edit)
            return nullptr;
        if (IIhmEditPanes* panes = FindEditPanes(edit))
            return panes->GetFunctionBar();
        return edit->findChild<CIhmBlocBarreFonct*>();
    }
    CBlockLibraryRegistration registration;
};

}  // namespace
using namespace summary_table_test;

TEST_F(SummaryTableWorkshop, TheCommandFillsTheFunctionBarWithTheBlocksToShow)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    const std::uint16_t plainType = TypeWithoutParameters();
    ASSERT_NE(plainType, 0);

    CFctBase* timeSwitch = PlaceBlock(*project, kTimeSwitchType);
    CFctBase* plain = PlaceBlock(*project, plainType);
    CFctBase* commented = PlaceBlock(*project, plainType);
    ASSERT_TRUE(timeSwitch && plain && commented);
    commented->SetComment(QStringLiteral("Pompe"));

    ASSERT_TRUE(State(kCmdSimuSummaryTable).enabled);
    ASSERT_TRUE(Run(kCmdSimuSummaryTable));
    CIhmBlocBarreFonct* bar = Bar(*project);
    ASSERT_TRUE(bar);
    CIhmFonctUtilListCtrl& list = *bar->List();
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("Symbole"));
    EXPECT_EQ(list.headerItem()->text(2), QStringLiteral("Num Bloc"));
    EXPECT_EQ(list.columnCount(), 8) << "no position column";
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.FunctionAt(0), timeSwitch);
    EXPECT_EQ(list.FunctionAt(1), commented);

    // Again: the same bar, one column no fewer, the rows refilled.
    commented->SetComment(QString());
    ASSERT_TRUE(Run(kCmdSimuSummaryTable));
    EXPECT_EQ(Bar(*project), bar);
    EXPECT_EQ(list.columnCount(), 8);
    ASSERT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(list.FunctionAt(0), timeSwitch);
}

// The list's first column shows each block's picture for a function-block
// program; for a program of another type nothing is drawn there.
TEST_F(SummaryTableWorkshop, TheFirstColumnShowsPicturesOnlyForAFunctionBlockProgram)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    BlockLook look;
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    ASSERT_TRUE(PlaceBlock(*project, kTimeSwitchType));
    Frame().resize(1000, 700);
    Frame().show();
    ASSERT_TRUE(Run(kCmdSimuSummaryTable));
    CIhmBlocBarreFonct* bar = Bar(*project);
    ASSERT_TRUE(bar);
    CIhmFonctUtilListCtrl& list = *bar->List();
    ASSERT_EQ(list.topLevelItemCount(), 1);
    // The window active first, which gives the list the focus back.
    ASSERT_FALSE(ShownFrame(*list.viewport()).isNull());
    list.clearSelection();
    // Nor the focus frame drawn over the row that has the focus.
    list.clearFocus();
    const auto firstCell = [&list] {
        QRect cell = list.visualItemRect(list.topLevelItem(0));
        cell.setLeft(list.header()->sectionViewportPosition(0));
        cell.setWidth(list.header()->sectionSize(0));
        return ShownFrame(*list.viewport(), cell);
    };
    const auto colours = [](const QImage& image) {
        std::set<QRgb> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                seen.insert(image.pixel(x, y));
        return seen.size();
    };
    const QImage fbd = firstCell();
    ASSERT_FALSE(fbd.isNull());
    EXPECT_GT(colours(fbd), 1u) << "the block's picture";

    ASSERT_TRUE(TakeProgramType(*project, kLadderProgram));
    // A program's type never changes under a shown list: drawn again.
    list.viewport()->update();
    const QImage ladder = firstCell();
    ASSERT_EQ(ladder.size(), fbd.size());
    EXPECT_EQ(colours(ladder), 1u) << "an empty cell";
}
