/*
 * Forwards both requests to the bar object from GetDevBarreFonctions, collecting load warnings
 * even when loading fails.
 */
#include "frame/FunctionBarCatalogue.h"

#include "dev/DevBarreFonctions.h"

bool CFunctionBarCatalogue::LoadDefault(QStringList& warnings)
{
    CDevBarreFonctions& bar = GetDevBarreFonctions();
    const bool loaded = bar.Load(QString());
    bar.GetWarnings(warnings);
    return loaded;
}

void CFunctionBarCatalogue::RefillMacroTab()
{
    GetDevBarreFonctions().FillMacroTab();
}
