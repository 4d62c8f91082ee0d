// The controller's configuration rules of the palette's blocks.
#pragma once

#include "ProgramTable.h"

#include <cstdint>

class CDevVexa;

// Whether the controller's configuration allows blocks of the type; without
// a controller every type is allowed.
bool IsTypeAllowedByController(std::uint16_t type, const CDevVexa* controller, const ProgramTable* table);
