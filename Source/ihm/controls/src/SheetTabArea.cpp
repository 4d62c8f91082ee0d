/*
 * An empty client gives no area; otherwise the tabs span its width from a fixed top of 2 down to
 * the first button or, without one, to the client's bottom edge.
 */
#include "controls/SheetTabArea.h"

namespace {
constexpr int kTabTop = 2;
}

std::optional<QRect> SheetTabArea(const QRect& client, std::optional<int> firstButtonTop)
{
    if (client.width() <= 0 || client.height() <= 0)
        return std::nullopt;
    const int bottom = firstButtonTop ? *firstButtonTop : client.top() + client.height();
    return QRect(client.left(), kTabTop, client.width(), bottom - kTabTop);
}
