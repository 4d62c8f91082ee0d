// The item bars' base: items built from a derived bar's definitions, the
// row layout with scrolling and its filler, the column layout with pairs.
#include "controls/IhmK7ToolBar.h"

#include <gtest/gtest.h>

#include <QDir>

#include "ControlsTestSupport.h"
#include "app/BaseRessources.h"
#include "platform/ui/ControlBar.h"

namespace k7_tool_bar_test {

// Checks how an item bar places, cuts, hides and scrolls its items, with bars built from plain
// lists of sizes. TestBar turns such a list into items, and the fixture supplies the resources and
// the parent window. Row sets the arrow and filler options, creates the bar, gives it a width and
// lays it out, in that order. The tests then read places and visibility back through Item, and lay
// the bar out again after changing what is shown.
struct Definition {
    int width = 33, height = 33;
    int besidePrevious = 0, sharesRow = 0;
    QString text = QStringLiteral("Invite\nBulle");
};

class TestBar : public CIhmK7ToolBar {
public:
    explicit TestBar(std::vector<Definition> definitions) : m_definitions(std::move(definitions)) {}
    bool GetItemDefinitions(ToolBarItemMap& items) override
    {
        // Keys run from 0 without gaps. With scroll arrows the finished bar holds the left arrow
        // at 0, so the first defined item is then found at 1.
        unsigned index = 0;
        for (const Definition& d : m_definitions) {
            auto item = std::make_unique<CIhmToolBarItem>();
            item->command = 40000 + index;
            item->width = d.width;
            item->height = d.height;
            item->besidePrevious = d.besidePrevious;
            item->sharesRow = d.sharesRow;
            item->SetCommandText(d.text);
            // The key moves on only here, after the command was derived from it, so both agree:
            // the third definition gets key 2 and command 40002.
            items[index++] = std::move(item);
        }
        return true;
    }

private:
    std::vector<Definition> m_definitions;
};

class K7ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ControlsTestApp();
        SetBaseRessources(&ressources);
        window.resize(400, 300);
        window.show();
    }
    // Runs before the fixture's members are destroyed, so the global pointer never outlives the
    // resources it points to.
    void TearDown() override { SetBaseRessources(nullptr); }

    // A row bar of `count` 33-wide items laid out in `width` pixels.
    std::unique_ptr<TestBar> Row(int count, int width, bool arrows, bool trailing)
    {
        auto bar = std::make_unique<TestBar>(std::vector<Definition>(static_cast<std::size_t>(count)));
        bar->EnableScrollArrows(arrows);
        bar->EnableTrailingItem(trailing);
        EXPECT_TRUE(bar->Create(&window, 0xE828, 0x10));
        // The width is set only after Create, so the explicit layout below is what the tests
        // measure.
        bar->resize(width, 40);
        bar->RecalcLayout();
        return bar;
    }

    static bool Shown(const TestBar& bar, unsigned index)
    {
        // isVisibleTo asks whether the item would show if the bar did, so the answer doesn't
        // depend on the bar itself being on the screen. An absent item, or one without a window,
        // counts as not shown.
        const CIhmToolBarItem* item = bar.Item(index);
        return item && item->window && item->window->isVisibleTo(&bar);
    }

    QApplication& app = ControlsTestApp();  // before any widget
    // The tests run in the program folder.
    CBaseRessources ressources{QDir::currentPath() + u'/', {}};
    // Members are built in the order they are declared, so the window comes after the application
    // and is destroyed before the resources.
    QWidget window;
};

}  // namespace
using namespace k7_tool_bar_test;

// Eight items of 33 can't fit in 150 pixels, and the two arrows bring the count to ten. The
// arrow's width comes from its picture, so the expected places are computed from it.
TEST_F(K7ToolBarTest, ARowWithArrowsCutsTheLastItemAndScrolls)
{
    auto bar = Row(8, 150, true, false);
    ASSERT_EQ(bar->GetItemCount(), 10u);
    const CIhmToolBarItem* left = bar->Item(0);
    const CIhmToolBarItem* right = bar->Item(9);
    ASSERT_TRUE(left->window && right->window) << "the arrows' pictures are in the program folder";
    EXPECT_EQ(left->command, CIhmK7ToolBar::kScrollLeft);
    EXPECT_EQ(right->command, CIhmK7ToolBar::kScrollRight);
    EXPECT_EQ(left->tooltip, QStringLiteral("Défiler vers la gauche"));
    EXPECT_EQ(right->window->toolTip(), QStringLiteral("Défiler vers la droite"));
    const int arrow = left->width;
    ASSERT_GT(arrow, 0) << "size 0: the picture's own";
    EXPECT_EQ(right->x, 150 - arrow - 1) << "the right arrow ends at the bar's edge";

    // Left arrow, then items of 34 until the room left (before the arrow).
    const int room = 150 - arrow - 1;
    int x = arrow + 1;
    unsigned index = 1;
    // With an arrow 10 wide, room is 139 and whole items stand at 11, 45 and 79. The one at 113
    // would need 147, so it is cut to 139 - 113 - 1 = 25. If x + 34 equals room, the same formula
    // gives the full 33.
    for (; x + 34 < room; ++index, x += 34) {
        EXPECT_TRUE(Shown(*bar, index)) << index;
        EXPECT_EQ(bar->Item(index)->x, x) << index;
        EXPECT_EQ(bar->Item(index)->window->VisibleSize().width(), 33) << index;
    }
    const unsigned cut = index;
    EXPECT_TRUE(Shown(*bar, cut));
    EXPECT_EQ(bar->Item(cut)->window->VisibleSize().width(), room - x - 1) << "cut to the room left";
    EXPECT_FALSE(Shown(*bar, cut + 1));
    // Nothing lies before the first item yet, so the left arrow has no use.
    EXPECT_FALSE(left->window->isEnabled());
    EXPECT_TRUE(right->window->isEnabled()) << "the row is full";

    // One step hides the first defined item and moves the others one place left, so the place of
    // the cut item now holds its successor.
    bar->OnScrollCommand(CIhmK7ToolBar::kScrollRight);
    EXPECT_EQ(bar->FirstVisible(), 1);
    EXPECT_FALSE(Shown(*bar, 1));
    EXPECT_EQ(bar->Item(2)->x, arrow + 1);
    EXPECT_TRUE(Shown(*bar, cut + 1)) << "one more item at the end";
    EXPECT_FALSE(Shown(*bar, cut + 2));
    EXPECT_TRUE(left->window->isEnabled());
}

// A row bar that its window first gives a width and no height (a docked bar
// before the dock's layout has run) still asks for its row's height.
TEST_F(K7ToolBarTest, ARowFirstLaidOutWithoutHeightAsksForItsRowsHeight)
{
    auto bar = std::make_unique<TestBar>(std::vector<Definition>(4));
    ASSERT_TRUE(bar->Create(&window, 0xE828, 0x10));
    bar->resize(300, 0);
    bar->RecalcLayout();
    // The four items need only 136 of the 300 pixels, so they share one row and the item height of
    // 33 is the least to ask for.
    EXPECT_GE(bar->minimumHeight(), 33);
    EXPECT_TRUE(Shown(*bar, 0));
}

TEST_F(K7ToolBarTest, AnExactFitFillsTheRowAndHidesTheFiller)
{
    // Three items of 33 plus 1 of spacing take exactly 102, which leaves the filler no pixel.
    auto exact = Row(3, 102, false, true);
    ASSERT_EQ(exact->GetItemCount(), 4u);
    const CIhmToolBarItem* filler = exact->Item(3);
    EXPECT_EQ(filler->command, 0u);
    EXPECT_EQ(filler->width, 33) << "the size of the item before it";
    EXPECT_FALSE(Shown(*exact, 3));
    EXPECT_TRUE(Shown(*exact, 2));

    auto roomy = Row(3, 120, false, true);
    EXPECT_TRUE(Shown(*roomy, 3));
    EXPECT_EQ(roomy->Item(3)->x, 102);
    // The window gets 120 - 1 - 102 = 17 pixels, less than the 33 the filler takes from the item
    // before it.
    EXPECT_EQ(roomy->Item(3)->window->size(), QSize(120 - 1 - 102, 33)) << "the filler takes the rest of the row";
}

TEST_F(K7ToolBarTest, ScrollingStaysWithinItsBounds)
{
    struct Case {
        int defined;
        bool arrows;
        int last;
    } cases[] = {{8, true, 6}, {1, true, 0}, {8, false, 0}};
    for (const Case& c : cases) {
        auto bar = Row(c.defined, 150, c.arrows, false);
        // Twenty steps are more than there are items, so the value reached is the bound itself. It
        // is 6 for eight items with arrows and 0 for a single item or a bar without arrows.
        for (int i = 0; i < 20; ++i)
            bar->OnScrollCommand(CIhmK7ToolBar::kScrollRight);
        EXPECT_EQ(bar->FirstVisible(), c.last) << c.defined;
        for (int i = 0; i < 20; ++i)
            bar->OnScrollCommand(CIhmK7ToolBar::kScrollLeft);
        EXPECT_EQ(bar->FirstVisible(), 0) << c.defined;
    }
}

TEST_F(K7ToolBarTest, AColumnPutsPairsOnOneRow)
{
    // The second item says it shares its row and the third that it stands beside the previous one;
    // both marks together make the pair.
    TestBar bar({{51, 33}, {33, 20, 0, 1}, {17, 20, 1, 0}, {51, 33}});
    bar.SetVertical(true);
    ASSERT_TRUE(bar.Create(&window, 0xE82A, 0));
    bar.RecalcLayout();
    // Each row takes its items' height plus 1: 34 + 21 + 34 = 89. The last item therefore starts
    // at 34 + 21 = 55.
    EXPECT_EQ(bar.LayoutSize(), QSize(53, 34 + 21 + 34));
    EXPECT_EQ(bar.Item(1)->x, 0);
    EXPECT_EQ(bar.Item(2)->x, 34);
    EXPECT_EQ(bar.Item(1)->y, 34);
    EXPECT_EQ(bar.Item(2)->y, 34);
    EXPECT_EQ(bar.Item(3)->y, 55);
    EXPECT_EQ(bar.Item(2)->window->pos(), QPoint(35, 34)) << "placed after the spacing";

    TestBar empty({});
    ASSERT_TRUE(empty.Create(&window, 0xE82B, 0));
    empty.RecalcLayout();
    EXPECT_EQ(empty.GetItemCount(), 0u);
    // QSize() is the invalid size, -1 by -1, and not 0 by 0.
    EXPECT_EQ(empty.LayoutSize(), QSize());
}

TEST_F(K7ToolBarTest, ItemTextsFontAndLookups)
{
    CIhmToolBarItem item;
    // Without a line break the whole text is the tooltip and the caption stays empty. Otherwise
    // only the first break splits, and later ones stay in the tooltip.
    item.SetCommandText(QStringLiteral("Tout le texte"));
    EXPECT_EQ(item.caption, QString());
    EXPECT_EQ(item.tooltip, QStringLiteral("Tout le texte"));
    item.SetCommandText(QStringLiteral("Invite\nBulle\nsuite"));
    EXPECT_EQ(item.caption, QStringLiteral("Invite"));
    EXPECT_EQ(item.tooltip, QStringLiteral("Bulle\nsuite"));

    // The font is shared between bars, so it is dropped first to make the next bar the one that
    // sets it, whatever ran earlier.
    CIhmK7ToolBar::ResetSharedFont();
    auto first = Row(2, 100, false, false);
    auto second = Row(2, 100, false, false);
    ASSERT_TRUE(CIhmK7ToolBar::SharedFont());
    EXPECT_TRUE(first->testAttribute(Qt::WA_SetFont));
    EXPECT_EQ(first->font().pixelSize(), 12);
    EXPECT_EQ(first->font().weight(), QFont::Normal);
    EXPECT_FALSE(second->testAttribute(Qt::WA_SetFont)) << "only the first bar";

    int index = 0;
    EXPECT_EQ(first->FindButtonByCommand(40001, &index), first->Item(1)->window);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(first->FindButtonByCommand(1, &index), nullptr);
    // A failed search overwrites the index with -1, so the 1 from the search before doesn't
    // linger.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(first->Item(1)->window->toolTip(), QStringLiteral("Bulle"));
    first->EnableItem(1, false);
    EXPECT_FALSE(first->Item(1)->window->isEnabled());
    first->ShowItem(0, false);
    first->RecalcLayout();
    EXPECT_FALSE(Shown(*first, 0));
    EXPECT_EQ(first->Item(1)->x, 0) << "a hidden item takes no room";
    first->EnableItem(99, false);  // out of range: nothing

    // In a platform bar, the item bar is the bar's widget.
    k52::ui::ControlBar dock(0xE82C, QStringLiteral("Barre"), 0, &window);
    // Declared after the dock, so it is destroyed first and has left its parent by the time the
    // dock goes.
    TestBar docked(std::vector<Definition>(1));
    ASSERT_TRUE(docked.Create(&dock, 0xE82C, 0));
    EXPECT_EQ(dock.widget(), &docked);
    EXPECT_TRUE(docked.IsBuilt());
    EXPECT_TRUE(docked.CreateItems(false, nullptr, 0, 0)) << "a built bar rebuilds its items";
    // Rebuilding replaces the items and doesn't append to them. A bar that never went through
    // Create refuses the call.
    EXPECT_EQ(docked.GetItemCount(), 1u);
    TestBar unbuilt(std::vector<Definition>(1));
    EXPECT_FALSE(unbuilt.CreateItems(false, nullptr, 0, 0));
}
