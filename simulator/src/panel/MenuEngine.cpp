/*
 * Runs a menu state machine from a table handed over by Use_Menu. A step tries the current state's
 * transitions in order, follows the first whose predicate holds, and runs the target state's
 * action, which may itself move the machine or push and pop levels. Trouble anywhere only raises
 * the home flag; the step acts on it last, so no routine is cut short by a jump to state 0.
 */
#include "MenuEngine.h"

#include <algorithm>
#include <iterator>

#include "Memory.h"

namespace simu::panel {
namespace {

struct Engine {
    const MenuTable* table = nullptr;
    MenuRoutines routines{};
    bool homeRequested = false;
};
Engine g_engine;

constexpr std::uint8_t kStackSlots = std::size(Etat_Menu_Precedent);

bool Valid_State(std::uint16_t state)
{
    return g_engine.table && state < g_engine.table->StateCount();
}

void Run_Action_Of(std::uint16_t state)
{
    g_engine.routines.action(g_engine.table->rows[state].action);
}

void Go_Home()
{
    // Cleared before the action runs, so a request raised by state 0's own action survives and is
    // served by the next step.
    g_engine.homeRequested = false;
    Etat_courant = 0;
    if (Valid_State(0))
        Run_Action_Of(0);
}

}  // namespace

void Use_Menu(const MenuTable& table, const MenuRoutines& routines)
{
    g_engine.table = &table;
    g_engine.routines = routines;
    g_engine.homeRequested = false;
}

void Request_Home()
{
    g_engine.homeRequested = true;
}

void Enter_State(std::uint16_t state)
{
    if (!Valid_State(state)) {
        Request_Home();
        return;
    }
    Etat_courant = state;
    Run_Action_Of(state);
}

void Goto_State(std::uint8_t state)
{
    Etat_depart = Etat_courant;
    Enter_State(state);
}

bool Push_Menu()
{
    if (Nb_Menu_Sauve >= kStackSlots) {
        Request_Home();
        return false;
    }
    SimuMenuRecord& record = Etat_Menu_Precedent[Nb_Menu_Sauve++];
    record = {Etat_courant, Position_Ligne, Position_Ecran, DC65_Curseur[0], 0};
    return true;
}

void Pop_Menu()
{
    if (Nb_Menu_Sauve == 0 || Nb_Menu_Sauve > kStackSlots) {
        Request_Home();
        return;
    }
    const SimuMenuRecord& record = Etat_Menu_Precedent[--Nb_Menu_Sauve];
    // The position goes back before Enter_State, because the restored state's action may read it.
    Position_Ligne = record.line;
    Position_Ecran = record.scroll;
    DC65_Curseur[0] = record.cursorLine;
    Enter_State(record.state);
}

void Menu_Step()
{
    if (g_engine.table) {
        const MenuTable& table = *g_engine.table;
        if (!Valid_State(Etat_courant)) {
            Request_Home();
        } else {
            const std::size_t count = table.transitions.size();
            const std::size_t first = std::min<std::size_t>(table.rows[Etat_courant].firstTransition, count);
            // A state's transitions end where the next row's begin, so the table needs one row
            // beyond its last state.
            const std::size_t end = std::min<std::size_t>(table.rows[Etat_courant + 1].firstTransition, count);
            for (std::size_t t = first; t < end && !g_engine.homeRequested; ++t) {
                if (g_engine.routines.predicate(table.transitions[t].predicate)) {
                    // The predicate itself may have asked for home, which outranks its transition.
                    if (!g_engine.homeRequested)
                        Enter_State(table.transitions[t].next);
                    break;
                }
            }
        }
        if (g_engine.homeRequested)
            Go_Home();
    }
    Touches = 0;
    W8(kDisplayRegistration, 0);
}

}  // namespace simu::panel
