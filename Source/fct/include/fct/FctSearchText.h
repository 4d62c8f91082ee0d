// The block search's rule for one text, shared by the program's search and
// the frame's search of macro pin names.
#pragma once

#include <QString>

// `text` inside `candidate` (upper-cased first unless matching case; the
// caller upper-cases `text` the same way), as a whole word when asked.
bool MatchesSearchText(QString candidate, const QString& text, bool matchCase, bool wholeWord);
