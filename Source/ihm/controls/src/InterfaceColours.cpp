/*
 * Picks the interface colours at the first call and keeps them.
 */
#include "controls/InterfaceColours.h"

const ShellColours& InterfaceColours()
{
    static const ShellColours colours =
        GetShellObjects() ? GetShellObjects()->colours : ShellColours::FromApplicationPalette();
    return colours;
}
