// The recipient directory's list: column widths from the title weights, the
// header font, rows in directory order leading back to their recipients and
// the e-mail page's check boxes.
#include "FlushedFrame.h"
#include "controls/IhmCtrlAnnuaire.h"

#include <gtest/gtest.h>

#include <QTest>

#include "ControlsTestSupport.h"
#include "base/BaseDestinataire.h"

namespace {

void AddRecipient(CBaseAnnuaireDestinataire& directory, std::uint8_t index, const char* name, std::uint8_t status)
{
    auto* recipient = new CBaseDestinataire;
    recipient->SetIndex(index);
    recipient->SetName(QString::fromUtf8(name));
    recipient->SetPhone(QStringLiteral("06 12 34 56 78"));
    recipient->SetEmail(QStringLiteral("a@b.fr"));
    recipient->SetStatus(status);
    directory.Add(recipient);
}

}  // namespace

TEST(AnnuaireListTest, ColumnsShareTheWidthByWeight)
{
    ControlsTestApp();
    CIhmCtrlAnnuaire list;
    list.InitColumns(593, 1);
    ASSERT_EQ(list.columnCount(), 4);
    const int expected[] = {116, 174, 186, 116};
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(list.columnWidth(column), expected[column]) << column;
    EXPECT_TRUE(list.Header()->IsOwnerDrawn());

    // Long titles widen their own weight; a size above 1 gives the header
    // its own serif font.
    EXPECT_EQ(CIhmCtrlAnnuaire::ColumnWeight(0, 3), 20);
    EXPECT_EQ(CIhmCtrlAnnuaire::ColumnWeight(1, 40), 41);
    list.InitColumns(400, 2);
    EXPECT_EQ(list.columnCount(), 4);
    EXPECT_EQ(list.header()->font().family(), QStringLiteral("Liberation Serif"));
    EXPECT_DOUBLE_EQ(list.header()->font().pointSizeF(), 19.0);
}

TEST(AnnuaireListTest, RowsFollowTheDirectory)
{
    ControlsTestApp();
    CBaseAnnuaireDestinataire directory;
    AddRecipient(directory, 4, "Élodie", CBaseDestinataire::kAdministrator);
    AddRecipient(directory, 1, "Marc", CBaseDestinataire::kUser);
    CIhmCtrlAnnuaire list;
    list.InitColumns(593, 1);
    list.FillList();
    EXPECT_EQ(list.topLevelItemCount(), 0);  // no directory yet
    list.SetDirectory(&directory);
    list.FillList();
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QString::fromUtf8("Élodie"));
    EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("0612345678"));
    EXPECT_EQ(list.topLevelItem(1)->text(2), QStringLiteral("a@b.fr"));
    EXPECT_EQ(list.PositionOfRow(1), 1);
    EXPECT_EQ(list.PositionOfRow(2), -1);
    EXPECT_EQ(list.SelectedPosition(), -1);
    list.topLevelItem(1)->setSelected(true);
    EXPECT_EQ(list.SelectedPosition(), 1);

    list.SetRowCheck(true, 1);
    EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Checked);
    list.SetRowCheck(false, 1);
    EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Unchecked);
    list.SetRowCheck(true, 7);  // no such row: nothing happens

    // Filling again replaces the rows.
    list.FillList();
    EXPECT_EQ(list.topLevelItemCount(), 2);
}

// The e-mail page ticks its sender: the screen shows the box ticked on that
// row and empty on the others, and a click on a row's box ticks it.
TEST(AnnuaireListTest, ARowsCheckBoxShowsOnTheScreenAndAClickTicksIt)
{
    ControlsTestApp();
    CBaseAnnuaireDestinataire directory;
    // The first row is the list's current one, drawn apart: the two
    // compared rows come after it.
    for (std::uint8_t index : {1, 2, 3})
        AddRecipient(directory, index, "Marc", CBaseDestinataire::kAdministrator);
    CIhmCtrlAnnuaire list;
    list.SetDirectory(&directory);
    list.InitColumns(593, 1);
    list.FillList();
    for (int row : {0, 1, 2})
        list.SetRowCheck(row == 1, row);
    list.resize(620, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QCoreApplication::processEvents();
    // The first column of each row as last put on the screen: same name,
    // only the box differs.
    const auto shown = [&](int row) {
        const QRect cell = list.visualItemRect(list.topLevelItem(row)).intersected(
            QRect(0, 0, list.columnWidth(0), list.viewport()->height()));
        return FlushedFrame(*list.viewport(), cell);
    };
    const QImage ticked = shown(1);
    const QImage empty = shown(2);
    ASSERT_FALSE(ticked.isNull() || empty.isNull());
    EXPECT_NE(ticked.convertToFormat(QImage::Format_RGB32), empty.convertToFormat(QImage::Format_RGB32))
        << "the ticked row looks like the empty one";

    QStyleOptionViewItem option;
    option.rect = list.visualItemRect(list.topLevelItem(2));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(list.topLevelItem(2)->checkState(0), Qt::Checked);
}
