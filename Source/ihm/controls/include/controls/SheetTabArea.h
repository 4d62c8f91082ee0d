// Where a property sheet's tabs and pages go: from just below the top of the
// client area down to the first visible button of the sheet's button row.
#pragma once

#include <optional>

#include <QRect>

// `firstButtonTop`: the top of the first visible of OK, Apply, Back, Next and
// Finish, in client co-ordinates; none when all are hidden. Nothing when the
// client area is empty: the tabs then stay where they were.
std::optional<QRect> SheetTabArea(const QRect& client, std::optional<int> firstButtonTop);
