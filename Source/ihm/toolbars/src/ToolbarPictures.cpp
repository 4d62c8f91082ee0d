#include "toolbars/ToolbarPictures.h"

#include "app/BaseRessources.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "platform/Path.h"

QString ToolbarPicturePath(std::uint32_t number)
{
    const CBaseRessources* ressources = GetBaseRessources();
    const QString name = LoadShellString(number);
    if (!ressources || name.isEmpty())
        return {};
    const auto found = k52::platform::FindInFolder(ressources->GetProgramFolder().toStdString(), name.toStdString());
    return found ? QString::fromStdString(found->string()) : QString();
}

QColor ColourOf(std::uint32_t colorref)
{
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

QColor SchemeColour(int index)
{
    return ColourOf(GetColorManager().GetEntry(index));
}
