// The names and tooltips of the function bar's standard tabs in the current
// language. The function-bar catalogue names its tabs once, for every
// language; the block-name catalogue of a language may give each standard tab,
// by its id, the name and tooltip that the bar shows instead.
#pragma once

#include <QString>

#include <map>

struct FctTabName {
    QString name;     // upper-cased, blanks for "_"
    QString tooltip;  // as written, blanks for "_"
};

using FctTabNames = std::map<int, FctTabName>;

// Replaces the process's table (read at start-up with the block names).
void SetFctTabNames(FctTabNames names);
// The language's name of the standard tab `id`, or null when it has none.
const FctTabName* FindFctTabName(int id);
// Empties the table (tests).
void ResetFctTabNames();
// Counts the changes of the table: a bar built before the names were read
// sees that it must name its tabs again.
unsigned FctTabNamesGeneration();
