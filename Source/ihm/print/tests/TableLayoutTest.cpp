// The summary tables' lists, order and pages, without a printer.
#include "print/TableLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(TableLayoutTest, EachBlockGoesToItsLists)
{
    // The macro flag outranks the type: type 3 gives list 6 and the functions, but with the flag
    // set only the functions.
    struct Case {
        const char* name;
        std::uint16_t type;
        bool physical, macro;
        // Compared as a vector, so order counts too: a detail list comes before the functions.
        std::vector<int> lists;
    } cases[] = {
        {"input with its point", 33, true, false, {kTableInputs}},
        {"input without a point", 33, false, false, {kTableFunctions}},
        {"output without a point", 61, false, false, {kTableFunctions}},
        {"key", 51, false, false, {kTableKeys}},
        {"type 3: a row and a detail box", 3, false, false, {6, kTableFunctions}},
        {"clock details", 82, false, false, {7, kTableFunctions}},
        {"unlisted type", 200, false, false, {kTableFunctions}},
        {"macro only in the functions", 0x7F00, false, true, {kTableFunctions}},
        {"macro of a detail type", 3, false, true, {kTableFunctions}},
        {"plug-in block", 0x8001, false, false, {kTablePluginDetails, kTableFunctions}},
        {"type 102", 102, false, false, {23, kTableFunctions}},
        {"type 118", 118, false, false, {30, kTableFunctions}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableListsOfBlock(c.type, c.physical, c.macro), c.lists) << c.name;
    // 0xFFFF gets category 0, although it has the same top bit as the plug-in type 0x8001.
    EXPECT_EQ(TableCategoryOfType(0xFFFF), 0);
}

TEST(TableLayoutTest, TablesThenDetailSectionsInTheirOrder)
{
    const std::vector<int>& order = TableItemOrder();
    // Stops the test here on a wrong size, since begin() + 11 and back() below need a list that
    // long.
    ASSERT_EQ(order.size(), 30u);
    // Not in numeric order: 8 follows 11, and 5 is absent from these eleven.
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 11), (std::vector<int>{1, 2, 3, 4, 6, 7, 9, 10, 11, 8, 12}));
    EXPECT_EQ(order.back(), 31);
}

TEST(TableLayoutTest, ElementsFallOntoPages)
{
    // Each Place depends on the calls before it, so their order matters. It returns a page index
    // from 0.
    CTablePaginator pages(100);
    EXPECT_EQ(pages.Place(40), 0);
    EXPECT_TRUE(pages.StartedPage());
    EXPECT_EQ(pages.Place(40), 0);
    EXPECT_FALSE(pages.StartedPage());
    // 40 + 40 leaves 20 of the 100, too little for another 40.
    EXPECT_EQ(pages.Place(40), 1) << "does not fit the rest: next page";
    EXPECT_TRUE(pages.StartedPage()) << "a table repeats its header row here";
    EXPECT_EQ(pages.Place(250), 2) << "taller than a page: alone on a new page";
    EXPECT_EQ(pages.Place(10), 3) << "and the next element after it";
    // The last index is 3, so the count is 4.
    EXPECT_EQ(pages.PageCount(), 4);

    CTablePaginator first(100);
    EXPECT_EQ(first.Place(250), 0) << "on the empty first page, alone";
    EXPECT_EQ(first.PageCount(), 1) << "the page it leaves open is not counted";
    EXPECT_EQ(first.Place(10), 1);
    EXPECT_EQ(first.PageCount(), 2);

    EXPECT_EQ(CTablePaginator(100).PageCount(), 0) << "nothing placed, no page";

    // A height of 1 stands for not yet known. Otherwise each 30 would count as taller than the
    // page and take its own.
    CTablePaginator unknown(1);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(unknown.Place(30), 0);
    EXPECT_EQ(unknown.PageCount(), 1) << "not paginated before the page height is known";
}

}  // namespace
