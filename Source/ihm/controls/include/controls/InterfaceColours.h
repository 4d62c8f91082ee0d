// The interface colours the pages, grids and lists share: those the shell
// read at start-up, or the application palette's before the shell exists.
// Read once; a later change of the desktop colours is not followed.
#pragma once

#include "app/ShellObjects.h"

const ShellColours& InterfaceColours();
