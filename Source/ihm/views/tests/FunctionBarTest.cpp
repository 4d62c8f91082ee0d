// The function bar: its list's columns for a function-block program, its
// rows, and its place and size in its parent.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "FrameTestSupport.h"
#include "TableBlock.h"
#include "controls/IhmFonctUtilListCtrl.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctServices.h"
#include "views/IhmBlocBarreFonct.h"

namespace {

// The application exists before the fixture's widgets.
struct WithApp : ::testing::Test {
    WithApp() { FrameTestApp(); }
};

struct FunctionBarFixture : WithApp {
    FunctionBarFixture()
    {
        SetActiveProjetDoc(&document);
        for (const char* name : {"AND", "OR", "NOT"})
            blocks.push_back(std::make_unique<TableBlock>(std::map<int, QString>{{1, QString::fromLatin1(name)}}));
        parent.resize(1400, 300);
        sibling = new QWidget(&parent);
        bar = new CIhmBlocBarreFonct(&parent);
        bar->Initialise();
    }
    ~FunctionBarFixture() override { SetActiveProjetDoc(nullptr); }

    std::vector<CFctBase*> Blocks(std::size_t count)
    {
        std::vector<CFctBase*> list;
        for (std::size_t i = 0; i < count; ++i)
            list.push_back(blocks[i].get());
        return list;
    }
    QStringList Titles() const
    {
        QStringList titles;
        const CIhmFonctUtilListCtrl& list = *bar->List();
        for (int column = 0; column < list.columnCount(); ++column)
            titles << list.headerItem()->text(column);
        return titles;
    }
    QStringList Names() const
    {
        QStringList names;
        for (int row = 0; row < bar->List()->topLevelItemCount(); ++row)
            names << bar->List()->CellTextAt(row, 1);
        return names;
    }

    CIhmProjetDoc document;  // a function-block program
    std::vector<std::unique_ptr<TableBlock>> blocks;
    QWidget parent;
    QWidget* sibling = nullptr;
    CIhmBlocBarreFonct* bar = nullptr;
};

// A function-block program titles the first column "Symbole" and the third
// "Num Bloc" and drops the position column; filling again drops no further
// column, and an empty list keeps its headers without rows.
TEST_F(FunctionBarFixture, TheColumnsOfAFunctionBlockProgramAndItsRows)
{
    CIhmFonctUtilListCtrl& list = *bar->List();
    EXPECT_EQ(bar->GetDlgItem(CIhmBlocBarreFonct::kListId), &list);
    ASSERT_EQ(list.columnCount(), 9);
    const QString position = list.headerItem()->text(8);

    struct Fill {
        std::size_t blocks;
        QStringList names;
    };
    const Fill fills[] = {
        {3, {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT")}},
        {2, {QStringLiteral("AND"), QStringLiteral("OR")}},
        {0, {}},
    };
    for (const Fill& fill : fills) {
        SCOPED_TRACE(fill.blocks);
        bar->FillBlockList(Blocks(fill.blocks));
        const QStringList titles = Titles();
        ASSERT_EQ(titles.size(), 8);
        EXPECT_EQ(titles[0], QStringLiteral("Symbole"));
        EXPECT_EQ(titles[2], QStringLiteral("Num Bloc"));
        EXPECT_FALSE(titles.contains(position));
        EXPECT_NE(list.LogicalColumnAt(7), CIhmFonctUtilListCtrl::kPositionColumn);
        EXPECT_EQ(Names(), fill.names);
    }
    // The rows are numbered in list order.
    bar->FillBlockList(Blocks(3));
    EXPECT_EQ(list.topLevelItem(2)->text(0), QStringLiteral("003"));
    EXPECT_EQ(list.FindFunction(blocks[1].get()), 1);
}

// Without an active document the titles and columns stay those of the set.
TEST_F(FunctionBarFixture, WithoutADocumentTheColumnsStay)
{
    SetActiveProjetDoc(nullptr);
    const QStringList before = Titles();
    bar->FillBlockList(Blocks(1));
    EXPECT_EQ(Titles(), before);
    EXPECT_EQ(bar->List()->columnCount(), 9);
    EXPECT_EQ(Names(), QStringList{QStringLiteral("AND")});
}

// The bar sits at the top left of its parent, beneath its siblings, 150
// pixels high and as wide as its columns and 25 pixels, never wider than
// the screen; the list fills it.
TEST_F(FunctionBarFixture, PlacedAtTheTopLeftAsWideAsItsColumnsWithinTheScreen)
{
    EXPECT_TRUE(bar->isVisibleTo(&parent));
    EXPECT_FALSE(bar->isWindow());
    const int screen = bar->screen()->geometry().width();
    const int columns = 45 + 140 + 55 + 260 + 180 + 250 + 45 + 180 + 180;
    ASSERT_LT(screen, columns + 25) << "the test screen is narrower than the columns";
    EXPECT_EQ(bar->geometry(), QRect(0, 0, screen, 150));
    EXPECT_LT(parent.children().indexOf(bar), parent.children().indexOf(sibling)) << "beneath the sibling made before";

    const QRect list = bar->List()->geometry();
    EXPECT_TRUE(bar->rect().contains(list.topLeft()));
    EXPECT_GE(list.width(), screen - 6);
    EXPECT_GE(list.bottom(), bar->rect().bottom() - 2);
}

}  // namespace
