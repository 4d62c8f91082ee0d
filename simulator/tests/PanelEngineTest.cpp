// The menu engine on a small table of its own.
#include <gtest/gtest.h>

#include <vector>

#include "MenuEngine.h"
#include "SimTest.h"

namespace simu::panel {
namespace {

enum : std::uint8_t { kTrue, kFalse, kCountingFalse, kKeyDownScroll, kPush };
enum : std::uint8_t { kNone, kReplace, kPop, kCount };

std::vector<int> g_calls;
int g_scrolls = 0;

bool Test_Predicate(std::uint8_t id)
{
    g_calls.push_back(id);
    switch (id) {
    case kTrue: return true;
    case kKeyDownScroll:
        if (Touches != 8)
            return false;
        ++g_scrolls;
        return true;
    case kPush: return Push_Menu();
    default: return false;
    }
}

void Test_Action(std::uint8_t id)
{
    if (id == kReplace)
        Enter_State(3);
    else if (id == kPop)
        Pop_Menu();
    else if (id == kCount)
        g_calls.push_back(100);
}

// 0 → 1 on a false, a scroll, then true; 1 replaces itself with 3; 2 pops;
// 3 pushes into 0; 4 bounds the table.
constexpr StateRow kRows[] = {{0, kCount, 3}, {3, kReplace, 3}, {4, kPop, 3}, {5, kNone, 3}, {6, kNone, 3}, {7, 0, 0}};
constexpr Transition kTransitions[] = {{kCountingFalse, 2}, {kKeyDownScroll, 2}, {kTrue, 1},
                                       {kTrue, 0}, {kTrue, 0}, {kPush, 0}, {kTrue, 0}};
const MenuTable kTable{kRows, kTransitions};

class PanelEngine : public test::SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        Use_Menu(kTable, {Test_Predicate, Test_Action});
        g_calls.clear();
        g_scrolls = 0;
    }
};

TEST_F(PanelEngine, TakesOneTransitionAndFailingScrollsHaveNoEffect)
{
    Etat_courant = 0;
    Touches = 0;
    Menu_Step();
    // Both failing predicates were asked; the scroll did nothing; state 1's
    // action replaced the state and ended the step.
    EXPECT_EQ(g_calls, (std::vector<int>{kCountingFalse, kKeyDownScroll, kTrue}));
    EXPECT_EQ(g_scrolls, 0);
    EXPECT_EQ(Etat_courant, 3);
    EXPECT_EQ(Touches, 0);
    EXPECT_EQ(R8(kDisplayRegistration), 0);
}

TEST_F(PanelEngine, BadStatesAndStackDepthsGoHome)
{
    for (std::uint16_t state : {std::uint16_t(600), std::uint16_t(5)}) {
        Etat_courant = state;
        g_calls.clear();
        Menu_Step();
        EXPECT_EQ(Etat_courant, 0) << state;
        EXPECT_EQ(g_calls, std::vector<int>{100}) << state;  // state 0's action ran
    }
    Etat_courant = 2;  // pops an empty stack
    Nb_Menu_Sauve = 0;
    Enter_State(2);
    Menu_Step();
    EXPECT_EQ(Etat_courant, 0);
    Etat_courant = 3;
    Nb_Menu_Sauve = 5;  // full
    Menu_Step();
    EXPECT_EQ(Etat_courant, 0);
    Nb_Menu_Sauve = 200;
    Enter_State(2);
    Menu_Step();
    EXPECT_EQ(Etat_courant, 0);
}

}  // namespace
}  // namespace simu::panel
