// A surface to measure texts on when no view is drawing: a small image
// painted for the call only.
#pragma once

#include "platform/DrawSurface.h"

#include <functional>

void WithScratchSurface(const std::function<void(k52::platform::IDrawSurface&)>& work);
