/*
 * Builds the instrumentation bar from one fixed table: the constructor sets its direction and
 * colour, and GetItemDefinitions turns each row into an item with picture path, command, size and
 * texts.
 */
#include "ihminstru/IhmBarInstru.h"

#include <QBrush>

#include "app/BaseRessources.h"
#include "toolbars/ToolbarPictures.h"

namespace {

struct InstruItem {
    std::uint32_t command;
    std::uint32_t picture;  // the text that names its file
};

// The order here is the order on the bar, since the row index becomes the item key: play comes
// fifth although its command number is the lowest.
constexpr InstruItem kItems[] = {
    {CIhmBarInstru::kCmdRecord, 42187},         {CIhmBarInstru::kCmdPauseRecording, 42188},
    {CIhmBarInstru::kCmdStopRecording, 42189},  {CIhmBarInstru::kCmdRecordingSettings, 42190},
    {CIhmBarInstru::kCmdPlay, 42191},           {CIhmBarInstru::kCmdPauseScenario, 42192},
    {CIhmBarInstru::kCmdStopScenario, 42193},   {CIhmBarInstru::kCmdScenarioSettings, 42194},
};

// Every instrumentation bar paints with the same brush, made once.
const QBrush& BlackBrush()
{
    static const QBrush brush(Qt::black, Qt::SolidPattern);
    return brush;
}

}  // namespace

CIhmBarInstru::CIhmBarInstru()
{
    SetVertical(true);
    SetBackground(BlackBrush().color());
}

bool CIhmBarInstru::GetItemDefinitions(ToolBarItemMap& items)
{
    // Entries left by an earlier call must go first, or keys above 7 would survive beside the new
    // ones.
    items.clear();
    unsigned index = 0;
    for (const InstruItem& definition : kItems) {
        auto item = std::make_unique<CIhmToolBarItem>();
        item->file = ToolbarPicturePath(definition.picture);
        item->command = definition.command;
        item->height = kItemSize;
        item->width = kItemSize;
        item->shown = 1;
        item->SetCommandText(LoadShellString(definition.command));
        items[index++] = std::move(item);
    }
    return true;
}
