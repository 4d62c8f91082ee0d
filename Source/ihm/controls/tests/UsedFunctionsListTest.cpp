// The used-functions list: numbered rows, sorting by a header in
// alternating direction, what a double click opens in each column set, and
// the first column left empty outside FBD programs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTest>

#include "ControlsTestSupport.h"
#include "TableBlock.h"
#include "controls/IhmFonctUtilListCtrl.h"
#include "fct/FctBase.h"
#include "fct/FctServices.h"

namespace {

struct UsedFunctionsFixture : ::testing::Test {
    UsedFunctionsFixture()
    {
        ControlsTestApp();
        for (const char* name : {"b", "C", "a"})
            blocks.push_back(std::make_unique<TableBlock>(std::map<int, QString>{{1, QString::fromLatin1(name)}}));
    }
    void Fill(CIhmFonctUtilListCtrl& list)
    {
        for (auto& block : blocks)
            list.AddFunction(*block);
    }
    static QStringList Column(const CIhmFonctUtilListCtrl& list, int position)
    {
        QStringList texts;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            texts << (position == 0 ? list.topLevelItem(row)->text(0) : list.CellTextAt(row, position));
        return texts;
    }
    std::vector<std::unique_ptr<TableBlock>> blocks;
};

TEST_F(UsedFunctionsFixture, RowsAreNumberedAndTheColumnSetsOrdered)
{
    CIhmFonctUtilListCtrl full;
    full.InitColumns(CIhmFonctUtilListCtrl::kFullSet);
    full.InitOwnerDraw(1, 0);
    EXPECT_EQ(full.GetColumnCount(), 9);
    // The set widths, widened where a title would be cut short.
    const int setWidths[] = {45, 140, 55, 260, 180, 250, 45, 180, 180};
    int total = 0;
    for (int position = 0; position < 9; ++position) {
        const int width = full.columnWidth(position);
        EXPECT_GE(width, setWidths[position]);
        EXPECT_GE(width, full.Header()->TitleWidth(position)) << full.headerItem()->text(position).toStdString();
        total += width;
    }
    EXPECT_EQ(full.GetTotalWidth(), total);
    // A title given later widens its column too.
    full.SetColumnTitle(2, QStringLiteral("Number of the block in the program"));
    EXPECT_GE(full.columnWidth(2), full.Header()->TitleWidth(2));
    EXPECT_GT(full.columnWidth(2), setWidths[2]);
    EXPECT_EQ(full.LogicalColumnAt(5), 6);
    Fill(full);
    EXPECT_EQ(Column(full, 0), (QStringList{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")}));
    EXPECT_EQ(blocks[2]->listNumber, 3);
    EXPECT_EQ(full.FindFunction(blocks[1].get()), 1);
    EXPECT_EQ(full.FindFunction(nullptr), 3);

    CIhmFonctUtilListCtrl reduced;
    reduced.InitColumns(CIhmFonctUtilListCtrl::kReducedSet);
    EXPECT_EQ(reduced.GetColumnCount(), 8);
    for (int position = 0; position < 8; ++position)
        EXPECT_NE(reduced.LogicalColumnAt(position), CIhmFonctUtilListCtrl::kCurrentColumn);
    EXPECT_EQ(reduced.headerItem()->text(5), QStringLiteral("Modification autorisée"));
    reduced.DeletePositionColumn();
    EXPECT_EQ(reduced.columnCount(), 7);
}

// The first click on a header sorts descending, the next ascending, and so
// on; texts compare by character code ("C" before "a" and "b"). The header
// the owner drawing puts in sorts as the first one did.
TEST_F(UsedFunctionsFixture, HeaderClicksAlternateTheDirection)
{
    for (const bool ownerDrawn : {false, true}) {
        SCOPED_TRACE(ownerDrawn);
        CIhmFonctUtilListCtrl list;
        list.InitColumns(CIhmFonctUtilListCtrl::kFullSet);
        if (ownerDrawn)
            list.InitOwnerDraw(1, 1);
        Fill(list);
        list.resize(800, 200);
        list.show();
        const QString C = QStringLiteral("C"), a = QStringLiteral("a"), b = QStringLiteral("b");
        const QStringList expected[] = {{b, a, C}, {C, a, b}, {b, a, C}};
        for (const QStringList& order : expected) {
            const int x = list.header()->sectionViewportPosition(1) + 5;
            QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
            EXPECT_EQ(Column(list, 1), order);
        }
        EXPECT_EQ(list.GetSortColumn(), 1);
    }
    CIhmFonctUtilListCtrl list;
    list.InitColumns(CIhmFonctUtilListCtrl::kFullSet);
    Fill(list);
    // The "No" column sorts on the row texts.
    list.SortByColumn(0);
    EXPECT_EQ(Column(list, 0), (QStringList{QStringLiteral("003"), QStringLiteral("002"), QStringLiteral("001")}));
}

// A double click opens the current values only in the full set's
// "Courante" column; elsewhere, and anywhere in the reduced set, the
// parameters. Outside any row nothing opens.
TEST_F(UsedFunctionsFixture, DoubleClickOpensValuesOrParameters)
{
    for (int set : {CIhmFonctUtilListCtrl::kFullSet, CIhmFonctUtilListCtrl::kReducedSet}) {
        SCOPED_TRACE(set);
        CIhmFonctUtilListCtrl list;
        list.InitColumns(set);
        Fill(list);
        list.resize(2000, 300);
        list.show();
        const QRect row = list.visualItemRect(list.topLevelItem(0));
        for (int position = 0; position < list.columnCount(); ++position) {
            const int x = list.header()->sectionViewportPosition(position) + 3;
            list.OpenAt(QPoint(x, row.center().y()));
        }
        QStringList expected;
        for (int position = 0; position < list.columnCount(); ++position)
            expected << (set == CIhmFonctUtilListCtrl::kFullSet && list.LogicalColumnAt(position) == 6
                             ? QStringLiteral("values")
                             : QStringLiteral("params"));
        EXPECT_EQ(blocks[0]->opened, expected);
        list.OpenAt(QPoint(5, row.bottom() + 200));
        EXPECT_EQ(blocks[0]->opened.size(), expected.size());
        blocks[0]->opened.clear();
    }
}

// A row of the list with large rows (three times the text's size) is as
// high as its font makes it, and holds three lines of the text drawn in it
// (a block's values take up to three) even where the desktop's text is
// larger than that size.
TEST_F(UsedFunctionsFixture, ARowHoldsThreeLinesOfItsText)
{
    const QFont desktop = QApplication::font();
    for (const int pixels : {0, 24}) {
        SCOPED_TRACE(pixels);
        if (pixels != 0) {
            QFont large = desktop;
            large.setPixelSize(pixels);
            QApplication::setFont(large);
        }
        CIhmFonctUtilListCtrl list;
        list.InitColumns(CIhmFonctUtilListCtrl::kFullSet);
        list.InitOwnerDraw(3, 1);
        Fill(list);
        list.resize(2000, 400);
        list.show();
        const int height = list.visualItemRect(list.topLevelItem(0)).height();
        EXPECT_GE(height, list.RowHeight());
        EXPECT_GE(height, 3 * QFontMetrics(QApplication::font()).lineSpacing());
    }
    QApplication::setFont(desktop);
}

}  // namespace
