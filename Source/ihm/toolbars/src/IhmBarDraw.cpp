/*
 * Fills a vertical toolbar from a constant table that gives each command its picture number and
 * the way its button sits in a row. GetItemDefinitions turns the table into items in table order,
 * and CreateItemButton puts a colour button in place of the base's one for the two colour choices.
 */
#include "toolbars/IhmBarDraw.h"

#include "app/BaseRessources.h"
#include "toolbars/ToolbarPictures.h"

namespace {

constexpr int kDrawFrameShadowColourAlt = 7;
constexpr int kItemHeight = 33;

// A SharesRow item is 33 wide and the Beside item that follows it 17, so the pair takes 50, about
// the 51 of a Full item.
enum class Layout { Full, SharesRow, Beside };

struct DrawItem {
    std::uint32_t command;
    std::uint32_t picture;
    Layout layout;
};

// The drop-downs beside a choice have no text of their own.
constexpr std::uint32_t kFirstUntextedCommand = 32932;
constexpr std::uint32_t kLastUntextedCommand = 32934;

// The order matters: a Beside entry goes with the entry just before it, so 32932 must stay after
// 32796, 32933 after 32797 and 32934 after 32798.
constexpr DrawItem kDrawItems[] = {
    {32793, 42166, Layout::Full},      {32794, 42167, Layout::Full},   {32795, 42168, Layout::Full},
    {32902, 42169, Layout::Full},      {32912, 42170, Layout::Full},   {32796, 42171, Layout::SharesRow},
    {32932, 42186, Layout::Beside},    {32797, 42172, Layout::SharesRow}, {32933, 42186, Layout::Beside},
    {32798, 42173, Layout::SharesRow}, {32934, 42186, Layout::Beside}, {32799, 42174, Layout::Full},
    {32800, 42175, Layout::Full},      {32801, 42177, Layout::Full},   {32802, 42176, Layout::Full},
    {32803, 42178, Layout::Full},      {32804, 42179, Layout::Full},   {32805, 42180, Layout::Full},
    {32806, 42181, Layout::Full},      {32807, 42182, Layout::Full},   {32808, 42183, Layout::Full},
    {32809, 42184, Layout::Full},      {32810, 42185, Layout::Full},
};

int WidthOf(Layout layout)
{
    switch (layout) {
    case Layout::SharesRow:
        return 33;
    case Layout::Beside:
        return 17;
    default:
        return 51;
    }
}

}  // namespace

CIhmBarDraw::CIhmBarDraw()
{
    SetVertical(true);
    EnableScrollArrows(false);
    EnableTrailingItem(false);
    SetBackground(SchemeColour(kDrawFrameShadowColourAlt));
}

CIhmK7Button* CIhmBarDraw::CreateItemButton(std::uint32_t command)
{
    if (command == kLineColourChoice || command == kFillColourChoice)
        return new CIhmK7ColorButton;
    return CIhmK7ToolBar::CreateItemButton(command);
}

bool CIhmBarDraw::GetItemDefinitions(ToolBarItemMap& items)
{
    // The keys run from 0 without a gap, so the table's order becomes the order of the items.
    unsigned index = 0;
    for (const DrawItem& definition : kDrawItems) {
        auto item = std::make_unique<CIhmToolBarItem>();
        item->command = definition.command;
        item->file = ToolbarPicturePath(definition.picture);
        item->height = kItemHeight;
        item->width = WidthOf(definition.layout);
        item->sharesRow = definition.layout == Layout::SharesRow ? 1 : 0;
        item->besidePrevious = definition.layout == Layout::Beside ? 1 : 0;
        if (definition.command < kFirstUntextedCommand || definition.command > kLastUntextedCommand)
            item->SetCommandText(LoadShellString(definition.command));
        items[index++] = std::move(item);
    }
    return true;
}
