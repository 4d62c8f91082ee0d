// The committed state table of the front panel: its shape and a few rows.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Screens.h"
#include "StateTable.h"

namespace simu::panel {
namespace {

// Checks the front panel's constant state table without running the menu. A state's transitions
// are the slice between its own firstTransition and that of the next row, and TransitionsOf copies
// that slice for both tests. One test sweeps the whole table for references that lead nowhere, the
// other compares a few rows in full.
std::vector<Transition> TransitionsOf(const MenuTable& table, unsigned state)
{
    const auto& rows = table.rows;
    // The end comes from the row after, so the table needs a closing row behind its last state;
    // the sweep reads it for state 418.
    return {table.transitions.begin() + rows[state].firstTransition,
            table.transitions.begin() + rows[state + 1].firstTransition};
}

TEST(PanelTable, HasItsShapeAndEveryReferenceExists)
{
    const MenuTable& table = Front_Panel_Table();
    ASSERT_EQ(table.StateCount(), 419);
    EXPECT_EQ(table.transitions.size(), 1201u);
    std::set<unsigned> predicates, incoming;
    for (unsigned s = 0; s < table.StateCount(); ++s) {
        const StateRow& row = table.rows[s];
        EXPECT_LT(row.action, kActionCount) << s;
        EXPECT_LE(row.screen, 57) << s;
        const auto transitions = TransitionsOf(table, s);
        EXPECT_FALSE(transitions.empty()) << s;
        for (const Transition& t : transitions) {
            EXPECT_LT(t.next, table.StateCount()) << s;
            predicates.insert(t.predicate);
            incoming.insert(t.next);
        }
    }
    EXPECT_EQ(predicates.size(), 69u);
    // States that no transition names as its target. The list is pinned, so a changed target that
    // cuts off another state, or reaches one of these seven, shows up here.
    std::vector<unsigned> noIncoming;
    for (unsigned s = 0; s < table.StateCount(); ++s)
        if (!incoming.count(s))
            noIncoming.push_back(s);
    EXPECT_EQ(noIncoming, (std::vector<unsigned>{139, 144, 149, 154, 171, 194, 205}));
}

// Expected contents of one state. The transitions are listed in table order, and that order is
// part of the check.
struct Row {
    unsigned state, screen, action;
    std::vector<Transition> transitions;
};

TEST(PanelTable, RowsReadAsTheMenuGivesThem)
{
    // Order carries meaning because the first true predicate wins. State 222 tries the two date
    // orders and falls through to pAlways, which has to stay last or it would hide them.
    const Row rows[] = {
        {0, 3, aHomeReset, {{pKeyOkOrEsc, 2}, {pHasDisplayBlocks, 1}, {pExt1Present, 335}}},
        {222, 1, aNoOperation, {{pDateOrder0, 227}, {pDateOrder1, 241}, {pAlways, 255}}},
        {306, 4, aListMode, {{pKeyEsc, 0}, {pKeyUpScroll, 305}, {pCommMenuLocked, 306}, {pKeyOkPush, 349}}},
        {375, 1, aNoOperation, {{pAddressDigitsValid, 376}, {pSelIp, 377}, {pSelMask, 378}, {pSelGateway, 379}, {pAlways, 307}}},
    };
    const MenuTable& table = Front_Panel_Table();
    for (const Row& row : rows) {
        EXPECT_EQ(table.rows[row.state].screen, row.screen) << row.state;
        EXPECT_EQ(table.rows[row.state].action, row.action) << row.state;
        const auto transitions = TransitionsOf(table, row.state);
        // The sizes must agree before the loop, which indexes both lists by the same i.
        ASSERT_EQ(transitions.size(), row.transitions.size()) << row.state;
        for (std::size_t i = 0; i < transitions.size(); ++i) {
            EXPECT_EQ(transitions[i].predicate, row.transitions[i].predicate) << row.state << " #" << i;
            EXPECT_EQ(transitions[i].next, row.transitions[i].next) << row.state << " #" << i;
        }
    }
}

}  // namespace
}  // namespace simu::panel
