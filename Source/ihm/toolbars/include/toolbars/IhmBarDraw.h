// The diagram editor's vertical drawing bar: drawing tools, line thickness
// and colours, alignment, distribution, plane order and grouping. The views
// handle its commands.
#pragma once

#include "controls/IhmK7ToolBar.h"

class CIhmBarDraw : public CIhmK7ToolBar {
    Q_OBJECT
public:
    static constexpr std::uint32_t kLineColourChoice = 32933;
    static constexpr std::uint32_t kFillColourChoice = 32934;

    CIhmBarDraw();

    // Colour buttons for the two colour choices, plain ones for the rest.
    CIhmK7Button* CreateItemButton(std::uint32_t command) override;
    // The 23 items, each pair of a choice and its drop-down on one row.
    bool GetItemDefinitions(ToolBarItemMap& items) override;
};
