/*
 * Turns a toolbar picture number into a file path, with a numbered default name when the string
 * table has none, and packed or scheme colours into QColor values.
 */
#include "toolbars/ToolbarPictures.h"

#include "app/BaseRessources.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "platform/Path.h"

QString ToolbarPicturePath(std::uint32_t number)
{
    const CBaseRessources* ressources = GetBaseRessources();
    QString name = LoadShellString(number);
    if (name.isEmpty())
        name = QStringLiteral("K7Images/Toolbars/%1.bmp").arg(number);
    const QString folder = ressources ? ressources->GetProgramFolder() : QString();
    if (const auto found = k52::platform::FindInFolder(folder.toStdString(), name.toStdString()))
        return QString::fromStdString(found->string());
    // Named even when missing: the item then gets no button rather than a
    // caption button showing its prompt.
    return folder + QString(name).replace(u'\\', u'/');
}

QColor ColourOf(std::uint32_t colorref)
{
    // Red is the low byte and blue the third: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

QColor SchemeColour(int index)
{
    return ColourOf(GetColorManager().GetEntry(index));
}
