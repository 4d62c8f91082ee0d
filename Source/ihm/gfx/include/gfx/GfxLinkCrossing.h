// Whether a link of a view crosses a side of a rectangle without belonging
// to the graphic being moved there: such a move or drop is refused.
#pragma once

#include "base/BaseTypes.h"

#include <cstdint>

class CGfxGestVue;

// `owner` is the id of the moved graphic: links attached to it may cross.
bool AnyForeignLinkCrosses(CGfxGestVue& list, const BaseRect& rect, uint32_t owner);
