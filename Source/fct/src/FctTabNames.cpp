/*
 * Keeps one table of tab names by id; the generation number rises with each replacement or
 * clearing, so callers can notice a change.
 */
#include "fct/FctTabNames.h"

namespace {

// Written at start-up and read by the UI thread only.
FctTabNames& Table()
{
    static FctTabNames table;
    return table;
}

unsigned& Generation()
{
    static unsigned generation = 0;
    return generation;
}

}  // namespace

void SetFctTabNames(FctTabNames names)
{
    Table() = std::move(names);
    ++Generation();
}

unsigned FctTabNamesGeneration()
{
    return Generation();
}

// The pointer stays valid only until the table is replaced or cleared.
const FctTabName* FindFctTabName(int id)
{
    const auto found = Table().find(id);
    return found == Table().end() ? nullptr : &found->second;
}

void ResetFctTabNames()
{
    Table().clear();
    ++Generation();
}
