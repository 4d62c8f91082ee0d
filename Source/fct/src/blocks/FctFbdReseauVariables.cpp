// The range texts of the network variable blocks.
#include "fct/blocks/FctFbdReseauVariables.h"

QString NetworkVariableRangeText(NetworkKind kind, int row)
{
    static const char* const kTexts[][3] = {
        {"25-1", "25-2", ""},          // bit inputs
        {"50-1", "50-2", ""},          // bit outputs
        {"1-8", "9-16", "17-24"},      // word inputs
        {"26-33", "34-41", "42-49"},   // word outputs
    };
    if (row < 1 || row > 3)
        return {};
    return QString::fromLatin1(kTexts[static_cast<int>(kind)][row - 1]);
}
