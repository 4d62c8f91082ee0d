/*
 * Builds a toolbar of fixed command buttons followed by the frames of an activity indicator, which
 * share one spot and are shown in turn. UpdateActivityIndicator drives them: it swaps frames while
 * active, and places or hides them when the state changes. The current frame and last state are
 * file-level variables, so all objects of this class share them.
 */
#include "toolbars/IhmBarStandard.h"

#include "app/BaseRessources.h"
#include "toolbars/ToolbarPictures.h"

namespace {

constexpr int kFrameShadowColourAlt = 7;

struct StandardItem {
    std::uint32_t command;
    std::uint32_t picture;
};

// An entry's place is its item index, which kStopItem and kFirstIndicatorItem have to match. The
// 20 entries take 0 to 19, so the first indicator frame gets 20.
constexpr StandardItem kItems[] = {
    {57600, 42152}, {57601, 42153}, {57603, 42154}, {57635, 42155}, {57634, 42156}, {57637, 42157},
    {57643, 42158}, {57644, 42159}, {57607, 42160}, {57670, 42161}, {32811, 42126}, {32812, 42127},
    {32813, 42128}, {32843, 42119}, {32842, 42120}, {32928, 42121}, {32837, 42122}, {32926, 42123},
    {33122, 42124}, {32927, 42125},
};
// The indicator's frames: commands and pictures, no texts.
constexpr std::uint32_t kIndicatorCommand = 32935;
constexpr std::uint32_t kIndicatorPicture = 42133;

int g_frame = 0;
// Starting at 1 makes the first inactive update count as a change. That update has to come before
// the first active one, which would otherwise skip the placing; CreateItems makes it.
int g_lastState = 1;

}  // namespace

CIhmBarStandard::CIhmBarStandard()
{
    EnableScrollArrows(false);
    EnableTrailingItem(true);
    SetBackground(SchemeColour(kFrameShadowColourAlt));
}

int CIhmBarStandard::IndicatorFrame()
{
    return g_frame;
}

void CIhmBarStandard::ResetIndicator()
{
    g_frame = 0;
    g_lastState = 1;
}

bool CIhmBarStandard::GetItemDefinitions(ToolBarItemMap& items)
{
    unsigned index = 0;
    for (const StandardItem& definition : kItems) {
        auto item = std::make_unique<CIhmToolBarItem>();
        item->command = definition.command;
        item->file = ToolbarPicturePath(definition.picture);
        item->SetCommandText(LoadShellString(definition.command));
        items[index++] = std::move(item);
    }
    for (int frame = 0; frame < kIndicatorFrames; ++frame) {
        auto item = std::make_unique<CIhmToolBarItem>();
        item->command = kIndicatorCommand + static_cast<std::uint32_t>(frame);
        item->file = ToolbarPicturePath(kIndicatorPicture + static_cast<std::uint32_t>(frame));
        item->shown = 0;
        items[index++] = std::move(item);
    }
    return true;
}

bool CIhmBarStandard::FollowsCommandState(const CIhmToolBarItem& item) const
{
    // The frames are kept out of the base class's decision, whatever it would answer for their
    // command numbers.
    const bool indicator = item.command >= kIndicatorCommand && item.command < kIndicatorCommand + kIndicatorFrames;
    return !indicator && CIhmK7ToolBar::FollowsCommandState(item);
}

bool CIhmBarStandard::CreateItems(bool create, QWidget* parent, int id, unsigned style)
{
    const bool created = CIhmK7ToolBar::CreateItems(create, parent, id, style);
    UpdateActivityIndicator(0, 0);
    return created;
}

void CIhmBarStandard::RecalcLayout()
{
    ++m_layouts;
    CIhmK7ToolBar::RecalcLayout();
}

void CIhmBarStandard::UpdateActivityIndicator(int active, int advance)
{
    if (active == 1) {
        ShowItem(kFirstIndicatorItem + static_cast<unsigned>(g_frame), false);
        // The last frame wraps to 0, and any advance other than 1 restarts at 0. Hiding the old
        // frame first keeps frame 0 visible when it follows itself.
        g_frame = advance == 1 ? (g_frame + 1) % kIndicatorFrames : 0;
        ShowItem(kFirstIndicatorItem + static_cast<unsigned>(g_frame), true);
        // Only the change to active needs placing and a new layout; later frames swap on the same
        // spot.
        if (g_lastState != 1) {
            PlaceActivityIndicator();
            RecalcLayout();
        }
    } else if (active != g_lastState) {
        for (int frame = 0; frame < kIndicatorFrames; ++frame)
            ShowItem(kFirstIndicatorItem + static_cast<unsigned>(frame), false);
        RecalcLayout();
    }
    g_lastState = active;
}

bool CIhmBarStandard::PlaceActivityIndicator()
{
    CIhmToolBarItem* stop = Item(kStopItem);
    CIhmToolBarItem* first = Item(kFirstIndicatorItem);
    // A first frame away from 0,0 has been placed already and is left there.
    if (!stop || !first || first->x != 0 || first->y != 0)
        return false;
    // With the stop item at x 300, a width of 24 and a spacing of 2, every frame goes to x 326.
    const int width = stop->window ? stop->window->FullSize().width() : stop->width;
    for (int frame = 0; frame < kIndicatorFrames; ++frame)
        MoveItem(Item(kFirstIndicatorItem + static_cast<unsigned>(frame)), stop->x + Spacing() + width, stop->y);
    return true;
}
